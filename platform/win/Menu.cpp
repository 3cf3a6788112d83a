// Menus: menu handles and their items, the menu bar in the non-client area,
// and the modal loop that tracks a menu bar or a pop-up menu.
//
// Geometry, in the classic look:
// - Menu bar: items side by side in rows of SM_CYMENU pixels, each as wide
//   as its text plus 6 pixels either side (owner-drawn: the measured width);
//   a row that runs out of room wraps to the next.
// - Pop-up window: a 3-pixel raised frame around a column of items. Text
//   items are max(SM_CYMENU - 1, text height + 4) pixels high, separators 9.
//   Left of the text a check column (17 pixels), right of it the shortcut
//   column (the text after a tab, 16 pixels apart, when any item has one)
//   and the sub-menu arrow column (17 pixels). An owner-drawn item is as
//   high as measured; its width is the measured width plus SM_CXMENUCHECK - 1,
//   and its rcItem spans the pop-up's whole client width.
//
// Contents
//   1. Menu records and lookup
//   2. Building and changing menus
//   3. Layout and drawing
//   4. The tracking loop
//   5. The menu bar and the system menu in the window system
#include <algorithm>
#include <functional>
#include <memory>
#include <unordered_map>

#include "platform/gdi/DeviceText.h"
#include "platform/gdi/Font.h"
#include "platform/rtl/RestoreOnExit.h"
#include "platform/win/WinInternal.h"

namespace win {

// ===== 1. Menu records and lookup ==========================================

namespace {

// One menu entry as stored. `type` holds MFT_/MF_ type bits and `state` the MFS_/MF_ state bits;
// `sub` is set only for an item that opens a sub-menu, and command lookups skip such items.
struct TMenuItemRec {
    UINT type = MFT_STRING;
    UINT state = 0;
    UINT id = 0;
    HMENU sub = nullptr;
    HBITMAP checkedBitmap = nullptr;
    HBITMAP uncheckedBitmap = nullptr;
    HBITMAP bitmap = nullptr;
    ULONG_PTR data = 0;
    AnsiString text;
};

// A menu handle's record. `popup` tells CreatePopupMenu's menus from CreateMenu's, and `items`
// keeps display order, so an index here is the by-position number the API uses.
struct TMenuRec {
    HMENU handle = nullptr;
    bool popup = false;
    std::vector<TMenuItemRec> items;
};

// A window's bar as last laid out; the frame asks for it on every hit test.
struct TBarLayout {
    // The bar's menu, the window width and the menu generation the rectangles were measured for; a
    // change in any one makes LayoutBar measure again.
    HMENU menu = nullptr;
    int width = -1;
    std::uint64_t generation = 0;
    std::vector<RECT> items;
    int rows = 0;
};

// Process-wide menu state: every live handle maps to its record, and `bars` caches each window's
// bar layout.
struct TMenus {
    std::unordered_map<HMENU, std::unique_ptr<TMenuRec>> menus;
    // Handles come from this counter and step by 4 per menu, so a destroyed handle is never handed
    // out again while the counter runs.
    std::uintptr_t next = 0x00030000;
    // Moves on with every change of any menu: layouts older than it are stale.
    std::uint64_t generation = 1;
    std::unordered_map<HWND, TBarLayout> bars;
};

// Built on first use and shared by all menu calls; nothing here locks it, so callers use it from
// one thread.
TMenus& Menus()
{
    static TMenus menus;
    return menus;
}

// A miss sets ERROR_INVALID_MENU_HANDLE, so callers that just return FALSE leave that error
// behind.
TMenuRec* FindMenu(HMENU menu)
{
    auto& all = Menus().menus;
    auto it = all.find(menu);
    if (it == all.end()) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return nullptr;
    }
    return it->second.get();
}

// The menu holding the item and its index: by position in `menu`, or by
// command anywhere in `menu` and its sub-menus (depth first).
struct TItemRef {
    // A null `menu` means no item was found; `index` is only meaningful when `menu` is set.
    TMenuRec* menu = nullptr;
    int index = -1;
    [[nodiscard]] explicit operator bool() const { return menu != nullptr; }
    [[nodiscard]] TMenuItemRec& Item() const { return menu->items[static_cast<std::size_t>(index)]; }
};

// Searches depth first. An item with a sub-menu never matches by id, even when its id equals `id`.
// The depth cap keeps a menu that holds itself, directly or through its sub-menus, from recursing
// without end.
TItemRef FindByCommand(TMenuRec* m, UINT id, int depth)
{
    if (depth > 32)
        return {};
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        const TMenuItemRec& item = m->items[i];
        if (item.sub == nullptr && item.id == id)
            return TItemRef{m, static_cast<int>(i)};
        if (item.sub != nullptr) {
            if (TMenuRec* sub = FindMenu(item.sub))
                if (TItemRef r = FindByCommand(sub, id, depth + 1))
                    return r;
        }
    }
    return {};
}

// By position, `item` must be below the item count. By command, the item may sit in any sub-menu,
// and the returned reference names that sub-menu, not `menu`.
TItemRef FindItem(HMENU menu, UINT item, bool byPosition)
{
    TMenuRec* m = FindMenu(menu);
    if (m == nullptr)
        return {};
    if (byPosition) {
        if (item >= m->items.size())
            return {};
        return TItemRef{m, static_cast<int>(item)};
    }
    return FindByCommand(m, item, 0);
}

bool IsSeparator(const TMenuItemRec& item)
{
    return (item.type & MFT_SEPARATOR) != 0;
}

bool IsDisabled(const TMenuItemRec& item)
{
    return (item.state & MFS_GRAYED) != 0;
}

bool Selectable(const TMenuItemRec& item)
{
    return !IsSeparator(item) && !IsDisabled(item);
}

// The upper-cased mnemonic of a text ("&File" -> 'F', "&&" is a plain "&"), 0 when none.
char Mnemonic(const AnsiString& text)
{
    // The loop stops one short of the end, so a trailing lone "&" yields 0. Example "&&Save &As":
    // the "&&" at 0 is skipped, the "&" at 6 is followed by "A", so the result is 'A'.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        // The character goes through AnsiUpperCase so that "&f" and "&F" both match a typed 'f'
        // once it is upper-cased the same way.
        const AnsiString upper = AnsiUpperCase(text.substr(i + 1, 1));
        return upper.empty() ? 0 : upper[0];
    }
    return 0;
}

// Sets an item from the old flag-style arguments.
void ApplyFlags(TMenuItemRec& item, UINT flags, UINT_PTR id, const char* content)
{
    // Type and state bits are split out of one flags word. A flag the masks leave out, such as
    // MF_POPUP, only steers how `id` and `content` are read below.
    item.type = flags & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_MENUBARBREAK | MF_MENUBREAK | MF_RIGHTJUSTIFY);
    item.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
    // After this, IsDisabled holds whichever of the two disabling flags was given.
    if ((item.state & (MF_GRAYED | MF_DISABLED)) != 0)
        item.state |= MFS_GRAYED;
    // Text, data and bitmap are reset first, because `content` fills at most one of them and a
    // modified item must not keep the others.
    item.text.clear();
    item.data = 0;
    item.bitmap = nullptr;
    if ((flags & MF_POPUP) != 0) {
        // With MF_POPUP the id argument carries the sub-menu handle; callers check beforehand that
        // it names a live menu.
        item.sub = reinterpret_cast<HMENU>(id);
        item.id = static_cast<UINT>(id);
    } else {
        item.sub = nullptr;
        item.id = static_cast<UINT>(id);
    }
    // One pointer argument serves three uses: owner-drawn item data, a bitmap handle, or the text,
    // which is copied. A separator takes none.
    if ((flags & MF_OWNERDRAW) != 0)
        item.data = reinterpret_cast<ULONG_PTR>(content);
    else if ((flags & MF_BITMAP) != 0)
        item.bitmap = reinterpret_cast<HBITMAP>(const_cast<char*>(content));
    else if ((flags & MF_SEPARATOR) == 0 && content != nullptr)
        item.text = content;
}

bool ValidInfoSize(UINT size)
{
    // Both the current MENUITEMINFOA size and MENUITEMINFO_SIZE32 are accepted; any other cbSize
    // is refused by the callers.
    return size == sizeof(MENUITEMINFOA) || size == MENUITEMINFO_SIZE32;
}

void ApplyInfo(TMenuItemRec& item, const MENUITEMINFOA& info)
{
    // MIIM_TYPE sets type and content together and clears the old text and bitmap. The masks below
    // run after it, so MIIM_STRING or MIIM_BITMAP in the same call override what it set.
    if ((info.fMask & MIIM_TYPE) != 0) {
        item.type = info.fType;
        item.text.clear();
        item.bitmap = nullptr;
        if ((info.fType & MFT_BITMAP) != 0)
            item.bitmap = reinterpret_cast<HBITMAP>(info.dwTypeData);
        else if ((info.fType & (MFT_SEPARATOR | MFT_OWNERDRAW)) == 0 && info.dwTypeData != nullptr)
            item.text = info.dwTypeData;
    }
    if ((info.fMask & MIIM_FTYPE) != 0)
        item.type = info.fType;
    if ((info.fMask & MIIM_STRING) != 0)
        item.text = info.dwTypeData != nullptr ? info.dwTypeData : "";
    if ((info.fMask & MIIM_BITMAP) != 0)
        item.bitmap = info.hbmpItem;
    if ((info.fMask & MIIM_STATE) != 0)
        item.state = info.fState;
    if ((info.fMask & MIIM_ID) != 0)
        item.id = info.wID;
    if ((info.fMask & MIIM_SUBMENU) != 0)
        item.sub = info.hSubMenu;
    // Checked and unchecked bitmaps always travel as a pair; these are kept, and DrawItem draws
    // its own mark.
    if ((info.fMask & MIIM_CHECKMARKS) != 0) {
        item.checkedBitmap = info.hbmpChecked;
        item.uncheckedBitmap = info.hbmpUnchecked;
    }
    if ((info.fMask & MIIM_DATA) != 0)
        item.data = info.dwItemData;
}

// New menus start empty; nothing marks the layout stale, since no bar shows a new menu yet.
HMENU NewMenu(bool popup)
{
    TMenus& all = Menus();
    auto rec = std::make_unique<TMenuRec>();
    rec->handle = reinterpret_cast<HMENU>(all.next);
    all.next += 4;
    rec->popup = popup;
    HMENU h = rec->handle;
    all.menus.emplace(h, std::move(rec));
    return h;
}

// The record leaves the map before its sub-menus are visited, so a menu that reaches itself again
// is no longer found and recursion stops. Past depth 32 the remaining sub-menus are not followed.
void DestroyTree(HMENU menu, int depth)
{
    auto& all = Menus().menus;
    auto it = all.find(menu);
    if (it == all.end())
        return;
    std::unique_ptr<TMenuRec> rec = std::move(it->second);
    all.erase(it);
    if (depth > 32)
        return;
    for (const TMenuItemRec& item : rec->items)
        if (item.sub != nullptr)
            DestroyTree(item.sub, depth + 1);
}

// The windows whose bars show `menu` lay themselves out again.
void MenuChanged(HMENU menu);

}  // namespace

// ===== 3. Layout and drawing ===============================================

namespace {

// Pixel sizes of the classic layout; LayoutPopup, MeasureBar and DrawItem must agree on them, or
// hit tests miss what was drawn.
constexpr int kBarPadding = 6;
constexpr int kCheckColumn = 17;
constexpr int kArrowColumn = 17;
constexpr int kShortcutGap = 16;
constexpr int kSeparatorHeight = 9;
constexpr int kPopupFrame = 3;

// A memory DC with the menu font (bold for a default item on request).
class TMenuDC {
public:
    // With no DC given, a memory DC is made and owned. The normal and bold menu fonts are made
    // once here, so Bold only swaps selections.
    explicit TMenuDC(HDC dc = nullptr) : dc_(dc != nullptr ? dc : CreateCompatibleDC(nullptr)), own_(dc == nullptr)
    {
        LOGFONTA lf = NonClientFontDescription(TNonClientFont::Menu);
        font_ = CreateFontIndirectA(&lf);
        lf.lfWeight = FW_BOLD;
        bold_ = CreateFontIndirectA(&lf);
        old_ = SelectObject(dc_, font_);
    }
    ~TMenuDC()
    {
        // The old font goes back before the fonts are deleted, since a font still selected into a
        // DC must not be deleted.
        SelectObject(dc_, old_);
        DeleteObject(font_);
        DeleteObject(bold_);
        if (own_)
            DeleteDC(dc_);
    }
    TMenuDC(const TMenuDC&) = delete;
    TMenuDC& operator=(const TMenuDC&) = delete;
    [[nodiscard]] HDC Get() const { return dc_; }
    void Bold(bool bold) { SelectObject(dc_, bold ? bold_ : font_); }
    // The width and height of text drawn with prefix processing.
    SIZE Measure(const AnsiString& text, bool bold)
    {
        Bold(bold);
        RECT r{0, 0, 0, 0};
        // DT_CALCRECT measures without drawing, and prefix processing is left on: "&" adds no
        // width and "&&" counts as one "&", matching how DrawItem draws.
        DrawTextA(dc_, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_CALCRECT);
        Bold(false);
        return SIZE{r.right - r.left, r.bottom - r.top};
    }
    [[nodiscard]] int TextHeight()
    {
        TEXTMETRICA tm;
        GetTextMetricsA(dc_, &tm);
        return tm.tmHeight;
    }

private:
    HDC dc_;
    bool own_;
    HFONT font_ = nullptr;
    HFONT bold_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

// Text after the first tab is the shortcut column; with no tab the shortcut is empty.
// "Open\tCtrl+O" gives "Open" and "Ctrl+O".
void SplitAtTab(const AnsiString& text, AnsiString& label, AnsiString& shortcut)
{
    const auto tab = text.find('\t');
    label = text.substr(0, tab);
    shortcut = tab == AnsiString::npos ? AnsiString() : text.substr(tab + 1);
}

// Asks the owner for an owner-drawn item's size.
SIZE MeasureOwnerDrawn(HWND owner, const TMenuItemRec& item, int defaultHeight)
{
    // The owner starts from width 0 and the text row's height. Without an owner, or if it ignores
    // the message, the item is 0 wide and `defaultHeight` high.
    MEASUREITEMSTRUCT mis;
    mis.CtlType = ODT_MENU;
    mis.itemID = item.id;
    mis.itemWidth = 0;
    mis.itemHeight = static_cast<UINT>(defaultHeight);
    mis.itemData = item.data;
    if (owner != nullptr)
        SendMessageA(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
    // Both sizes are capped at 0x7FFF so a huge answer cannot overflow the int sums in the
    // layouts.
    return SIZE{static_cast<LONG>(std::min<UINT>(mis.itemWidth, 0x7FFF)),
                static_cast<LONG>(std::min<UINT>(mis.itemHeight, 0x7FFF))};
}

// One pop-up's item rectangles, stacked from y 0 with no frame; OpenPopup adds the frame around
// the window.
struct TPopupLayout {
    std::vector<RECT> items;  // client coordinates
    int width = 0;
    int height = 0;
    int shortcutLeft = 0;  // where the shortcut column starts (0: none)
};

// Widest label, widest shortcut and widest owner-drawn item are tracked separately, then combined
// into one width that every item rectangle shares.
TPopupLayout LayoutPopup(TMenuRec* m, HWND owner)
{
    TPopupLayout l;
    TMenuDC dc;
    // Example: SM_CYMENU 19 and a 13-pixel font give max(18, 17) = 18 pixels per text item.
    const int textHeight = std::max(GetSystemMetrics(SM_CYMENU) - 1, dc.TextHeight() + 4);
    int labelWidth = 0;
    int shortcutWidth = 0;
    int ownerWidth = 0;
    std::vector<int> heights;
    for (const TMenuItemRec& item : m->items) {
        if ((item.type & MFT_OWNERDRAW) != 0) {
            const SIZE s = MeasureOwnerDrawn(owner, item, textHeight);
            ownerWidth = std::max<int>(ownerWidth, s.cx + GetSystemMetrics(SM_CXMENUCHECK) - 1);
            heights.push_back(s.cy);
        } else if (IsSeparator(item)) {
            heights.push_back(kSeparatorHeight);
        } else {
            AnsiString label;
            AnsiString shortcut;
            SplitAtTab(item.text, label, shortcut);
            const bool bold = (item.state & MFS_DEFAULT) != 0;
            labelWidth = std::max<int>(labelWidth, dc.Measure(label, bold).cx);
            if (!shortcut.empty())
                shortcutWidth = std::max<int>(shortcutWidth, dc.Measure(shortcut, bold).cx);
            heights.push_back(textHeight);
        }
    }
    // Example: widest label 60 and widest shortcut 40 give 17 + 60 + 17 = 94, plus 16 + 40 = 150
    // pixels; the shortcut column then starts at 17 + 60 + 16 = 93.
    int width = kCheckColumn + labelWidth + kArrowColumn;
    if (shortcutWidth > 0) {
        l.shortcutLeft = kCheckColumn + labelWidth + kShortcutGap;
        width += kShortcutGap + shortcutWidth;
    }
    // Owner-drawn items only widen the pop-up; they never narrow the text columns.
    l.width = std::max(width, ownerWidth);
    int top = 0;
    for (int h : heights) {
        l.items.push_back(RECT{0, top, l.width, top + h});
        top += h;
    }
    l.height = top;
    return l;
}

// Declared ahead because LayoutBar calls it while also being the cache in front of it.
std::vector<RECT> MeasureBar(TWindow* w, TMenuRec* m, int windowWidth, int& rows);

// Bar items in window coordinates of `w` (empty when it has no bar).
std::vector<RECT> LayoutBar(TWindow* w, int windowWidth, int& rows)
{
    // `rows` is reset first, so a window without a bar reports 0 rows. Child windows and handles
    // that name no live menu have no bar.
    rows = 0;
    TMenuRec* m = w->menu != nullptr ? FindMenu(w->menu) : nullptr;
    if (m == nullptr || (w->style & WS_CHILD) != 0)
        return {};
    TMenus& all = Menus();
    // operator[] creates an empty entry on first use; its width of -1 never matches, so the first
    // call measures.
    TBarLayout& cached = all.bars[w->handle];
    if (cached.menu != w->menu || cached.width != windowWidth || cached.generation != all.generation) {
        int measuredRows = 0;
        std::vector<RECT> items = MeasureBar(w, m, windowWidth, measuredRows);
        // Measuring asks the owner, which may have changed anything.
        TBarLayout& fresh = Menus().bars[w->handle];
        // The entry is found again rather than reused, because the owner's WM_MEASUREITEM handler
        // runs in between and may remove it, for instance by destroying the window.
        fresh.menu = w->menu;
        fresh.width = windowWidth;
        fresh.generation = Menus().generation;
        fresh.items = std::move(items);
        fresh.rows = measuredRows;
        rows = fresh.rows;
        // Callers get a copy, so later relayouts or erasures cannot change rectangles they still
        // hold.
        return fresh.items;
    }
    rows = cached.rows;
    return cached.items;
}

// Items go left to right from the frame's left edge and wrap into rows of SM_CYMENU pixels below
// the caption. A menu with no items still counts as one row.
std::vector<RECT> MeasureBar(TWindow* w, TMenuRec* m, int windowWidth, int& rows)
{
    std::vector<RECT> out;
    const TFrame f = FrameOf(w->style, w->exStyle);
    const int left = f.left;
    const int right = windowWidth - f.right;
    const int rowHeight = GetSystemMetrics(SM_CYMENU);
    const int top = f.top + f.caption;
    TMenuDC dc;
    int x = left;
    rows = 1;
    for (const TMenuItemRec& item : m->items) {
        int width = 0;
        if ((item.type & MFT_OWNERDRAW) != 0)
            width = MeasureOwnerDrawn(w->handle, item, rowHeight).cx;
        else if (IsSeparator(item))
            width = kBarPadding;
        else
            width = dc.Measure(item.text, (item.state & MFS_DEFAULT) != 0).cx + 2 * kBarPadding;
        // Wrapping needs x past `left`, so an item wider than the bar takes a row alone instead of
        // wrapping for ever. Example: left 4, right 200, widths 80 each: items at 4, 84, then 164
        // + 80 > 200 wraps, so the third sits at 4 on row 2.
        if (x > left && (x + width > right || (item.type & (MFT_MENUBREAK | MFT_MENUBARBREAK)) != 0)) {
            x = left;
            ++rows;
        }
        const int y = top + (rows - 1) * rowHeight;
        out.push_back(RECT{x, y, x + width, y + rowHeight});
        x += width;
    }
    return out;
}

void Fill(HDC dc, const RECT& r, int colorIndex)
{
    FillRect(dc, &r, GetSysColorBrush(colorIndex));
}

// Both marks are centred in the check column. The radio dot is a 5-by-5 filled circle.
void DrawCheck(HDC dc, const RECT& column, bool radio, COLORREF color)
{
    const int cx = (column.left + column.right) / 2;
    const int cy = (column.top + column.bottom) / 2;
    HBRUSH brush = CreateSolidBrush(color);
    if (radio) {
        const RECT dot{cx - 2, cy - 2, cx + 3, cy + 3};
        HPEN pen = CreatePen(PS_SOLID, 1, color);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        Ellipse(dc, dot.left, dot.top, dot.right, dot.bottom);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(pen);
    } else {
        // A tick: three pixels thick, down-right then up-right.
        for (int i = 0; i < 7; ++i) {
            const int x = cx - 3 + i;
            // The tick's columns start at cy-1, cy, cy+1, then cy, cy-1, cy-2, cy-3: down two
            // pixels, then up four.
            const int y = i < 3 ? cy - 1 + i : cy + 1 - (i - 2);
            const RECT stroke{x, y, x + 1, y + 3};
            FillRect(dc, &stroke, brush);
        }
    }
    DeleteObject(brush);
}

void DrawArrow(HDC dc, const RECT& column, COLORREF color)
{
    const int cx = (column.left + column.right) / 2;
    const int cy = (column.top + column.bottom) / 2;
    HBRUSH brush = CreateSolidBrush(color);
    // Columns of 7, 5, 3 and 1 pixels, each one right and one down from the last, form a
    // right-pointing triangle.
    for (int i = 0; i < 4; ++i) {
        const RECT line{cx - 2 + i, cy - 3 + i, cx - 1 + i, cy + 4 - i};
        FillRect(dc, &line, brush);
    }
    DeleteObject(brush);
}

// Maps the item's bits to ODS_ flags; ODS_HOTLIGHT is added only for the selected item on a bar.
UINT OwnerDrawState(const TMenuItemRec& item, bool selected, bool bar)
{
    UINT state = 0;
    if (selected)
        state |= ODS_SELECTED;
    if ((item.state & MF_GRAYED) != 0)
        state |= ODS_GRAYED;
    if ((item.state & MF_DISABLED) != 0)
        state |= ODS_DISABLED;
    if ((item.state & MFS_CHECKED) != 0)
        state |= ODS_CHECKED;
    if ((item.state & MFS_DEFAULT) != 0)
        state |= ODS_DEFAULT;
    if (bar && selected)
        state |= ODS_HOTLIGHT;
    return state;
}

// Draws one item into `rect` of `dc`; owner-drawn items go to the owner.
void DrawItem(TMenuDC& mdc, const TMenuRec* m, std::size_t index, const RECT& rect, bool selected, bool bar, HWND owner,
              int shortcutLeft)
{
    // Shared by the bar and pop-ups: `bar` leaves out the check and arrow columns, centres the
    // text and draws no separator line.
    HDC dc = mdc.Get();
    const TMenuItemRec& item = m->items[index];
    if ((item.type & MFT_OWNERDRAW) != 0) {
        // The background is filled before the owner draws, so an owner that paints only the
        // foreground still shows selection.
        Fill(dc, rect, selected ? COLOR_HIGHLIGHT : COLOR_MENU);
        DRAWITEMSTRUCT dis;
        dis.CtlType = ODT_MENU;
        dis.itemID = item.id;
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = OwnerDrawState(item, selected, bar);
        // For menu items, hwndItem carries the menu's handle rather than a window.
        dis.hwndItem = reinterpret_cast<HWND>(m->handle);
        dis.hDC = dc;
        dis.rcItem = rect;
        dis.itemData = item.data;
        // SaveDC/RestoreDC undo whatever fonts, colours or clipping the owner set, so items drawn
        // after it come out unchanged.
        const int saved = SaveDC(dc);
        if (owner != nullptr)
            SendMessageA(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
        RestoreDC(dc, saved);
        return;
    }
    Fill(dc, rect, selected ? COLOR_HIGHLIGHT : COLOR_MENU);
    if (IsSeparator(item)) {
        if (!bar) {
            // A pop-up separator is a dark line above a light one at the middle of its 9 pixels,
            // for an etched look.
            const int mid = (rect.top + rect.bottom) / 2;
            Fill(dc, RECT{rect.left + 1, mid - 1, rect.right - 1, mid}, COLOR_3DSHADOW);
            Fill(dc, RECT{rect.left + 1, mid, rect.right - 1, mid + 1}, COLOR_3DHIGHLIGHT);
        }
        return;
    }
    const bool disabled = IsDisabled(item);
    const COLORREF color = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    AnsiString label;
    AnsiString shortcut;
    SplitAtTab(item.text, label, shortcut);
    mdc.Bold((item.state & MFS_DEFAULT) != 0);
    SetBkMode(dc, TRANSPARENT);
    // In a pop-up the label sits between the check column and the arrow column.
    RECT text = rect;
    UINT format = DT_SINGLELINE | DT_VCENTER;
    if (bar) {
        format |= DT_CENTER;
    } else {
        text.left += kCheckColumn;
        text.right -= kArrowColumn;
    }
    auto drawText = [&](const AnsiString& s, RECT r, UINT f) {
        // Selected and disabled uses plain gray text, because the light copy would not show on the
        // highlight colour.
        if (disabled && !selected) {
            // The classic engraved look: a light copy one pixel down-right.
            RECT shifted = r;
            OffsetRect(&shifted, 1, 1);
            SetTextColor(dc, GetSysColor(COLOR_3DHIGHLIGHT));
            DrawTextA(dc, s.c_str(), static_cast<int>(s.size()), &shifted, f);
            SetTextColor(dc, GetSysColor(COLOR_3DSHADOW));
        } else {
            SetTextColor(dc, disabled ? GetSysColor(COLOR_GRAYTEXT) : color);
        }
        DrawTextA(dc, s.c_str(), static_cast<int>(s.size()), &r, f);
    };
    drawText(label, text, format);
    // The shortcut is drawn only when the layout made a shortcut column; it starts at the column's
    // left edge, not right after the label.
    if (!bar && !shortcut.empty() && shortcutLeft > 0) {
        RECT sc = rect;
        sc.left = rect.left + shortcutLeft;
        sc.right -= kArrowColumn;
        drawText(shortcut, sc, DT_SINGLELINE | DT_VCENTER);
    }
    mdc.Bold(false);
    // The bar has no check or arrow columns.
    if (bar)
        return;
    const RECT check{rect.left, rect.top, rect.left + kCheckColumn, rect.bottom};
    if ((item.state & MFS_CHECKED) != 0)
        DrawCheck(dc, check, (item.type & MFT_RADIOCHECK) != 0, disabled ? GetSysColor(COLOR_GRAYTEXT) : color);
    if (item.sub != nullptr)
        DrawArrow(dc, RECT{rect.right - kArrowColumn, rect.top, rect.right, rect.bottom},
                  disabled ? GetSysColor(COLOR_GRAYTEXT) : color);
}

}  // namespace

// ===== 4. The tracking loop ================================================

namespace {

constexpr const char* kPopupClass = "#32768";

// One open menu during tracking: the bar (no window, rectangles in `bar`) or a pop-up window with
// its layout. `selected` is -1 when nothing is selected.
struct TLevel {
    HMENU menu = nullptr;
    HWND window = nullptr;  // nullptr for the bar
    int selected = -1;
    TPopupLayout layout;    // pop-ups only
    std::vector<RECT> bar;  // the bar only: window coordinates of the owner
};

// The state of one tracking loop. `levels` goes from the bar or root pop-up to the deepest open
// pop-up; `done` ends the loop at its next turn.
struct TTracker {
    HWND owner = nullptr;
    // The window holding the mouse capture; if anything else takes the capture, the loop stops.
    HWND capture = nullptr;
    bool popupMode = false;  // TrackPopupMenu (else the bar or the system menu)
    bool systemMenu = false;
    bool notify = true;
    std::vector<TLevel> levels;
    UINT chosen = 0;
    bool hasChoice = false;
    bool done = false;
    bool barOpen = false;      // in bar mode: the selected bar item's pop-up is open
    bool passClickOn = false;  // the click that ended the loop goes on once it is over
};

// The tracking in progress, if any. Menu calls made meanwhile, from painting or from the owner's
// handlers, read selection and layout through it.
TTracker* g_tracker = nullptr;

TLevel* LevelOfWindow(HWND hwnd)
{
    if (g_tracker == nullptr)
        return nullptr;
    for (TLevel& l : g_tracker->levels)
        if (l.window == hwnd)
            return &l;
    return nullptr;
}

// Menu pop-ups paint themselves from the tracker's level and let DefWindowProcA do the rest.
LRESULT PopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // Clicking a menu must not take activation from the owner.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    // Erasing is skipped because WM_PAINT fills the whole update rectangle itself, which avoids
    // flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        Fill(dc, ps.rcPaint, COLOR_MENU);
        if (TLevel* l = LevelOfWindow(hwnd)) {
            if (TMenuRec* m = FindMenu(l->menu)) {
                // The owner draws owner-drawn items and might change the
                // menu meanwhile: draw from copies.
                const TMenuRec items = *m;
                const std::vector<RECT> rects = l->layout.items;
                const int selected = l->selected;
                const int shortcutLeft = l->layout.shortcutLeft;
                const HWND owner = g_tracker->owner;
                TMenuDC mdc(dc);
                // Both counts bound the loop, because a copy made during painting may be shorter
                // or longer than the layout made when the pop-up opened.
                for (std::size_t i = 0; i < items.items.size() && i < rects.size(); ++i) {
                    RECT overlap;
                    if (!IntersectRect(&overlap, &rects[i], &ps.rcPaint))
                        continue;
                    DrawItem(mdc, &items, i, rects[i], static_cast<int>(i) == selected, false, owner, shortcutLeft);
                }
            }
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

// The class is registered on first use; if it already exists the registration is not repeated.
void EnsurePopupClass()
{
    WNDCLASSA wc;
    if (GetClassInfoA(0, kPopupClass, &wc))
        return;
    wc = WNDCLASSA{};
    // CS_SAVEBITS lets what lies under a short-lived pop-up be restored without repainting.
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = &PopupProc;
    wc.hCursor = StandardCursor(IDC_ARROW);
    wc.lpszClassName = kPopupClass;
    RegisterClassA(&wc);
}

// A null result covers no selection and also a selection left past the end after the owner shrank
// the menu.
TMenuItemRec* SelectedItem(TLevel& l)
{
    TMenuRec* m = FindMenu(l.menu);
    if (m == nullptr || l.selected < 0 || static_cast<std::size_t>(l.selected) >= m->items.size())
        return nullptr;
    return &m->items[static_cast<std::size_t>(l.selected)];
}

void RedrawBar(TTracker& t)
{
    // The bar lies in the non-client area, so the frame is invalidated rather than a client
    // rectangle.
    RedrawWindow(t.owner, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

void RedrawItem(TTracker& t, TLevel& l, int index)
{
    // A bar selection change redraws the whole bar; in a pop-up only the item's rectangle is
    // invalidated, without erasing.
    if (l.window == nullptr)
        RedrawBar(t);
    else if (index >= 0 && static_cast<std::size_t>(index) < l.layout.items.size())
        InvalidateRect(l.window, &l.layout.items[static_cast<std::size_t>(index)], FALSE);
}

void NotifySelect(TTracker& t, TLevel& l, bool mouse)
{
    if (!t.notify)
        return;
    TMenuItemRec* item = SelectedItem(l);
    if (item == nullptr)
        return;
    // Only state and type bits that have MF_ meanings are passed on; MF_HILITE marks the item as
    // the one highlighted.
    UINT flags = MF_HILITE | (item->state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT)) |
                 (item->type & (MF_OWNERDRAW | MF_SEPARATOR | MF_BITMAP));
    if (item->sub != nullptr)
        flags |= MF_POPUP;
    if (mouse)
        flags |= MF_MOUSESELECT;
    if (t.systemMenu)
        flags |= MF_SYSMENU;
    // WM_MENUSELECT names a sub-menu item by index and a command item by id, in the low word of
    // wParam.
    const UINT idOrIndex = item->sub != nullptr ? static_cast<UINT>(l.selected) : item->id;
    SendMessageA(t.owner, WM_MENUSELECT, MAKEWPARAM(static_cast<WORD>(idOrIndex), static_cast<WORD>(flags)),
                 reinterpret_cast<LPARAM>(l.menu));
}

// Closes every level below `keep` (an index into t.levels).
void CloseAbove(TTracker& t, std::size_t keep)
{
    // Levels are popped deepest first, so the owner hears WM_UNINITMENUPOPUP for inner pop-ups
    // before outer ones. Example: bar, File pop-up, Recent pop-up with keep 0 leaves the bar only.
    while (t.levels.size() > keep + 1) {
        TLevel l = std::move(t.levels.back());
        t.levels.pop_back();
        if (l.window != nullptr)
            DestroyWindow(l.window);
        if (t.notify)
            SendMessageA(t.owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(l.menu), 0);
    }
    // Once the bar is again the deepest level, no bar pop-up is open.
    if (!t.levels.empty() && t.levels.back().window == nullptr)
        t.barOpen = false;
}

// Pop-ups deeper than `level` close even when the index is already selected, so moving back to a
// parent item still shuts its open sub-menu.
void Select(TTracker& t, std::size_t level, int index, bool mouse)
{
    if (level >= t.levels.size())
        return;
    CloseAbove(t, level);
    TLevel& l = t.levels[level];
    if (l.selected == index)
        return;
    // Old and new items are both redrawn; a negative index leaves the level with nothing selected
    // and sends no WM_MENUSELECT.
    RedrawItem(t, l, l.selected);
    l.selected = index;
    RedrawItem(t, l, index);
    if (index >= 0)
        NotifySelect(t, l, mouse);
}

// The first (or last) selectable index from `start` going `step`, wrapping; -1 when none.
int NextSelectable(const TMenuRec* m, int start, int step)
{
    // The loop starts at k = 1, so `start` itself is tried last. Example: five items, start 0,
    // step -1: ((0 - 1) % 5 + 5) % 5 = 4. An empty menu skips the loop, avoiding a modulo by zero.
    const int n = static_cast<int>(m->items.size());
    for (int k = 1; k <= n; ++k) {
        const int i = ((start + step * k) % n + n) % n;
        if (Selectable(m->items[static_cast<std::size_t>(i)]))
            return i;
    }
    return -1;
}

// Shows `menu` as a pop-up; `anchor` is the screen rectangle it must sit
// beside (a bar item: below it; a pop-up item: right of it), or a point.
bool OpenPopup(TTracker& t, HMENU menu, int indexInParent, POINT at, const RECT* item, bool besideItem, UINT align,
               bool selectFirst)
{
    // The owner hears WM_INITMENUPOPUP first; its lParam carries the index in the parent and 1 for
    // the system menu.
    TMenuRec* m = FindMenu(menu);
    if (m == nullptr)
        return false;
    if (t.notify)
        SendMessageA(t.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                     MAKELPARAM(static_cast<WORD>(indexInParent), t.systemMenu ? 1 : 0));
    m = FindMenu(menu);  // the handler may have rebuilt it
    // The handler may also have ended the menu, for example through EndMenu, in which case nothing
    // opens.
    if (m == nullptr || t.done)
        return false;
    TLevel l;
    l.menu = menu;
    l.layout = LayoutPopup(m, t.owner);
    // The window is the layout plus a 3-pixel frame on each side, the room WS_DLGFRAME takes.
    const int w = l.layout.width + 2 * kPopupFrame;
    const int h = l.layout.height + 2 * kPopupFrame;
    POINT origin{0, 0};
    POINT anchorPoint = at;
    if (t.owner != nullptr)
        anchorPoint = at;
    // Kept within the work area of the monitor it opens on (the item's or
    // the point's), not the first monitor's.
    RECT work = PrimaryWorkArea();
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    const POINT on = item != nullptr ? POINT{item->left, item->top} : anchorPoint;
    if (GetMonitorInfoA(MonitorFromPoint(on, MONITOR_DEFAULTTONEAREST), &monitor))
        work = monitor.rcWork;
    // A sub-menu of a pop-up opens to the item's right, overlapping by the frame so the items line
    // up, and flips to the left side when it would pass the work area's right edge.
    if (item != nullptr && besideItem) {
        origin = POINT{item->right - kPopupFrame, item->top - kPopupFrame};
        if (origin.x + w > work.right)
            origin.x = item->left - w + kPopupFrame;
    } else if (item != nullptr) {
        // A bar item's menu opens below the item and flips above it when it would pass the bottom.
        origin = POINT{item->left, item->bottom};
        if (origin.y + h > work.bottom)
            origin.y = item->top - h;
    } else {
        // At a point, TPM_ alignment places the point at the pop-up's centre or right or bottom
        // edge; with no such flags it is the top-left corner.
        origin = anchorPoint;
        if ((align & TPM_CENTERALIGN) != 0)
            origin.x -= w / 2;
        else if ((align & TPM_RIGHTALIGN) != 0)
            origin.x -= w;
        if ((align & TPM_VCENTERALIGN) != 0)
            origin.y -= h / 2;
        else if ((align & TPM_BOTTOMALIGN) != 0)
            origin.y -= h;
        // Flip to the other side of the point when it would leave the screen.
        if (origin.x + w > work.right && origin.x - w >= work.left)
            origin.x -= w;
        if (origin.y + h > work.bottom && origin.y - h >= work.top)
            origin.y -= h;
    }
    // The final clamp keeps the pop-up inside the work area. Example: work 0..1024, w 200, x 900
    // gives x 824. A pop-up larger than the area is pinned to its left or top edge.
    origin.x = std::clamp<LONG>(origin.x, work.left, std::max<LONG>(work.left, work.right - w));
    origin.y = std::clamp<LONG>(origin.y, work.top, std::max<LONG>(work.top, work.bottom - h));
    EnsurePopupClass();
    // WS_EX_NOACTIVATE and SW_SHOWNOACTIVATE keep the owner active; the pop-up is topmost and
    // owned by the owner.
    l.window = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kPopupClass, "",
                               WS_POPUP | WS_DLGFRAME | WS_CLIPSIBLINGS, origin.x, origin.y, w, h, t.owner, nullptr, 0,
                               nullptr);
    if (l.window == nullptr)
        return false;
    // The level is pushed before the first selection, because Select looks levels up by index in
    // the tracker.
    t.levels.push_back(std::move(l));
    TLevel& added = t.levels.back();
    ShowWindow(added.window, SW_SHOWNOACTIVATE);
    if (selectFirst) {
        const int first = NextSelectable(FindMenu(menu), -1, 1);
        if (first >= 0)
            Select(t, t.levels.size() - 1, first, false);
    }
    // Painting now keeps the pop-up from showing blank while the loop waits for its first message.
    UpdateWindow(added.window);
    return true;
}

// Whether the item is the one selected in a menu showing now (or on the bar being tracked).
bool Highlighted(const TItemRef& r)
{
    // Menus that are not showing have no highlight, so GetMenuState and GetMenuItemInfoA add one
    // only during tracking.
    if (g_tracker == nullptr || !r)
        return false;
    for (const TLevel& l : g_tracker->levels)
        if (l.menu == r.menu->handle && l.selected == r.index)
            return true;
    return false;
}

// Screen rectangle of an item of a level.
RECT ItemScreenRect(TTracker& t, const TLevel& l, int index)
{
    // Bar rectangles are in window coordinates and are shifted by the window's screen origin;
    // pop-up rectangles are client coordinates of their window. An index out of range gives an
    // empty rectangle.
    if (index < 0)
        return RECT{};
    if (l.window == nullptr) {
        if (static_cast<std::size_t>(index) >= l.bar.size())
            return RECT{};
        TWindow* w = Find(t.owner);
        if (w == nullptr)
            return RECT{};
        const POINT o = WindowOrigin(w);
        return OffsetRectBy(l.bar[static_cast<std::size_t>(index)], o.x, o.y);
    }
    if (static_cast<std::size_t>(index) >= l.layout.items.size())
        return RECT{};
    POINT o{0, 0};
    ClientToScreen(l.window, &o);
    return OffsetRectBy(l.layout.items[static_cast<std::size_t>(index)], o.x, o.y);
}

// Disabled items and command items open nothing. Deeper pop-ups close first, so only one sub-menu
// hangs off a level.
void OpenSelectedSub(TTracker& t, std::size_t level, bool selectFirst)
{
    TLevel& l = t.levels[level];
    TMenuItemRec* item = SelectedItem(l);
    if (item == nullptr || item->sub == nullptr || IsDisabled(*item))
        return;
    CloseAbove(t, level);
    const RECT r = ItemScreenRect(t, l, l.selected);
    const HMENU sub = item->sub;
    const bool fromBar = l.window == nullptr;
    // From the bar the pop-up goes below the item, from a pop-up beside it; barOpen is set only
    // when a bar item's pop-up actually opened.
    if (OpenPopup(t, sub, l.selected, POINT{r.left, r.bottom}, &r, !fromBar, 0, selectFirst) && fromBar)
        t.barOpen = true;
}

// A sub-menu item opens instead of ending the loop; from the keyboard its first item is then
// selected. A command records its id and ends the loop.
void Choose(TTracker& t, std::size_t level, bool keyboard)
{
    TLevel& l = t.levels[level];
    TMenuItemRec* item = SelectedItem(l);
    if (item == nullptr || !Selectable(*item))
        return;
    if (item->sub != nullptr) {
        OpenSelectedSub(t, level, keyboard);
        return;
    }
    t.chosen = item->id;
    t.hasChoice = true;
    t.done = true;
}

// Where a screen point falls: the deepest level showing it and the item, or -1.
bool HitTest(TTracker& t, POINT screen, std::size_t& level, int& index)
{
    // Levels are tried deepest first, since the last-opened pop-up lies on top of the others.
    for (std::size_t k = t.levels.size(); k-- > 0;) {
        TLevel& l = t.levels[k];
        const std::size_t count = l.window == nullptr ? l.bar.size() : l.layout.items.size();
        if (l.window != nullptr) {
            RECT wr;
            GetWindowRect(l.window, &wr);
            // A point inside a pop-up's window is claimed by it even off every item, on its frame
            // say, with index -1, so shallower levels never see it.
            if (!PtInRect(&wr, screen))
                continue;
            level = k;
            index = -1;
        }
        // The bar has no window rectangle; only its items claim a point, and a point between them
        // falls through.
        for (std::size_t i = 0; i < count; ++i) {
            const RECT r = ItemScreenRect(t, l, static_cast<int>(i));
            if (PtInRect(&r, screen)) {
                level = k;
                index = static_cast<int>(i);
                return true;
            }
        }
        if (l.window != nullptr)
            return true;
    }
    return false;
}

// Presses and releases are told apart here; plain moves only change selection.
void OnMouse(TTracker& t, const MSG& m)
{
    std::size_t level = 0;
    int index = -1;
    const bool over = HitTest(t, m.pt, level, index);
    const bool down = m.message == WM_LBUTTONDOWN || m.message == WM_RBUTTONDOWN || m.message == WM_LBUTTONDBLCLK ||
                      m.message == WM_RBUTTONDBLCLK || m.message == WM_NCLBUTTONDOWN || m.message == WM_NCRBUTTONDOWN;
    const bool up = m.message == WM_LBUTTONUP || m.message == WM_RBUTTONUP || m.message == WM_NCLBUTTONUP ||
                    m.message == WM_NCRBUTTONUP;
    if (!over) {
        // Only a press elsewhere ends the loop. A release or move outside every menu is ignored.
        if (down) {
            // A click elsewhere cancels. While a menu shows it goes no
            // further; with only the bar selected it goes on to where it fell.
            t.done = true;
            t.passClickOn =
                std::none_of(t.levels.begin(), t.levels.end(), [](const TLevel& l) { return l.window != nullptr; });
        }
        return;
    }
    TLevel& l = t.levels[level];
    const bool onBar = l.window == nullptr;
    // A point on a pop-up's frame changes nothing.
    if (index < 0)
        return;
    TMenuRec* menu = FindMenu(l.menu);
    if (menu == nullptr)
        return;
    // Copies: the owner may rebuild the menu while a sub-menu opens.
    const TMenuItemRec& item = menu->items[static_cast<std::size_t>(index)];
    const bool hasSub = item.sub != nullptr;
    const bool disabled = IsDisabled(item);
    const bool separator = IsSeparator(item);
    if (onBar) {
        // The toggle needs the item's pop-up open; a press on a selected but closed bar item opens
        // it instead.
        if (down && l.selected == index && t.barOpen) {
            t.done = true;  // a second click on the open item closes the menu
            return;
        }
        // While a bar pop-up is open, moving across the bar moves the open pop-up with the
        // pointer; with none open only a press opens one.
        if (down || (t.barOpen && l.selected != index)) {
            Select(t, level, index, true);
            OpenSelectedSub(t, level, false);
        }
        return;
    }
    // Moving onto a separator clears the selection, so a later release on it chooses nothing.
    if (l.selected != index) {
        Select(t, level, separator ? -1 : index, true);
        if (hasSub && !disabled)
            OpenSelectedSub(t, level, false);
    } else if (level + 1 < t.levels.size()) {
        // Back on the item whose sub-menu is open: the sub-menu stays, with
        // nothing selected in it.
        if (hasSub)
            Select(t, level + 1, -1, true);
        else
            CloseAbove(t, level);
    }
    // Only a release chooses, so a press that opened the menu does not pick the item under it;
    // Choose skips disabled items.
    if (up && !hasSub && !separator)
        Choose(t, level, false);
}

// The owner is asked about an unmatched key only when notifications are on; an answer of 0 leads
// to a beep.
LRESULT AskMenuChar(TTracker& t, TLevel& l, char16_t ch)
{
    if (!t.notify)
        return 0;
    const UINT flags = (l.window != nullptr ? MF_POPUP : 0) | (t.systemMenu ? MF_SYSMENU : 0);
    return SendMessageA(t.owner, WM_MENUCHAR, MAKEWPARAM(static_cast<WORD>(ch), static_cast<WORD>(flags)),
                        reinterpret_cast<LPARAM>(l.menu));
}

// Only the deepest level matches mnemonics. Owner-drawn items have no text here and so never
// match.
void OnChar(TTracker& t, char16_t ch)
{
    if (t.levels.empty())
        return;
    const std::size_t level = t.levels.size() - 1;
    TLevel& l = t.levels[level];
    TMenuRec* m = FindMenu(l.menu);
    if (m == nullptr)
        return;
    const AnsiString typed = AnsiUpperCase(AnsiString(1, static_cast<char>(ch)));
    std::vector<int> matches;
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        const TMenuItemRec& item = m->items[i];
        if (IsSeparator(item) || (item.type & MFT_OWNERDRAW) != 0)
            continue;
        // Characters from 0x100 up cannot be compared in the ANSI text, so they go straight to the
        // owner.
        if (ch < 0x100 && Mnemonic(item.text) == typed[0])
            matches.push_back(static_cast<int>(i));
    }
    // A single match selects and chooses at once; a sub-menu item opens with its first item
    // selected.
    if (matches.size() == 1) {
        Select(t, level, matches.front(), false);
        Choose(t, level, true);
        return;
    }
    if (matches.size() > 1) {
        // Several matches cycle: with matches 1, 4 and 6 and item 4 selected the next is 6; from 6
        // it wraps to 1.
        auto next = std::upper_bound(matches.begin(), matches.end(), l.selected);
        Select(t, level, next == matches.end() ? matches.front() : *next, false);
        return;
    }
    const LRESULT answer = AskMenuChar(t, l, ch);
    // WM_MENUCHAR answers carry the action in the high word and an item index in the low word; an
    // index out of range is treated like no answer.
    const LRESULT how = HIWORD(static_cast<DWORD>(answer));
    const int index = static_cast<int>(LOWORD(static_cast<DWORD>(answer)));
    if ((how == MNC_EXECUTE || how == MNC_SELECT) && index >= 0 && static_cast<std::size_t>(index) < m->items.size()) {
        Select(t, level, index, false);
        if (how == MNC_EXECUTE)
            Choose(t, level, true);
    } else if (how == MNC_CLOSE) {
        t.done = true;
    } else {
        MessageBeep(0);
    }
}

void MoveInBar(TTracker& t, int step)
{
    // The first level is the bar whenever the bar is tracked; callers check that before moving.
    TLevel& bar = t.levels.front();
    TMenuRec* m = FindMenu(bar.menu);
    if (m == nullptr || m->items.empty())
        return;
    // barOpen is read before Select, because Select closes the pop-up and clears it.
    const bool reopen = t.barOpen;
    const int next = NextSelectable(m, bar.selected, step);
    if (next < 0)
        return;
    Select(t, 0, next, false);
    if (reopen)
        OpenSelectedSub(t, 0, true);
}

void OnKey(TTracker& t, WPARAM vk)
{
    if (t.levels.empty())
        return;
    const std::size_t level = t.levels.size() - 1;
    TLevel& l = t.levels[level];
    TMenuRec* m = FindMenu(l.menu);
    if (m == nullptr)
        return;
    const bool barOnly = l.window == nullptr;
    switch (vk) {
    case VK_ESCAPE:
        // Escape closes only the deepest pop-up; with a single level, bar or root pop-up, it ends
        // the loop.
        if (barOnly || (t.levels.size() == 1))
            t.done = true;
        else
            CloseAbove(t, level - 1);
        return;
    case VK_MENU:
    case VK_F10: t.done = true; return;
    case VK_UP:
    case VK_DOWN:
        // On the bar alone, Up and Down open the selected item's menu with its first item
        // selected.
        if (barOnly) {
            OpenSelectedSub(t, level, true);
            return;
        }
        // With nothing selected, Up starts from 0 so that it wraps to the last selectable item,
        // and Down from -1 reaches the first. Example: five items, nothing selected, Up gives item
        // 4.
        if (const int next = NextSelectable(m, l.selected < 0 && vk == VK_UP ? 0 : l.selected, vk == VK_UP ? -1 : 1);
            next >= 0)
            Select(t, level, next, false);
        return;
    case VK_RIGHT:
        // Right opens an enabled sub-menu; otherwise, in bar tracking, it moves to the next bar
        // item and reopens its menu. A pop-up tracked alone goes no further.
        if (!barOnly) {
            TMenuItemRec* item = SelectedItem(l);
            if (item != nullptr && item->sub != nullptr && !IsDisabled(*item)) {
                OpenSelectedSub(t, level, true);
                return;
            }
        }
        if (t.levels.front().window == nullptr)
            MoveInBar(t, 1);
        return;
    case VK_LEFT:
        // Left closes a sub-menu of a pop-up; in the bar's first pop-up it moves to the previous
        // bar item instead.
        if (!barOnly && level >= 1 && t.levels[level - 1].window != nullptr) {
            CloseAbove(t, level - 1);
            return;
        }
        if (t.levels.front().window == nullptr)
            MoveInBar(t, -1);
        return;
    case VK_RETURN: Choose(t, level, true); return;  // on the bar: opens its menu, or chooses a command
    default: return;
    }
}

// Client and non-client mouse messages both go to the menu, so clicks on the owner's frame or
// caption are taken as well.
bool IsMouseMessage(UINT message)
{
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK);
}

bool IsKeyMessage(UINT message)
{
    return message >= WM_KEYFIRST && message <= WM_KEYLAST;
}

// Undoes the tracking state whatever way the loop ends (an exception too).
class TTrackScope {
public:
    // Installs this tracker and counts it in State().menuTracking; the previous tracker, set when
    // TPM_RECURSE nests one, comes back on exit.
    explicit TTrackScope(TTracker& t) : t_(t), previous_(g_tracker)
    {
        g_tracker = &t;
        ++State().menuTracking;
    }
    ~TTrackScope()
    {
        // Every pop-up above the first level closes through CloseAbove; the root level is handled
        // after it, because CloseAbove keeps it.
        if (!t_.levels.empty())
            CloseAbove(t_, 0);
        if (!t_.levels.empty() && t_.levels.front().window != nullptr) {
            if (t_.notify)
                SendMessageA(t_.owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(t_.levels.front().menu), 0);
            DestroyWindow(t_.levels.front().window);
        }
        const bool bar = !t_.levels.empty() && t_.levels.front().window == nullptr;
        t_.levels.clear();
        // The capture is released only if this loop still holds it, so a capture someone else took
        // is left alone.
        if (GetCapture() == t_.capture && t_.capture != nullptr)
            ReleaseCapture();
        // The tracker is gone before the bar's redraw is requested, so the bar's next paint shows
        // no selection.
        g_tracker = previous_;
        --State().menuTracking;
        if (bar)
            RedrawBar(t_);
        if (t_.notify) {
            // WM_MENUSELECT with flags 0xFFFF and no menu tells the owner the menu has closed.
            SendMessageA(t_.owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
            SendMessageA(t_.owner, WM_EXITMENULOOP, t_.popupMode ? TRUE : FALSE, 0);
        }
    }
    TTrackScope(const TTrackScope&) = delete;
    TTrackScope& operator=(const TTrackScope&) = delete;

private:
    TTracker& t_;
    TTracker* previous_;
};

// Runs until `done`. It also stops when the capture is lost, the owner goes away, GetMessageA
// fails or a WM_QUIT arrives.
void RunLoop(TTracker& t)
{
    MSG m;
    while (!t.done) {
        if (t.capture != nullptr && GetCapture() != t.capture)
            break;  // someone took the mouse: cancelled
        if (!IsWindow(t.owner))
            break;
        BOOL got = 0;
        {
            // State().menuTaking is true only while waiting for a message, and TRestoreOnExit puts
            // back its old value however the wait ends.
            const TRestoreOnExit<bool> taking(State().menuTaking);
            State().menuTaking = true;
            got = GetMessageA(&m, nullptr, 0, 0);
        }
        if (got == 0) {
            // The WM_QUIT taken here is posted again so the caller's own loop still sees it and
            // quits.
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (got < 0)
            break;
        // A key the menu takes is no part of an Alt tap: the Alt that
        // closes a menu must not open the bar again on its release.
        if (IsKeyMessage(m.message))
            State().altAlone = false;
        // MSGF_MENU hooks may eat a message; a message they take is handled no further.
        if (CallMsgFilterA(&m, MSGF_MENU) != FALSE)
            continue;
        // Mouse messages go to the menu only and are never dispatched to the windows they were
        // meant for.
        if (IsMouseMessage(m.message)) {
            OnMouse(t, m);
            continue;
        }
        if (IsKeyMessage(m.message)) {
            // Key-up messages are dropped, and navigation keys go to OnKey without translation.
            // Other keys are translated so that their WM_CHAR comes back through this loop to
            // OnChar.
            if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
                // Only keys that may be letters become characters: the
                // characters of Escape and Enter must not outlive the menu.
                const bool navigation = m.wParam == VK_ESCAPE || m.wParam == VK_RETURN || m.wParam == VK_MENU ||
                                        m.wParam == VK_F10 || (m.wParam >= VK_LEFT && m.wParam <= VK_DOWN);
                if (navigation)
                    OnKey(t, m.wParam);
                else
                    TranslateMessage(&m);
            } else if (m.message == WM_CHAR || m.message == WM_SYSCHAR) {
                OnChar(t, static_cast<char16_t>(m.wParam));
            }
            continue;
        }
        // WM_CANCELMODE ends the menu the same way a click elsewhere does, but the click is not
        // passed on.
        if (m.message == WM_CANCELMODE) {
            t.done = true;
            continue;
        }
        // Everything else, such as paints, timers and the WM_NULL that EndMenu posts, is
        // dispatched as usual.
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

// Enters, runs and leaves one tracking; returns the chosen id (0: none).
UINT Track(TTracker& t, HMENU menu, const std::function<bool()>& open)
{
    // WM_ENTERMENULOOP and WM_INITMENU go out before any level opens; their wParam is TRUE for a
    // TrackPopupMenu loop.
    if (t.notify) {
        SendMessageA(t.owner, WM_ENTERMENULOOP, t.popupMode ? TRUE : FALSE, 0);
        if (menu != nullptr)
            SendMessageA(t.owner, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    }
    {
        TTrackScope scope(t);
        // When `open` fails the scope still closes whatever opened and sends the exit messages.
        if (!open())
            return 0;
        // `open` may pick the capture window, the root pop-up for pop-up menus, so capture is
        // taken only after it runs.
        SetCapture(t.capture);
        RunLoop(t);
    }
    // The click that ended the loop is replayed only after the scope is gone, when menus no longer
    // take input and it reaches the window it fell on.
    if (t.passClickOn)
        ReplayLastInput();
    return t.hasChoice ? t.chosen : 0;
}

}  // namespace

// ===== 5. The menu bar and the system menu in the window system ============

namespace {

// Bumping the generation marks every cached bar layout stale, even those of windows that do not
// show this menu. Windows showing it then get a frame change so that their non-client area is laid
// out again.
void MenuChanged(HMENU menu)
{
    ++Menus().generation;
    if (!Started())
        return;
    for (auto& [h, w] : State().windows)
        if (w->menu == menu && !w->dead)
            SetWindowPos(h, nullptr, 0, 0, 0, 0,
                         SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Starts tracking the window's bar with `index` selected (-1: the first),
// its pop-up open when `open` (from the keyboard: with its first item selected).
void TrackBar(TWindow* w, int index, bool open, bool keyboard)
{
    // Only one tracking runs at a time here; a request while another runs is dropped.
    if (g_tracker != nullptr || w->menu == nullptr)
        return;
    TMenuRec* m = FindMenu(w->menu);
    if (m == nullptr || m->items.empty())
        return;
    TTracker t;
    t.owner = w->handle;
    // Bar tracking captures the owner window itself, because the bar lies in its non-client area.
    t.capture = w->handle;
    TLevel bar;
    bar.menu = w->menu;
    t.levels.push_back(bar);
    const UINT chosen = Track(t, w->menu, [&] {
        int rows = 0;
        // The window is looked up again, because the WM_ENTERMENULOOP and WM_INITMENU handlers ran
        // first and may have destroyed it or changed its menu.
        TWindow* live = Find(t.owner);
        if (live == nullptr)
            return false;
        t.levels[0].bar = LayoutBar(live, Width(live->rect), rows);
        TMenuRec* menu = FindMenu(t.levels[0].menu);
        if (menu == nullptr)
            return false;
        const int first = index >= 0 ? index : NextSelectable(menu, -1, 1);
        if (first < 0)
            return false;
        // The `mouse` flag for WM_MENUSELECT is on unless the tracking came from the keyboard.
        Select(t, 0, first, !keyboard);
        if (open)
            OpenSelectedSub(t, 0, keyboard);
        return true;
    });
    // The command is posted rather than sent, so the owner handles it after the loop has fully
    // unwound.
    if (t.hasChoice && IsWindow(t.owner))
        PostMessageA(t.owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
}

void TrackSystemMenu(TWindow* w, POINT at)
{
    if (g_tracker != nullptr)
        return;
    HMENU menu = GetSystemMenu(w->handle, FALSE);
    TTracker t;
    t.owner = w->handle;
    t.systemMenu = true;
    const UINT chosen = Track(t, menu, [&] {
        // The system menu opens as a pop-up at `at`, and that pop-up then holds the capture.
        if (!OpenPopup(t, menu, 0, at, nullptr, false, 0, false))
            return false;
        t.capture = t.levels.front().window;
        return true;
    });
    if (t.hasChoice && IsWindow(t.owner))
        PostMessageA(t.owner, WM_SYSCOMMAND, chosen, MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
}

}  // namespace

// Example: a bar laid out in two rows with SM_CYMENU 20 is 40 pixels high.
int MenuBarHeight(TWindow* w, int windowWidth)
{
    if (w->menu == nullptr || (w->style & WS_CHILD) != 0)
        return 0;
    int rows = 0;
    (void)LayoutBar(w, windowWidth, rows);
    return rows * GetSystemMetrics(SM_CYMENU);
}

// The bar's rectangle in window coordinates: between the side frames, directly below the caption.
RECT MenuBarRect(TWindow* w)
{
    const int height = MenuBarHeight(w, Width(w->rect));
    if (height == 0)
        return RECT{};
    const TFrame f = FrameOf(w->style, w->exStyle);
    return RECT{f.left, f.top + f.caption, Width(w->rect) - f.right, f.top + f.caption + height};
}

void DrawMenuBarItems(TWindow* w, HDC dc)
{
    TMenuRec* m = w->menu != nullptr ? FindMenu(w->menu) : nullptr;
    if (m == nullptr || (w->style & WS_CHILD) != 0)
        return;
    int rows = 0;
    const std::vector<RECT> items = LayoutBar(w, Width(w->rect), rows);
    const RECT bar = MenuBarRect(w);
    Fill(dc, bar, COLOR_MENU);
    // The bar shows a selection only while this window's bar is being tracked, not during a pop-up
    // or system menu.
    int selected = -1;
    if (g_tracker != nullptr && g_tracker->owner == w->handle && !g_tracker->levels.empty() &&
        g_tracker->levels.front().window == nullptr)
        selected = g_tracker->levels.front().selected;
    const TMenuRec copy = *m;  // the owner draws owner-drawn items: see the pop-up's painting
    TMenuDC mdc(dc);
    for (std::size_t i = 0; i < items.size() && i < copy.items.size(); ++i)
        DrawItem(mdc, &copy, i, items[i], static_cast<int>(i) == selected, true, w->handle, 0);
}

LRESULT MenuSysCommand(TWindow* w, WPARAM command, LPARAM lParam)
{
    // The low 4 bits of SC_MOUSEMENU carry the hit-test code of the click; the command kind is
    // compared without them.
    const WPARAM kind = command & 0xFFF0;
    if (kind == SC_MOUSEMENU) {
        const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // A click on the system-menu icon opens the system menu just below the icon.
        if ((command & 0x000F) == HTSYSMENU) {
            const RECT icon = CaptionButtonRect(w, HTSYSMENU);
            const POINT o = WindowOrigin(w);
            TrackSystemMenu(w, POINT{o.x + icon.left, o.y + icon.bottom});
            return 0;
        }
        // Any other mouse menu opens the bar item under the point; a point on no item does
        // nothing.
        const int index = MenuItemFromPoint(w->handle, w->menu, pt);
        if (index >= 0)
            TrackBar(w, index, true, false);
        return 0;
    }
    // SC_KEYMENU: lParam is the character typed with Alt (0: F10 or Alt alone).
    const auto ch = static_cast<char16_t>(lParam);
    // Alt+Space opens the system menu at the top-left corner below the caption, but only for a
    // window with WS_SYSMENU.
    if (ch == u' ') {
        if ((w->style & WS_SYSMENU) == 0)
            return 0;
        const TFrame f = FrameOf(w->style, w->exStyle);
        const POINT o = WindowOrigin(w);
        TrackSystemMenu(w, POINT{o.x + f.left, o.y + f.top + f.caption});
        return 0;
    }
    TMenuRec* m = w->menu != nullptr && (w->style & WS_CHILD) == 0 ? FindMenu(w->menu) : nullptr;
    if (m == nullptr) {
        if (ch != 0)
            MessageBeep(0);
        return 0;
    }
    // Alt alone or F10 selects the first selectable bar item without opening it.
    if (ch == 0) {
        TrackBar(w, -1, false, true);
        return 0;
    }
    const AnsiString typed = AnsiUpperCase(AnsiString(1, static_cast<char>(ch)));
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        // Disabled items and separators are skipped, and the first match in bar order wins; its
        // menu opens with the first item selected.
        if (ch < 0x100 && Selectable(m->items[i]) && Mnemonic(m->items[i].text) == typed[0]) {
            TrackBar(w, static_cast<int>(i), true, true);
            return 0;
        }
    }
    MessageBeep(0);
    return 0;
}

// The cached layout and the system menu go with the window. The bar menu is only let go, because
// the application created it. A tracking owned by the window ends at its next turn.
void ForgetWindowMenus(TWindow* w)
{
    Menus().bars.erase(w->handle);
    if (w->sysMenu != nullptr)
        DestroyTree(w->sysMenu, 0);
    w->sysMenu = nullptr;
    w->menu = nullptr;
    if (g_tracker != nullptr && g_tracker->owner == w->handle)
        g_tracker->done = true;
}

// Every menu record and cached layout is dropped at once; handles still held afterwards name no
// menu.
void ReleaseMenus()
{
    Menus().menus.clear();
    Menus().bars.clear();
    g_tracker = nullptr;
}

}  // namespace win

using namespace win;

// ===== 2. Building and changing menus ======================================

HMENU CreateMenu()
{
    return NewMenu(false);
}

HMENU CreatePopupMenu()
{
    return NewMenu(true);
}

BOOL DestroyMenu(HMENU menu)
{
    // Unknown handles fail with ERROR_INVALID_MENU_HANDLE, set by FindMenu.
    if (FindMenu(menu) == nullptr)
        return FALSE;
    // Sub-menus are destroyed with the menu, so handles the caller kept for them become invalid
    // too.
    DestroyTree(menu, 0);
    ++Menus().generation;
    if (!Started())
        return TRUE;
    // A window whose bar it was loses the bar's rows.
    std::vector<HWND> showing;
    for (auto& [h, w] : State().windows) {
        if (w->menu != menu)
            continue;
        w->menu = nullptr;
        if (!w->dead)
            showing.push_back(h);
    }
    for (HWND h : showing)
        SetWindowPos(h, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

BOOL IsMenu(HMENU menu)
{
    return Menus().menus.count(menu) != 0 ? TRUE : FALSE;
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, const char* item)
{
    TMenuRec* m = FindMenu(menu);
    if (m == nullptr)
        return FALSE;
    // An MF_POPUP item must name a live menu as its sub-menu, or nothing is inserted.
    if ((flags & MF_POPUP) != 0 && FindMenu(reinterpret_cast<HMENU>(id)) == nullptr)
        return FALSE;
    TMenuItemRec rec;
    ApplyFlags(rec, flags, id, item);
    std::size_t at = m->items.size();
    // A position past the end appends.
    if ((flags & MF_BYPOSITION) != 0) {
        if (position < m->items.size())
            at = position;
    } else if (position != 0xFFFFFFFFu) {
        TItemRef r = FindByCommand(m, position, 0);
        if (!r)
            return FALSE;
        m = r.menu;
        at = static_cast<std::size_t>(r.index);
    }
    m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), rec);
    // The change is reported under the top menu passed in, which is the one a window's bar can
    // show.
    MenuChanged(menu);
    return TRUE;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, const char* item)
{
    // MF_BYCOMMAND is cleared and MF_BYPOSITION set, so 0xFFFFFFFF is read as a position past the
    // end and the item goes last.
    return InsertMenuA(menu, 0xFFFFFFFFu, (flags & ~MF_BYCOMMAND) | MF_BYPOSITION, id, item);
}

BOOL InsertMenuItemA(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info)
{
    TMenuRec* m = FindMenu(menu);
    if (m == nullptr || info == nullptr || !ValidInfoSize(info->cbSize)) {
        // With an unknown menu FindMenu has already set ERROR_INVALID_MENU_HANDLE, which is left
        // as it is.
        if (m != nullptr)
            SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::size_t at = m->items.size();
    if (byPosition) {
        if (item < m->items.size())
            at = item;
    } else {
        // By command the item goes before the found one; if no item has that command, it goes at
        // the end of `menu`.
        TItemRef r = FindByCommand(m, item, 0);
        if (r) {
            m = r.menu;
            at = static_cast<std::size_t>(r.index);
        }
    }
    TMenuItemRec rec;
    ApplyInfo(rec, *info);
    m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), rec);
    MenuChanged(menu);
    return TRUE;
}

namespace {

// The item a MENUITEMINFO call names, or none (with the error set).
TItemRef InfoItem(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info)
{
    // A missing structure or unaccepted cbSize fails with ERROR_INVALID_PARAMETER; an item not
    // found fails with ERROR_MENU_ITEM_NOT_FOUND.
    if (info == nullptr || !ValidInfoSize(info->cbSize)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return {};
    }
    TItemRef r = FindItem(menu, item, byPosition != FALSE);
    if (!r)
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return r;
}

// Copies at most size - 1 characters and a zero; returns the count copied.
UINT CopyText(const AnsiString& text, char* buffer, UINT size)
{
    // `size` must be at least 1 because the zero takes one place; callers check that. Example:
    // "Open" into 3 bytes gives "Op" and returns 2.
    const UINT copied = std::min(static_cast<UINT>(text.size()), size - 1);
    std::copy_n(text.data(), copied, buffer);
    buffer[copied] = '\0';
    return copied;
}

}  // namespace

BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOA* info)
{
    TItemRef r = InfoItem(menu, item, byPosition, info);
    if (!r)
        return FALSE;
    const TMenuItemRec& it = r.Item();
    const UINT mask = info->fMask;
    if ((mask & (MIIM_TYPE | MIIM_FTYPE)) != 0)
        info->fType = it.type;
    if ((mask & MIIM_STATE) != 0)
        info->fState = it.state | (Highlighted(r) ? MFS_HILITE : 0);
    if ((mask & MIIM_ID) != 0)
        info->wID = it.id;
    if ((mask & MIIM_SUBMENU) != 0)
        info->hSubMenu = it.sub;
    if ((mask & MIIM_CHECKMARKS) != 0) {
        info->hbmpChecked = it.checkedBitmap;
        info->hbmpUnchecked = it.uncheckedBitmap;
    }
    if ((mask & MIIM_DATA) != 0)
        info->dwItemData = it.data;
    if ((mask & MIIM_BITMAP) != 0)
        info->hbmpItem = it.bitmap;
    // Text is returned for MIIM_STRING, or for MIIM_TYPE when the item is neither bitmap,
    // separator nor owner-drawn.
    const bool wantsText = (mask & MIIM_STRING) != 0 ||
                           ((mask & MIIM_TYPE) != 0 && (it.type & (MFT_BITMAP | MFT_SEPARATOR | MFT_OWNERDRAW)) == 0);
    // With MIIM_TYPE a bitmap item's handle comes back in dwTypeData instead of text.
    if ((mask & MIIM_TYPE) != 0 && (it.type & MFT_BITMAP) != 0)
        info->dwTypeData = reinterpret_cast<char*>(it.bitmap);
    else if (wantsText) {
        // Without a buffer only the length is returned in cch; with one, cch becomes the number of
        // characters copied, leaving out the zero.
        if (info->dwTypeData != nullptr && info->cch > 0)
            info->cch = CopyText(it.text, info->dwTypeData, info->cch);
        else
            info->cch = static_cast<UINT>(it.text.size());
    }
    return TRUE;
}

BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info)
{
    TItemRef r = InfoItem(menu, item, byPosition, info);
    if (!r)
        return FALSE;
    ApplyInfo(r.Item(), *info);
    MenuChanged(menu);
    return TRUE;
}

BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, const char* item)
{
    // The item may be found in a sub-menu by command; its check-mark bitmaps are kept, everything
    // else is replaced.
    TItemRef r = FindItem(menu, position, (flags & MF_BYPOSITION) != 0);
    if (!r)
        return FALSE;
    if ((flags & MF_POPUP) != 0 && FindMenu(reinterpret_cast<HMENU>(id)) == nullptr)
        return FALSE;
    ApplyFlags(r.Item(), flags, id, item);
    MenuChanged(menu);
    return TRUE;
}

namespace {

BOOL Remove(HMENU menu, UINT position, UINT flags, bool destroy)
{
    TItemRef r = FindItem(menu, position, (flags & MF_BYPOSITION) != 0);
    if (!r)
        return FALSE;
    // The sub-menu handle is read before erasing, since the item's storage goes with it.
    const HMENU sub = r.Item().sub;
    r.menu->items.erase(r.menu->items.begin() + r.index);
    // RemoveMenu leaves a sub-menu alive for the caller to reuse; DeleteMenu destroys it with its
    // own sub-menus.
    if (destroy && sub != nullptr)
        DestroyTree(sub, 0);
    MenuChanged(menu);
    return TRUE;
}

}  // namespace

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags)
{
    return Remove(menu, position, flags, false);
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags)
{
    return Remove(menu, position, flags, true);
}

int GetMenuItemCount(HMENU menu)
{
    TMenuRec* m = FindMenu(menu);
    // An unknown handle gives -1, not 0, so it differs from an empty menu.
    return m == nullptr ? -1 : static_cast<int>(m->items.size());
}

UINT GetMenuItemID(HMENU menu, int position)
{
    TMenuRec* m = FindMenu(menu);
    if (m == nullptr || position < 0 || static_cast<std::size_t>(position) >= m->items.size())
        return 0xFFFFFFFFu;
    const TMenuItemRec& item = m->items[static_cast<std::size_t>(position)];
    // Sub-menu items and bad positions both give 0xFFFFFFFF.
    return item.sub != nullptr ? 0xFFFFFFFFu : item.id;
}

HMENU GetSubMenu(HMENU menu, int position)
{
    TMenuRec* m = FindMenu(menu);
    if (m == nullptr || position < 0 || static_cast<std::size_t>(position) >= m->items.size())
        return nullptr;
    return m->items[static_cast<std::size_t>(position)].sub;
}

int GetMenuStringA(HMENU menu, UINT item, char* buffer, int size, UINT flags)
{
    TItemRef r = FindItem(menu, item, (flags & MF_BYPOSITION) != 0);
    if (!r)
        return 0;
    const AnsiString& text = r.Item().text;
    // Without a buffer the text's length is returned; with one, the number of characters copied.
    if (buffer == nullptr || size <= 0)
        return static_cast<int>(text.size());
    return static_cast<int>(CopyText(text, buffer, static_cast<UINT>(size)));
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check)
{
    TItemRef r = FindItem(menu, item, (check & MF_BYPOSITION) != 0);
    if (!r)
        return 0xFFFFFFFFu;
    TMenuItemRec& it = r.Item();
    // The previous check bit is returned. No relayout is asked for, since checking does not change
    // any size.
    const DWORD previous = it.state & MF_CHECKED;
    it.state = (it.state & ~MF_CHECKED) | (check & MF_CHECKED);
    return previous;
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags)
{
    const bool byPosition = (flags & MF_BYPOSITION) != 0;
    TMenuRec* m = FindMenu(menu);
    if (m == nullptr)
        return FALSE;
    TItemRef a = FindItem(menu, first, byPosition);
    TItemRef b = FindItem(menu, last, byPosition);
    TItemRef c = FindItem(menu, check, byPosition);
    // All three items must be found and lie in the same menu, which by command may be a sub-menu
    // of `menu`.
    if (!a || !b || !c || a.menu != b.menu || c.menu != a.menu)
        return FALSE;
    // The range is inclusive and `first` may come after `last`. The checked item also gets the
    // radio type, so it draws a dot.
    for (int i = std::min(a.index, b.index); i <= std::max(a.index, b.index); ++i) {
        TMenuItemRec& it = a.menu->items[static_cast<std::size_t>(i)];
        if (i == c.index) {
            it.state |= MF_CHECKED;
            it.type |= MFT_RADIOCHECK;
        } else {
            it.state &= ~MF_CHECKED;
        }
    }
    return TRUE;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable)
{
    TItemRef r = FindItem(menu, item, (enable & MF_BYPOSITION) != 0);
    // An unknown item returns -1 rather than FALSE.
    if (!r)
        return -1;
    TMenuItemRec& it = r.Item();
    const BOOL previous = static_cast<BOOL>(it.state & (MF_GRAYED | MF_DISABLED));
    // Both disabling bits are cleared, then only those in `enable` are set; the return value is
    // the previous pair.
    it.state = (it.state & ~MFS_GRAYED) | (enable & (MF_GRAYED | MF_DISABLED));
    MenuChanged(menu);
    return previous;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    TItemRef r = FindItem(menu, item, (flags & MF_BYPOSITION) != 0);
    if (!r)
        return 0xFFFFFFFFu;
    const TMenuItemRec& it = r.Item();
    // The type bits that have MF_ meanings are merged in, and MF_HILITE is added while the item is
    // selected in a running menu.
    UINT state = it.state | (it.type & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_MENUBARBREAK | MF_MENUBREAK)) |
                 (Highlighted(r) ? MF_HILITE : 0);
    if (it.sub != nullptr) {
        state |= MF_POPUP;
        // For a sub-menu item only the low 8 flag bits are kept and the sub-menu's item count goes
        // from bit 8 up: a 3-item sub-menu with flags 0x10 gives 0x310.
        state = (state & 0xFF) | (static_cast<UINT>(std::max(0, GetMenuItemCount(it.sub))) << 8);
    }
    return state;
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition)
{
    TMenuRec* m = FindMenu(menu);
    if (m == nullptr)
        return FALSE;
    int target = -1;
    // 0xFFFFFFFF means no default: every item's MFS_DEFAULT is cleared.
    if (item != 0xFFFFFFFFu) {
        if (byPosition != 0) {
            if (item >= m->items.size())
                return FALSE;
            target = static_cast<int>(item);
        } else {
            // By command only this menu's own items are searched, not its sub-menus; if several
            // share the id, the last one wins.
            for (std::size_t i = 0; i < m->items.size(); ++i)
                if (m->items[i].sub == nullptr && m->items[i].id == item)
                    target = static_cast<int>(i);
            if (target < 0)
                return FALSE;
        }
    }
    // At most one item keeps MFS_DEFAULT; MenuChanged follows because a bold default item may
    // change widths.
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        if (static_cast<int>(i) == target)
            m->items[i].state |= MFS_DEFAULT;
        else
            m->items[i].state &= ~MFS_DEFAULT;
    }
    MenuChanged(menu);
    return TRUE;
}

UINT GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT)
{
    TMenuRec* m = FindMenu(menu);
    if (m == nullptr)
        return 0xFFFFFFFFu;
    // The first default item is returned, as a position or as an id.
    for (std::size_t i = 0; i < m->items.size(); ++i)
        if ((m->items[i].state & MFS_DEFAULT) != 0)
            return byPosition != 0 ? static_cast<UINT>(i) : m->items[i].id;
    return 0xFFFFFFFFu;
}

BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, RECT* rect)
{
    if (rect == nullptr)
        return FALSE;
    // A menu showing in a pop-up answers from the tracker, whatever `hwnd` is, and `item` is read
    // as a position.
    if (g_tracker != nullptr) {
        for (TLevel& l : g_tracker->levels) {
            if (l.menu == menu && l.window != nullptr) {
                *rect = ItemScreenRect(*g_tracker, l, static_cast<int>(item));
                return !IsRectEmpty(rect);
            }
        }
    }
    // Otherwise `menu` must be the bar of `hwnd`, and the rectangle comes from the bar layout in
    // screen coordinates.
    TWindow* w = Check(hwnd);
    if (w == nullptr || w->menu != menu)
        return FALSE;
    int rows = 0;
    const std::vector<RECT> items = LayoutBar(w, Width(w->rect), rows);
    if (item >= items.size())
        return FALSE;
    const POINT o = WindowOrigin(w);
    *rect = OffsetRectBy(items[item], o.x, o.y);
    return TRUE;
}

// Only bar items are hit-tested here; -1 means no bar item lies under the point.
int MenuItemFromPoint(HWND hwnd, HMENU menu, POINT screen)
{
    TWindow* w = Check(hwnd);
    if (w == nullptr || w->menu != menu || menu == nullptr)
        return -1;
    int rows = 0;
    const std::vector<RECT> items = LayoutBar(w, Width(w->rect), rows);
    const POINT o = WindowOrigin(w);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const RECT r = OffsetRectBy(items[i], o.x, o.y);
        if (PtInRect(&r, screen))
            return static_cast<int>(i);
    }
    return -1;
}

BOOL SetMenu(HWND hwnd, HMENU menu)
{
    TWindow* w = Check(hwnd);
    if (w == nullptr)
        return FALSE;
    // Child windows take no bar, and a non-null menu must be live; a null menu removes the bar.
    if ((w->style & WS_CHILD) != 0 || (menu != nullptr && FindMenu(menu) == nullptr))
        return FALSE;
    w->menu = menu;
    // The frame change lets the non-client area make room for the bar's rows or give them back.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

HMENU GetMenu(HWND hwnd)
{
    TWindow* w = Find(hwnd);
    if (w == nullptr || (w->style & WS_CHILD) != 0)
        return nullptr;
    return w->menu;
}

BOOL DrawMenuBar(HWND hwnd)
{
    TWindow* w = Check(hwnd);
    if (w == nullptr || w->menu == nullptr)
        return FALSE;
    // The generation is bumped even when the menu is unchanged, so the next layout measures all
    // items again.
    ++Menus().generation;  // owner-drawn items may measure differently now
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert)
{
    TWindow* w = Check(hwnd);
    if (w == nullptr)
        return nullptr;
    // `revert` throws the current system menu away so that a fresh default one is built below.
    if (revert != FALSE && w->sysMenu != nullptr) {
        DestroyTree(w->sysMenu, 0);
        w->sysMenu = nullptr;
    }
    // The menu is built on first use with the standard commands; Close is the default item and
    // shows its shortcut.
    if (w->sysMenu == nullptr) {
        HMENU m = CreatePopupMenu();
        AppendMenuA(m, MF_STRING, SC_RESTORE, "&Restore");
        AppendMenuA(m, MF_STRING, SC_MOVE, "&Move");
        AppendMenuA(m, MF_STRING, SC_SIZE, "&Size");
        AppendMenuA(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
        AppendMenuA(m, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
        AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(m, MF_STRING | MF_DEFAULT, SC_CLOSE, "&Close\tAlt+F4");
        w->sysMenu = m;
    }
    // The states follow the window, as the original shows them.
    const bool maximized = (w->style & WS_MAXIMIZE) != 0;
    const bool minimized = (w->style & WS_MINIMIZE) != 0;
    const bool sizeable = (w->style & WS_THICKFRAME) != 0;
    // The enabled states are set on each call from the window's current style, so the menu matches
    // its state when it opens.
    EnableMenuItem(w->sysMenu, SC_RESTORE, (maximized || minimized) ? MF_ENABLED : MF_GRAYED);
    EnableMenuItem(w->sysMenu, SC_MOVE, maximized ? MF_GRAYED : MF_ENABLED);
    EnableMenuItem(w->sysMenu, SC_SIZE, sizeable && !maximized && !minimized ? MF_ENABLED : MF_GRAYED);
    EnableMenuItem(w->sysMenu, SC_MINIMIZE, (w->style & WS_MINIMIZEBOX) != 0 && !minimized ? MF_ENABLED : MF_GRAYED);
    EnableMenuItem(w->sysMenu, SC_MAXIMIZE, (w->style & WS_MAXIMIZEBOX) != 0 && !maximized ? MF_ENABLED : MF_GRAYED);
    return w->sysMenu;
}

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS*)
{
    if (FindMenu(menu) == nullptr || Check(owner) == nullptr)
        return FALSE;
    // Only TPM_RECURSE lets a pop-up open while another tracking runs; the previous tracker comes
    // back when it ends.
    if (g_tracker != nullptr && (flags & TPM_RECURSE) == 0)
        return FALSE;
    TTracker t;
    t.owner = owner;
    t.popupMode = true;
    // TPM_NONOTIFY turns off every message to the owner, including WM_COMMAND, which is only
    // posted when notifications are on.
    t.notify = (flags & TPM_NONOTIFY) == 0;
    const UINT chosen = Track(t, menu, [&] {
        if (!OpenPopup(t, menu, 0, POINT{x, y}, nullptr, false, flags, false))
            return false;
        t.capture = t.levels.front().window;
        return true;
    });
    // With TPM_RETURNCMD the chosen id is returned (0 for none) and nothing is posted.
    if ((flags & TPM_RETURNCMD) != 0)
        return static_cast<BOOL>(chosen);
    if (t.hasChoice && IsWindow(owner))
        PostMessageA(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return TRUE;
}

// The reserved argument and the rectangle are ignored.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

// Runs the loop with no menu levels. Keys do nothing then, and a press anywhere ends it and is
// replayed to where it fell; WM_CANCELMODE, EndMenu or lost capture end it as well.
BOOL RunMenuLoop(HWND owner)
{
    if (Check(owner) == nullptr || g_tracker != nullptr)
        return FALSE;
    TTracker t;
    t.owner = owner;
    t.capture = owner;
    Track(t, nullptr, [] { return true; });
    return TRUE;
}

BOOL EndMenu()
{
    // Nothing to end when no menu is tracking.
    if (g_tracker == nullptr)
        return FALSE;
    g_tracker->done = true;
    // The posted WM_NULL goes to the thread's queue so GetMessageA returns and the loop sees
    // `done`.
    PostMessageA(nullptr, WM_NULL, 0, 0);  // wakes the loop
    return TRUE;
}
