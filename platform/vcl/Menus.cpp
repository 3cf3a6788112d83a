// The framework's menus over the window system's menu handles.
//
// Contents
//   1. Shortcuts
//   2. Command ids and the pop-up list window
//   3. TMenuItem
//   4. Owner drawing
//   5. TMenu, TMainMenu, TPopupMenu
//   6. TMenuActionLink
//   7. Menus in forms and controls
#include "platform/vcl/Menus.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/classes/ClassRegistry.h"
#include "platform/gdi/DeviceText.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/ImageList.h"
#include "platform/win/User.h"

// ===== 1. Shortcuts ========================================================

namespace {

// Pairs a virtual-key code with the name shown for it in shortcut text.
struct TKeyName {
    WORD key;
    const char* name;
};

// Keys whose names are not the character they type.
constexpr TKeyName kKeyNames[] = {
    {VK_BACK, "BkSp"},      {VK_TAB, "Tab"},     {VK_ESCAPE, "Esc"},     {VK_RETURN, "Enter"},    {VK_SPACE, "Space"},
    {VK_PRIOR, "PgUp"},     {VK_NEXT, "PgDn"},   {VK_END, "End"},        {VK_HOME, "Home"},       {VK_LEFT, "Left"},
    {VK_UP, "Up"},          {VK_RIGHT, "Right"}, {VK_DOWN, "Down"},      {VK_INSERT, "Ins"},      {VK_DELETE, "Del"},
    {VK_MULTIPLY, "Num *"}, {VK_ADD, "Num +"},   {VK_SUBTRACT, "Num -"}, {VK_DECIMAL, "Num Del"}, {VK_DIVIDE, "Num /"},
    {VK_OEM_1, ";"},        {VK_OEM_PLUS, "="},  {VK_OEM_COMMA, ","},    {VK_OEM_MINUS, "-"},     {VK_OEM_PERIOD, "."},
    {VK_OEM_2, "/"},        {VK_OEM_3, "`"},     {VK_OEM_4, "["},        {VK_OEM_5, "\\"},        {VK_OEM_6, "]"},
    {VK_OEM_7, "'"},
};

// Digits and letters stand for themselves, VK_F1 + 4 gives "F5", VK_NUMPAD0 + 3 gives "Num 3", and
// the other keys come from the table; a key without a name gives an empty string, which callers
// take to mean no shortcut text.
AnsiString KeyName(WORD key)
{
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return AnsiString(1, static_cast<char>(key));
    if (key >= VK_F1 && key <= VK_F24)
        return "F" + std::to_string(key - VK_F1 + 1);
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9)
        return "Num " + std::to_string(key - VK_NUMPAD0);
    for (const TKeyName& k : kKeyNames)
        if (k.key == key)
            return k.name;
    return "";
}

// Case-insensitive test whether prefix appears in text at offset at; the caller keeps at within
// the text, so the subtraction does not wrap.
bool StartsWithText(const AnsiString& text, std::size_t at, const char* prefix)
{
    const std::size_t n = std::char_traits<char>::length(prefix);
    return text.size() - at >= n && SameText(text.substr(at, n), prefix);
}

}  // namespace

// Only keys that fit in the low byte can be shortcuts; the others give 0, which means no shortcut.
// The modifiers are kept as the sc bits above the key byte.
TShortCut ShortCut(WORD key, TShiftState shift)
{
    if ((key & 0xFF00) != 0)
        return 0;
    TShortCut result = key;
    if (shift.Contains(ssShift))
        result |= scShift;
    if (shift.Contains(ssCtrl))
        result |= scCtrl;
    if (shift.Contains(ssAlt))
        result |= scAlt;
    return result;
}

void ShortCutToKey(TShortCut shortCut, WORD& key, TShiftState& shift)
{
    // The low byte is the key and the sc bits are turned back into the shift set; other state
    // flags are not restored.
    key = shortCut & 0x00FF;
    shift = TShiftState();
    if ((shortCut & scShift) != 0)
        shift.Include(ssShift);
    if ((shortCut & scCtrl) != 0)
        shift.Include(ssCtrl);
    if ((shortCut & scAlt) != 0)
        shift.Include(ssAlt);
}

// Ctrl with 'S' gives "Ctrl+S"; modifiers come in the order Shift, Ctrl, Alt. A key without a name
// gives an empty string even when modifiers are set.
AnsiString ShortCutToText(TShortCut shortCut)
{
    const AnsiString name = KeyName(shortCut & 0x00FF);
    if (name.empty())
        return "";
    AnsiString text;
    if ((shortCut & scShift) != 0)
        text += "Shift+";
    if ((shortCut & scCtrl) != 0)
        text += "Ctrl+";
    if ((shortCut & scAlt) != 0)
        text += "Alt+";
    return text + name;
}

// Modifiers may come in any order and case: each pass tries all three prefixes and the loop
// repeats until a pass finds none, so "alt+Ctrl+Del" sets both bits and leaves "Del". The key is
// then looked up by name, case-insensitively, over 0x08 to 0xFF, so "ctrl+s" matches 'S'. Unknown
// or missing key names give 0.
TShortCut TextToShortCut(const AnsiString& text)
{
    TShortCut modifiers = 0;
    std::size_t at = 0;
    for (bool found = true; found;) {
        found = false;
        for (auto [prefix, bit] :
             {std::pair{"Shift+", scShift}, std::pair{"Ctrl+", scCtrl}, std::pair{"Alt+", scAlt}}) {
            if (StartsWithText(text, at, prefix)) {
                modifiers |= bit;
                at += std::char_traits<char>::length(prefix);
                found = true;
            }
        }
    }
    const AnsiString rest = text.substr(at);
    if (rest.empty())
        return 0;
    for (WORD key = 0x08; key <= 0xFF; ++key) {
        const AnsiString name = KeyName(key);
        if (!name.empty() && SameText(name, rest))
            return static_cast<TShortCut>(key | modifiers);
    }
    return 0;
}

// ===== 2. Command ids and the pop-up list window ===========================

namespace {

// Ids below SC_SIZE (0xF000), which the system menu's commands use.
constexpr WORD kLastCommand = 0xEFFF;

// One table for all menus, from command id to item, so a WM_COMMAND id identifies a single item
// across every menu in the program.
std::unordered_map<WORD, TMenuItem*>& Commands()
{
    static std::unordered_map<WORD, TMenuItem*> commands;
    return commands;
}

// Ids are handed out round-robin from after the last one given, wrapping from kLastCommand to 1 so
// 0 is never used; an id still held by another item is skipped. After kLastCommand tries every id
// is taken and the error is raised.
WORD NewCommand(TMenuItem* item)
{
    static WORD last = 0;
    auto& commands = Commands();
    for (WORD n = 0; n < kLastCommand; ++n) {
        last = last >= kLastCommand ? 1 : static_cast<WORD>(last + 1);
        if (commands.emplace(last, item).second)
            return last;
    }
    throw EMenuError("Too many menu items");
}

// The pop-up menus tracking now, innermost last: the list window passes
// their messages on.
std::vector<TPopupMenu*>& Tracking()
{
    static std::vector<TPopupMenu*> tracking;
    return tracking;
}

constexpr const char* kPopupListClass = "MgPopupList";

LRESULT PopupListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The innermost tracking menu gets the first chance; messages no menu handles get the default
    // window procedure.
    for (auto it = Tracking().rbegin(); it != Tracking().rend(); ++it) {
        LRESULT result = 0;
        if ((*it)->HandleMenuMessage(message, wParam, lParam, result))
            return result;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The hidden window that owns tracked pop-up menus, made again whenever the
// window system was restarted.
HWND PopupListWindow()
{
    static HWND window = nullptr;
    // A window system started again (tests) may give the number to another
    // window: the window must still be of the class.
    char name[32] = "";
    // The class is registered only once per window system, checked through GetClassInfoA; only the
    // window is made again.
    if (window != nullptr && IsWindow(window) && GetClassNameA(window, name, sizeof name) > 0 &&
        std::strcmp(name, kPopupListClass) == 0)
        return window;
    WNDCLASSA wc;
    if (!GetClassInfoA(0, kPopupListClass, &wc)) {
        wc = WNDCLASSA{};
        wc.lpfnWndProc = &PopupListProc;
        wc.lpszClassName = kPopupListClass;
        RegisterClassA(&wc);
    }
    window = CreateWindowExA(WS_EX_TOOLWINDOW, kPopupListClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, 0, nullptr);
    return window;
}

// The upper-cased hot key of a caption, 0 when none.
char HotkeyOf(const AnsiString& text)
{
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return AnsiUpperCase(text.substr(i + 1, 1))[0];
    }
    return 0;
}

// Digits, ASCII letters and bytes 0xC0 and above may carry an automatic hot key.
bool IsHotkeyCandidate(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 0xC0;
}

}  // namespace

// ===== 3. TMenuItem ========================================================

const TTypeInfo& EnumTypeInfo(TMenuBreak)
{
    // The names follow the enum's order, so the streamed name and the value match by position.
    static const TTypeInfo info = MakeEnumTypeInfo("TMenuBreak", {"mbNone", "mbBreak", "mbBarBreak"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TMenuAutoFlag)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TMenuAutoFlag", {"maAutomatic", "maManual", "maParent"});
    return info;
}

// Each item takes its command id when it is made, so the id is known before it ever goes into a
// menu handle.
TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), command_(NewCommand(this)) {}

TMenuItem::~TMenuItem()
{
    // Sub-items go with their item, whoever owns them.
    while (!items_.empty()) {
        // The child's parent link is cleared before it is deleted, so its destructor does not call
        // Remove on this item while the list is being emptied.
        TMenuItem* last = items_.back();
        items_.pop_back();
        last->parent_ = nullptr;
        delete last;
    }
    if (parent_ != nullptr)
        parent_->Remove(this);
    actionLink_.reset();
    if (handle_ != nullptr && IsMenu(handle_))
        DestroyMenu(handle_);
    // The id is given back last, after the handle is gone and no menu can send it any more.
    ReleaseCommand();
}

void TMenuItem::ReleaseCommand()
{
    auto& commands = Commands();
    auto it = commands.find(command_);
    // Erases only when the id still maps to this item, leaving an entry of another item alone.
    if (it != commands.end() && it->second == this)
        commands.erase(it);
}

void TMenuItem::Publish(TPublisher<TMenuItem>& p)
{
    p.Property("Action", &TMenuItem::Action, &TMenuItem::SetAction);
    p.Property("AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck).Default(false);
    p.Property("AutoHotkeys", &TMenuItem::AutoHotkeys, &TMenuItem::SetAutoHotkeys).Default(maParent);
    p.Property("Bitmap", &TMenuItem::Bitmap, &TMenuItem::SetBitmap).Stored(&TMenuItem::HasBitmap);
    p.Property("Break", &TMenuItem::Break, &TMenuItem::SetBreak).Default(mbNone);
    p.Property("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption);
    p.Property("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked).Default(false);
    p.Property("Default", &TMenuItem::Default, &TMenuItem::SetDefault).Default(false);
    p.Property("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled).Default(true);
    p.Property("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex).Default(0);
    p.Property("HelpContext", &TMenuItem::HelpContext, &TMenuItem::SetHelpContext).Default(0);
    p.Property("Hint", &TMenuItem::Hint, &TMenuItem::SetHint);
    p.Property("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex).Default(-1);
    p.Property("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem).Default(false);
    p.Property("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut).Default(0);
    p.Property("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible).Default(true);
    p.Property("OnAdvancedDrawItem", &TMenuItem::OnAdvancedDrawItem, &TMenuItem::SetOnAdvancedDrawItem);
    p.Property("OnClick", &TMenuItem::OnClick, &TMenuItem::SetOnClick);
    p.Property("OnDrawItem", &TMenuItem::OnDrawItem, &TMenuItem::SetOnDrawItem);
    p.Property("OnMeasureItem", &TMenuItem::OnMeasureItem, &TMenuItem::SetOnMeasureItem);
}

TMenuItem* TMenuItem::Items(int index) const
{
    // The valid range is 0 to Count() - 1; anything else raises EMenuError.
    if (index < 0 || index >= Count())
        throw EMenuError("Index out of bounds");
    return items_[static_cast<std::size_t>(index)];
}

void TMenuItem::Add(TMenuItem* item)
{
    Insert(Count(), item);
}

void TMenuItem::Insert(int index, TMenuItem* item)
{
    if (item == nullptr)
        return;
    // An item belongs to one parent at a time; it must be removed from its old one first. A null
    // item is ignored.
    if (item->parent_ != nullptr)
        throw EMenuError("Menu inserted twice");
    if (index < 0 || index > Count())
        throw EMenuError("Index out of bounds");
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
    MenuChanged(true);
}

void TMenuItem::Remove(TMenuItem* item)
{
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end())
        throw EMenuError("Sub-menu is not in menu");
    // Removing does not delete the item; the caller or its owner still holds it.
    items_.erase(it);
    item->parent_ = nullptr;
    MenuChanged(true);
}

void TMenuItem::Delete(int index)
{
    Remove(Items(index));
}

void TMenuItem::Clear()
{
    // Each item is removed from the end and then deleted; each Remove rebuilds the menu if its
    // handle exists.
    while (!items_.empty()) {
        TMenuItem* item = items_.back();
        Remove(item);
        delete item;
    }
}

int TMenuItem::IndexOf(const TMenuItem* item) const
{
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

TMenuItem* TMenuItem::Find(const AnsiString& caption) const
{
    // Captions are compared without hot key markers and case-insensitively, so "&File" matches
    // "file"; the first match wins.
    const AnsiString wanted = StripHotkey(caption);
    for (TMenuItem* item : items_)
        if (SameText(StripHotkey(item->caption_), wanted))
            return item;
    return nullptr;
}

int TMenuItem::MenuIndex() const
{
    return parent_ != nullptr ? parent_->IndexOf(this) : -1;
}

void TMenuItem::SetMenuIndex(int value)
{
    if (parent_ == nullptr)
        return;
    TMenuItem* parent = parent_;
    // The index is clamped to the parent's items; taking the item out and putting it back in
    // shifts the others.
    const int target = std::clamp(value, 0, parent->Count() - 1);
    if (target == MenuIndex())
        return;
    parent->Remove(this);
    parent->Insert(target, this);
}

TMenu* TMenuItem::GetParentMenu() const
{
    // Only the root item has menu_ set, so the walk goes to the top; an item in a tree not
    // attached to a menu gives null.
    const TMenuItem* item = this;
    while (item->parent_ != nullptr)
        item = item->parent_;
    return item->menu_;
}

void TMenuItem::SetCaption(const AnsiString& value)
{
    if (value == caption_)
        return;
    caption_ = value;
    MenuChanged(true);
}

void TMenuItem::SetChecked(bool value)
{
    if (value == checked_)
        return;
    checked_ = value;
    // Checking a radio item unchecks the others of its group; unchecking touches no sibling.
    if (value && radioItem_)
        TurnSiblingsOff();
    MenuChanged(true);
}

// Only direct siblings with the same group index are unchecked, together with their linked
// actions. Their flags are set directly; the caller's MenuChanged rebuilds the whole tree from the
// root, siblings included.
void TMenuItem::TurnSiblingsOff()
{
    if (parent_ == nullptr)
        return;
    for (TMenuItem* sibling : parent_->items_) {
        if (sibling != this && sibling->radioItem_ && sibling->groupIndex_ == groupIndex_ && sibling->checked_) {
            sibling->checked_ = false;
            if (sibling->actionLink_ != nullptr)
                if (auto* action = dynamic_cast<TCustomAction*>(sibling->actionLink_->Action()))
                    action->SetChecked(false);
        }
    }
}

void TMenuItem::SetEnabled(bool value)
{
    if (value == enabled_)
        return;
    enabled_ = value;
    MenuChanged(true);
}

void TMenuItem::SetVisible(bool value)
{
    if (value == visible_)
        return;
    visible_ = value;
    MenuChanged(true);
}

void TMenuItem::SetDefault(bool value)
{
    if (value == default_)
        return;
    // At most one item among the siblings is the default.
    if (value && parent_ != nullptr)
        for (TMenuItem* sibling : parent_->items_)
            sibling->default_ = false;
    default_ = value;
    MenuChanged(true);
}

void TMenuItem::SetRadioItem(bool value)
{
    if (value == radioItem_)
        return;
    radioItem_ = value;
    if (checked_ && radioItem_)
        TurnSiblingsOff();
    MenuChanged(true);
}

void TMenuItem::SetGroupIndex(int value)
{
    // The group index is kept within 0 to 255. The change does not rebuild the handle
    // (MenuChanged(false)), but OnChange still fires.
    value = std::clamp(value, 0, 255);
    if (value == groupIndex_)
        return;
    groupIndex_ = value;
    if (checked_ && radioItem_)
        TurnSiblingsOff();
    MenuChanged(false);
}

void TMenuItem::SetShortCut(TShortCut value)
{
    if (value == shortCut_)
        return;
    shortCut_ = value;
    MenuChanged(true);
}

void TMenuItem::SetImageIndex(int value)
{
    if (value == imageIndex_)
        return;
    imageIndex_ = value;
    MenuChanged(true);
}

TBitmap* TMenuItem::Bitmap()
{
    // The bitmap is made when first asked for and tells the item of every change, so drawing on it
    // rebuilds the menu.
    if (!bitmap_) {
        bitmap_ = std::make_unique<TBitmap>();
        bitmap_->OnChange = MakeEvent<&TMenuItem::BitmapChanged>(this);
    }
    return bitmap_.get();
}

void TMenuItem::SetBitmap(TBitmap* value)
{
    // Null drops the bitmap; any other value is copied into the item's own bitmap, which the
    // caller's object does not replace.
    if (value == nullptr) {
        bitmap_.reset();
        MenuChanged(true);
        return;
    }
    Bitmap()->Assign(value);
}

bool TMenuItem::HasBitmap() const
{
    // An empty bitmap counts as none, so merely reading the Bitmap property does not make the item
    // owner-drawn or get it stored.
    return bitmap_ != nullptr && !bitmap_->Empty();
}

void TMenuItem::BitmapChanged(TObject*)
{
    MenuChanged(true);
}

void TMenuItem::SetHint(const AnsiString& value)
{
    // The hint is not part of the menu handle, so no rebuild is needed.
    hint_ = value;
}

void TMenuItem::SetBreak(TMenuBreak value)
{
    if (value == break_)
        return;
    break_ = value;
    MenuChanged(true);
}

void TMenuItem::SetAutoHotkeys(TMenuItemAutoFlag value)
{
    if (value == autoHotkeys_)
        return;
    autoHotkeys_ = value;
    MenuChanged(true);
}

TBasicAction* TMenuItem::Action() const
{
    return actionLink_ != nullptr ? actionLink_->Action() : nullptr;
}

void TMenuItem::SetAction(TBasicAction* value)
{
    // Null unlinks the action and stops its free notification; the item keeps the values the
    // action gave it.
    if (value == nullptr) {
        if (actionLink_ != nullptr && actionLink_->Action() != nullptr)
            actionLink_->Action()->RemoveFreeNotification(this);
        actionLink_.reset();
        return;
    }
    // One link per item, made once; a previously linked action stops notifying this item before
    // the new one is set.
    if (actionLink_ == nullptr) {
        actionLink_ = std::make_unique<TMenuActionLink>(this);
        actionLink_->OnChange = MakeEvent<&TMenuItem::DoActionChange>(this);
    } else if (actionLink_->Action() != nullptr) {
        actionLink_->Action()->RemoveFreeNotification(this);
    }
    actionLink_->SetAction(value);
    value->FreeNotification(this);
    // While the form is loading only properties still at their defaults are taken from the action,
    // so values from the form file win.
    ActionChange(value, HasState(csLoading));
}

void TMenuItem::DoActionChange(TObject* sender)
{
    // Changes from any other sender than the current action are ignored.
    if (sender == Action())
        ActionChange(sender, false);
}

void TMenuItem::ActionChange(TObject* sender, bool checkDefaults)
{
    auto* action = dynamic_cast<TCustomAction*>(sender);
    if (action == nullptr)
        return;
    // With checkDefaults false every property is copied from the action; with it true each one is
    // copied only while the item still has its default (empty caption, unchecked, enabled, help
    // context 0, no hint, image -1, shortcut 0, visible, no auto check, no OnClick).
    if (!checkDefaults || caption_.empty())
        SetCaption(action->Caption());
    if (!checkDefaults || !checked_)
        SetChecked(action->Checked());
    if (!checkDefaults || enabled_)
        SetEnabled(action->Enabled());
    if (!checkDefaults || helpContext_ == 0)
        SetHelpContext(action->HelpContext());
    if (!checkDefaults || hint_.empty())
        SetHint(action->Hint());
    if (!checkDefaults || imageIndex_ == -1)
        SetImageIndex(action->ImageIndex());
    if (!checkDefaults || shortCut_ == 0)
        SetShortCut(action->ShortCut());
    if (!checkDefaults || visible_)
        SetVisible(action->Visible());
    if (!checkDefaults || !autoCheck_)
        SetAutoCheck(action->AutoCheck());
    // OnClick is assigned directly, not through a setter, so it causes no rebuild.
    if (!checkDefaults || !onClick_.Assigned())
        onClick_ = action->OnExecute();
}

void TMenuItem::SetOnDrawItem(const TMenuDrawItemEvent& handler)
{
    // Each draw or measure handler rebuilds the handle, so the item is appended to the menu again.
    onDrawItem_ = handler;
    MenuChanged(true);
}

void TMenuItem::SetOnAdvancedDrawItem(const TAdvancedMenuDrawItemEvent& handler)
{
    onAdvancedDrawItem_ = handler;
    MenuChanged(true);
}

void TMenuItem::SetOnMeasureItem(const TMenuMeasureItemEvent& handler)
{
    onMeasureItem_ = handler;
    MenuChanged(true);
}

void TMenuItem::Click()
{
    if (!enabled_)
        return;
    // An auto-checking action flips itself (and the item through the link).
    auto* custom = dynamic_cast<TCustomAction*>(Action());
    // The item flips itself only when no linked auto-checking action will do it through the link.
    if (autoCheck_ && !(custom != nullptr && custom->AutoCheck()))
        SetChecked(!checked_);
    TBasicAction* action = Action();
    // A handler of the item's own that differs from the action's wins; otherwise the action runs
    // through the link (not while designing); without an action the item's handler runs, if any.
    if (onClick_.Assigned() && action != nullptr && !(onClick_ == action->OnExecute()))
        onClick_(this);
    else if (actionLink_ != nullptr && action != nullptr && !HasState(csDesigning))
        actionLink_->Execute(this);
    else if (onClick_.Assigned())
        onClick_(this);
}

void TMenuItem::InitiateAction()
{
    // Lets the action refresh the item's state, as the menus do just before they are shown.
    if (actionLink_ != nullptr)
        actionLink_->Update();
}

HMENU TMenuItem::Handle()
{
    if (handle_ == nullptr || !IsMenu(handle_)) {
        // The handle is made on first use and again if it was destroyed; only the root of a bar
        // menu gets a bar, every other item a pop-up. Filling it in rebuilds the sub-menu handles
        // as needed.
        handle_ = menu_ != nullptr && menu_->IsBar() ? CreateMenu() : CreatePopupMenu();
        RebuildHandle();
    }
    return handle_;
}

bool TMenuItem::AutomaticHotkeys() const
{
    // The first item upward with its own setting decides; a root left on maParent defers to its
    // menu, and a tree without a menu has no automatic hot keys.
    for (const TMenuItem* item = this; item != nullptr; item = item->parent_) {
        if (item->autoHotkeys_ != maParent)
            return item->autoHotkeys_ == maAutomatic;
        if (item->parent_ == nullptr && item->menu_ != nullptr)
            return item->menu_->AutoHotkeys() == maAutomatic;
    }
    return false;
}

// Items without a hot key get one that is not taken among their siblings. With "Open" and
// "Options": "Open" gets "&Open"; "Options" finds 'O' taken at its only word start, so the second
// pass gives "O&ptions". The caption is changed directly, without a rebuild, since this runs
// during one.
void TMenuItem::RethinkHotkeys()
{
    if (!AutomaticHotkeys() || HasState(csDesigning))
        return;
    // Hot keys already written in captions are reserved first, so automatic ones never clash with
    // them.
    std::vector<char> taken;
    for (const TMenuItem* item : items_)
        if (char h = HotkeyOf(item->caption_); h != 0)
            taken.push_back(h);
    auto isFree = [&](char c) {
        const char upper = AnsiUpperCase(AnsiString(1, c))[0];
        return std::find(taken.begin(), taken.end(), upper) == taken.end();
    };
    for (TMenuItem* item : items_) {
        const AnsiString& caption = item->caption_;
        if (item->IsLine() || caption.empty() || HotkeyOf(caption) != 0)
            continue;
        // The label only: a tab starts the shown shortcut.
        const std::size_t end = std::min(caption.find('\t'), caption.size());
        std::size_t chosen = AnsiString::npos;
        // First letters of words first, then any letter or digit.
        for (std::size_t i = 0; i < end && chosen == AnsiString::npos; ++i)
            if ((i == 0 || caption[i - 1] == ' ') && IsHotkeyCandidate(caption[i]) && isFree(caption[i]))
                chosen = i;
        for (std::size_t i = 0; i < end && chosen == AnsiString::npos; ++i)
            if (IsHotkeyCandidate(caption[i]) && isFree(caption[i]) && caption[i] != '&')
                chosen = i;
        if (chosen == AnsiString::npos)
            continue;
        // Reserved in upper case, the form HotkeyOf gives, so later items compare
        // case-insensitively.
        taken.push_back(AnsiUpperCase(caption.substr(chosen, 1))[0]);
        item->caption_.insert(chosen, 1, '&');
    }
}

TCustomImageList* TMenuItem::Images() const
{
    TMenu* menu = GetParentMenu();
    // The image list belongs to the menu; a detached item has none.
    return menu != nullptr ? menu->Images() : nullptr;
}

bool TMenuItem::IsOwnerDraw() const
{
    TMenu* menu = GetParentMenu();
    if (menu == nullptr)
        return false;
    // Owner drawing is needed for the menu's own setting, for an image from the list or for a
    // non-empty bitmap; a detached item is never owner-drawn.
    return menu->OwnerDraw() || (Images() != nullptr && imageIndex_ >= 0) || HasBitmap();
}

void TMenuItem::AppendTo(HMENU menu, bool bar)
{
    MENUITEMINFOA info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING | MIIM_SUBMENU | MIIM_DATA;
    // Separators are never owner-drawn here; an owner-drawn item is found again through its
    // command id when it is measured and drawn.
    UINT type = IsLine() ? MFT_SEPARATOR : (IsOwnerDraw() ? MFT_OWNERDRAW : MFT_STRING);
    if (radioItem_)
        type |= MFT_RADIOCHECK;
    if (break_ == mbBreak)
        type |= MFT_MENUBREAK;
    else if (break_ == mbBarBreak)
        type |= MFT_MENUBARBREAK;
    info.fType = type;
    info.fState = (checked_ ? MFS_CHECKED : 0) | (enabled_ ? 0 : MFS_GRAYED) | (default_ ? MFS_DEFAULT : 0);
    info.wID = command_;
    AnsiString text = caption_;
    // Menu bars show no shortcut text; inside pop-ups it follows a tab so the system aligns it on
    // the right.
    if (!bar && shortCut_ != 0)
        text += "\t" + ShortCutToText(shortCut_);
    // The string is copied into the menu by the insert call, so the local text may go at the end
    // of the method.
    info.dwTypeData = text.data();
    // Asking for the sub-menu's handle makes and fills it when it does not exist yet.
    info.hSubMenu = !items_.empty() ? Handle() : nullptr;
    info.dwItemData = reinterpret_cast<ULONG_PTR>(this);
    // Each item is appended at the end, so the handle's order follows items_ with the hidden items
    // left out.
    InsertMenuItemA(menu, static_cast<UINT>(GetMenuItemCount(menu)), TRUE, &info);
}

void TMenuItem::RebuildHandle()
{
    if (handle_ == nullptr || !IsMenu(handle_))
        return;
    // Hot keys come first so the captions appended below already carry them.
    RethinkHotkeys();
    // Removing keeps the sub-menu handles: a menu that is showing stays valid.
    while (GetMenuItemCount(handle_) > 0)
        RemoveMenu(handle_, 0, MF_BYPOSITION);
    const bool bar = menu_ != nullptr && menu_->IsBar();
    // Hidden items are left out, so positions in the handle count shown items only; WM_MENUCHAR
    // relies on that.
    for (TMenuItem* item : items_)
        if (item->visible_)
            item->AppendTo(handle_, bar);
}

void TMenuItem::RebuildTree()
{
    // Children first, so every sub-menu handle is current before its parent re-appends it.
    for (TMenuItem* item : items_)
        item->RebuildTree();
    RebuildHandle();
}

void TMenuItem::MenuChanged(bool rebuild)
{
    // Changes during loading or destruction are skipped; TMenu::Loaded rebuilds once afterwards.
    if (HasState(csLoading) || HasState(csDestroying))
        return;
    const TMenuItem* root = this;
    while (root->parent_ != nullptr)
        root = root->parent_;
    // Only a tree attached to a menu reports; changes to a detached item go nowhere.
    if (root->menu_ != nullptr)
        root->menu_->MenuChanged(this, this, rebuild);
}

void TMenuItem::Loaded()
{
    inherited::Loaded();
    // After streaming, the action's values fill in what the form file left at its defaults.
    if (actionLink_ != nullptr && Action() != nullptr)
        ActionChange(Action(), true);
}

void TMenuItem::GetChildren(const TGetChildProc& proc, TComponent* root)
{
    // Only items owned by the root being streamed are handed out, so items made by other
    // components are not written with this form.
    for (TMenuItem* item : items_)
        if (item->Owner() == root)
            proc(item);
}

TComponent* TMenuItem::GetParentComponent()
{
    // Top-level items report the menu as their parent component, deeper items their parent item.
    if (parent_ != nullptr && parent_->menu_ != nullptr)
        return parent_->menu_;
    return parent_;
}

void TMenuItem::SetParentComponent(TComponent* parent)
{
    // The item leaves its old parent first, as Insert refuses an item that still has one.
    if (parent_ != nullptr)
        parent_->Remove(this);
    if (auto* menu = dynamic_cast<TMenu*>(parent))
        menu->Items()->Add(this);
    else if (auto* item = dynamic_cast<TMenuItem*>(parent))
        item->Add(this);
}

void TMenuItem::Notification(TComponent* component, TOperation operation)
{
    inherited::Notification(component, operation);
    // The link is dropped when its action is freed, so Action() never returns a freed object.
    if (operation == opRemove && actionLink_ != nullptr && component == actionLink_->Action())
        actionLink_.reset();
}

// ===== 4. Owner drawing ====================================================

void TMenuItem::MeasureItem(TCanvas* canvas, int& width, int& height)
{
    // An image from the list wins over the bitmap; with neither the image size is 0.
    TCustomImageList* images = Images();
    const int imageWidth = images != nullptr && imageIndex_ >= 0 ? images->Width() : HasBitmap() ? bitmap_->Width() : 0;
    const int imageHeight = images != nullptr && imageIndex_ >= 0 ? images->Height()
                            : HasBitmap()                         ? bitmap_->Height()
                                                                  : 0;
    // Only items directly on a menu bar count as top level: they get no image column and no
    // shortcut text.
    const bool topLevel = parent_ != nullptr && parent_->menu_ != nullptr && parent_->menu_->IsBar();
    if (IsLine()) {
        // Separators are 10 x 5 before the handler's say.
        width = 10;
        height = 5;
    } else {
        if (default_)
            canvas->Font()->SetStyle(TFontStyles(canvas->Font()->Style()).Include(fsBold));
        const SIZE text = canvas->TextExtent(StripHotkey(caption_));
        // A 40 x 13 caption inside a pop-up, without image or shortcut, gives 40 + 16 + 12 = 68
        // wide and at least 17 high; the system menu height minus one sets the lowest height.
        width = text.cx + (topLevel ? 12 : std::max(imageWidth, 16) + 12);
        if (!topLevel && shortCut_ != 0)
            width += 16 + canvas->TextWidth(ShortCutToText(shortCut_));
        height = std::max({text.cy + 4, imageHeight + 4, GetSystemMetrics(SM_CYMENU) - 1});
    }
    if (onMeasureItem_.Assigned())
        onMeasureItem_(this, canvas, width, height);
}

void TMenuItem::AdvancedDrawItem(TCanvas* canvas, const RECT& rect, TOwnerDrawState state, bool topLevel)
{
    // An advanced draw handler wins over the simple one, which gets only the selected state;
    // without either the item draws itself.
    if (onAdvancedDrawItem_.Assigned())
        onAdvancedDrawItem_(this, canvas, rect, state);
    else if (onDrawItem_.Assigned())
        onDrawItem_(this, canvas, rect, state.Contains(odSelected));
    else
        DrawDefault(canvas, rect, state, topLevel);
}

void TMenuItem::DrawDefault(TCanvas* canvas, const RECT& rect, TOwnerDrawState state, bool topLevel)
{
    const bool selected = state.Contains(odSelected);
    canvas->Brush()->SetColor(selected ? clHighlight : clMenu);
    canvas->FillRect(rect);
    if (IsLine()) {
        // A separator is a shadow line and a highlight line one pixel apart around the middle.
        const int mid = (rect.top + rect.bottom) / 2;
        canvas->Pen()->SetColor(clBtnShadow);
        canvas->MoveTo(rect.left, mid - 1);
        canvas->LineTo(rect.right, mid - 1);
        canvas->Pen()->SetColor(clBtnHighlight);
        canvas->MoveTo(rect.left, mid);
        canvas->LineTo(rect.right, mid);
        return;
    }
    RECT text = rect;
    if (!topLevel) {
        TCustomImageList* images = Images();
        // The image column is at least 16 pixels wide, the same as MeasureItem allows, so text
        // lines up whether or not an item has an image.
        int imageWidth = 16;
        if (images != nullptr && imageIndex_ >= 0) {
            images->Draw(canvas, rect.left + 2, (rect.top + rect.bottom - images->Height()) / 2, imageIndex_, enabled_);
            imageWidth = std::max(imageWidth, images->Width());
        } else if (HasBitmap()) {
            canvas->Draw(rect.left + 2, (rect.top + rect.bottom - bitmap_->Height()) / 2, bitmap_.get());
            imageWidth = std::max(imageWidth, bitmap_->Width());
        } else if (checked_) {
            // A tick (or a dot for a radio item) where the image would be.
            canvas->Pen()->SetColor(selected ? clHighlightText : clMenuText);
            const int cx = rect.left + 2 + imageWidth / 2;
            const int cy = (rect.top + rect.bottom) / 2;
            if (radioItem_) {
                canvas->Brush()->SetColor(selected ? clHighlightText : clMenuText);
                canvas->Ellipse(cx - 3, cy - 3, cx + 3, cy + 3);
            } else {
                // The tick is drawn three times one pixel lower each time to thicken it.
                for (int d = 0; d < 3; ++d)
                    canvas->Polyline({POINT{cx - 3, cy - 1 + d}, POINT{cx - 1, cy + 1 + d}, POINT{cx + 4, cy - 4 + d}});
            }
        }
        text.left += imageWidth + 8;
        text.right -= 8;
    }
    canvas->Brush()->SetStyle(bsClear);
    if (default_)
        canvas->Font()->SetStyle(TFontStyles(canvas->Font()->Style()).Include(fsBold));
    // Disabled items are grey even when selected.
    canvas->Font()->SetColor(!enabled_ ? clGrayText : selected ? clHighlightText : clMenuText);
    HDC dc = canvas->Handle();
    UINT format = DT_SINGLELINE | DT_VCENTER | (topLevel ? DT_CENTER : DT_LEFT);
    // The system asks to hide the underlines while the menu was opened without the keyboard.
    if (state.Contains(odNoAccel))
        format |= DT_HIDEPREFIX;
    // The caption goes through DrawTextA without DT_NOPREFIX, so "&" underlines the hot key; the
    // shortcut text below is drawn with DT_NOPREFIX so its characters stay as they are.
    DrawTextA(dc, caption_.c_str(), static_cast<int>(caption_.size()), &text, format);
    if (!topLevel && shortCut_ != 0) {
        const AnsiString shortcut = ShortCutToText(shortCut_);
        DrawTextA(dc, shortcut.c_str(), static_cast<int>(shortcut.size()), &text,
                  DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
    }
}

namespace {

TOwnerDrawState StateOf(UINT itemState)
{
    // Each system state bit maps to one framework flag; bits without a counterpart are dropped.
    TOwnerDrawState s;
    const std::pair<UINT, TOwnerDrawStateFlag> map[] = {
        {ODS_SELECTED, odSelected}, {ODS_GRAYED, odGrayed},     {ODS_DISABLED, odDisabled},
        {ODS_CHECKED, odChecked},   {ODS_FOCUS, odFocused},     {ODS_DEFAULT, odDefault},
        {ODS_HOTLIGHT, odHotLight}, {ODS_INACTIVE, odInactive}, {ODS_NOACCEL, odNoAccel},
    };
    for (auto [bit, flag] : map)
        if ((itemState & bit) != 0)
            s.Include(flag);
    return s;
}

// A canvas over a DC with the menu font, for measuring and drawing items.
class TMenuCanvas {
public:
    // Without a DC (measuring) it makes a memory DC of its own and deletes it at the end. The DC's
    // state is saved before the menu font is selected and restored afterwards, so a DC lent by the
    // system is returned as it was.
    explicit TMenuCanvas(HDC dc) : dc_(dc != nullptr ? dc : CreateCompatibleDC(nullptr)), own_(dc == nullptr)
    {
        saved_ = SaveDC(dc_);
        canvas_.SetHandle(dc_);
        LOGFONTA lf = NonClientFontDescription(TNonClientFont::Menu);
        canvas_.Font()->SetHandle(CreateFontIndirectA(&lf));
    }
    ~TMenuCanvas()
    {
        // The canvas lets go of the DC first, so restoring and deleting do not pull objects out
        // from under it.
        canvas_.SetHandle(nullptr);
        RestoreDC(dc_, saved_);
        if (own_)
            DeleteDC(dc_);
    }
    TMenuCanvas(const TMenuCanvas&) = delete;
    TMenuCanvas& operator=(const TMenuCanvas&) = delete;
    TCanvas* Get() { return &canvas_; }

private:
    HDC dc_;
    bool own_;
    int saved_ = 0;
    TCanvas canvas_;
};

}  // namespace

// ===== 5. TMenu, TMainMenu, TPopupMenu =====================================

TMenu::TMenu(TComponent* owner) : TComponent(owner)
{
    // The root item is owned by the menu as a component and is marked as the root through menu_,
    // which GetParentMenu, MenuChanged and Handle look for.
    items_ = new TMenuItem(this);
    items_->menu_ = this;
    imageChangeLink_ = std::make_unique<TChangeLink>();
    imageChangeLink_->OnChange = MakeEvent<&TMenu::ImageListChange>(this);
}

TMenu::~TMenu()
{
    // Stops listening to the image list, which may outlive the menu.
    SetImages(nullptr);
    // The root item is destroyed with the owned components; it takes the
    // items below it along.
}

void TMenu::Publish(TPublisher<TMenu>& p)
{
    p.Property("AutoHotkeys", &TMenu::AutoHotkeys, &TMenu::SetAutoHotkeys).Default(maAutomatic);
    p.Property("BiDiMode", &TMenu::BiDiMode, &TMenu::SetBiDiMode).Default(bdLeftToRight);
    p.Property("Images", &TMenu::Images, &TMenu::SetImages);
    p.Property("OwnerDraw", &TMenu::OwnerDraw, &TMenu::SetOwnerDraw).Default(false);
    p.Property("ParentBiDiMode", &TMenu::ParentBiDiMode, &TMenu::SetParentBiDiMode).Default(true);
    p.Property("OnChange", &TMenu::OnChange, &TMenu::SetOnChange);
}

HMENU TMenu::Handle()
{
    // The menu's handle is the root item's, made on first use.
    return items_->Handle();
}

bool TMenu::HandleAllocated() const
{
    return items_->HandleAllocated();
}

void TMenu::SetWindowHandle(HWND hwnd)
{
    windowHandle_ = hwnd;
}

void TMenu::SetImages(TCustomImageList* images)
{
    if (images == images_)
        return;
    // The old list stops sending changes and free notices before the new one is hooked in; any
    // change rebuilds the menu.
    if (images_ != nullptr) {
        images_->UnRegisterChanges(imageChangeLink_.get());
        images_->RemoveFreeNotification(this);
    }
    images_ = images;
    if (images_ != nullptr) {
        images_->RegisterChanges(imageChangeLink_.get());
        images_->FreeNotification(this);
    }
    MenuChanged(this, nullptr, true);
}

void TMenu::ImageListChange(TObject*)
{
    MenuChanged(this, nullptr, true);
}

void TMenu::SetAutoHotkeys(TMenuAutoFlag value)
{
    if (value == autoHotkeys_)
        return;
    autoHotkeys_ = value;
    MenuChanged(this, nullptr, true);
}

void TMenu::SetOwnerDraw(bool value)
{
    if (value == ownerDraw_)
        return;
    ownerDraw_ = value;
    MenuChanged(this, nullptr, true);
}

void TMenu::SetBiDiMode(TBiDiMode value)
{
    if (value == biDiMode_)
        return;
    biDiMode_ = value;
    // An explicit mode stops following the parent's.
    parentBiDiMode_ = false;
    MenuChanged(this, nullptr, true);
}

namespace {

// Searches depth first, each item before its children. A handle matches only items with sub-items
// whose handle already exists, so the search makes no handle of its own; shortcut 0 never matches.
TMenuItem* FindIn(TMenuItem* item, UINT value, TFindItemKind kind)
{
    for (int i = 0; i < item->Count(); ++i) {
        TMenuItem* child = item->Items(i);
        const bool match = (kind == fkCommand && child->Command() == value) ||
                           (kind == fkHandle && child->HandleAllocated() && child->Count() > 0 &&
                            reinterpret_cast<UINT_PTR>(child->Handle()) == value) ||
                           (kind == fkShortCut && child->ShortCut() == value && value != 0);
        if (match)
            return child;
        if (TMenuItem* found = FindIn(child, value, kind))
            return found;
    }
    return nullptr;
}

}  // namespace

TMenuItem* TMenu::FindItem(UINT value, TFindItemKind kind) const
{
    // The root is checked here because FindIn looks only below the item it is given.
    if (kind == fkHandle && items_->HandleAllocated() && reinterpret_cast<UINT_PTR>(items_->handle_) == value)
        return items_;
    return FindIn(items_, value, kind);
}

bool TMenu::DispatchCommand(WORD command)
{
    TMenuItem* item = FindItem(command, fkCommand);
    if (item == nullptr)
        return false;
    // Only the first item with the id is clicked; false lets the message go on elsewhere.
    item->Click();
    return true;
}

bool TMenu::DispatchPopup(HMENU submenu)
{
    TMenuItem* item = nullptr;
    if (items_->HandleAllocated() && items_->handle_ == submenu)
        item = items_;
    else
        item = FindIn(items_, static_cast<UINT>(reinterpret_cast<UINT_PTR>(submenu)), fkHandle);
    if (item == nullptr)
        return false;
    // Opening a sub-menu clicks its item, which runs its OnClick; the root is never clicked. The
    // children are copied before their actions update, since handlers may change the list.
    if (item != items_)
        item->Click();
    for (TMenuItem* child : std::vector<TMenuItem*>(item->items_))
        child->InitiateAction();
    return true;
}

bool TMenu::IsShortCut(WORD charCode, LPARAM keyData)
{
    // The key and shift state become a shortcut, e.g. Ctrl with 'S' gives 'S' | scCtrl; keys with
    // a high byte or without a shortcut value are not shortcuts.
    const TShortCut wanted = ::ShortCut(static_cast<WORD>(charCode & 0xFF), KeyDataToShiftState(keyData));
    if ((charCode & 0xFF00) != 0 || wanted == 0)
        return false;
    TMenuItem* item = FindItem(wanted, fkShortCut);
    if (item == nullptr)
        return false;
    // The items on the way first, as though their menus opened.
    std::vector<TMenuItem*> path;
    // The parents below the root are collected outermost first.
    for (TMenuItem* p = item->Parent(); p != nullptr && p != items_; p = p->Parent())
        path.insert(path.begin(), p);
    // Each parent is updated and clicked as though its sub-menu opened; a disabled one stops the
    // shortcut, and so does a disabled item.
    for (TMenuItem* p : path) {
        p->InitiateAction();
        if (!p->Enabled())
            return false;
        p->Click();
    }
    item->InitiateAction();
    if (!item->Enabled())
        return false;
    item->Click();
    return true;
}

bool TMenu::HandleMenuMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // Each case returns false for messages that are not this menu's, so the caller can try
    // elsewhere.
    switch (message) {
    case WM_COMMAND:
        // Only menu commands: notification code 0 and no control handle; accelerator and control
        // notices are left alone.
        if (HIWORD(wParam) != 0 || lParam != 0)
            return false;
        if (!DispatchCommand(LOWORD(wParam)))
            return false;
        result = 0;
        return true;
    case WM_INITMENUPOPUP:
        if (!DispatchPopup(reinterpret_cast<HMENU>(wParam)))
            return false;
        result = 0;
        return true;
    case WM_MEASUREITEM: {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (mis == nullptr || mis->CtlType != ODT_MENU)
            return false;
        TMenuItem* item = FindItem(mis->itemID, fkCommand);
        if (item == nullptr)
            return false;
        TMenuCanvas canvas(nullptr);
        // The item starts from the size the system put in the struct; negative results are stored
        // as 0.
        int width = static_cast<int>(mis->itemWidth);
        int height = static_cast<int>(mis->itemHeight);
        item->MeasureItem(canvas.Get(), width, height);
        mis->itemWidth = static_cast<UINT>(std::max(width, 0));
        mis->itemHeight = static_cast<UINT>(std::max(height, 0));
        result = TRUE;
        return true;
    }
    case WM_MENUSELECT: {
        // The selected item's hint becomes the application's (none when
        // the menu closes or the item has no hint).
        const WORD flags = HIWORD(wParam);
        TMenuItem* item = nullptr;
        // Plain items come by command id; a sub-menu item comes by position in the menu in lParam.
        if (flags != 0xFFFF && (flags & MF_POPUP) == 0)
            item = FindItem(LOWORD(wParam), fkCommand);
        else if (flags != 0xFFFF && lParam != 0)
            // A sub-menu's item comes by position (hidden items are not
            // counted there): its sub-menu's handle names it.
            if (HMENU sub = GetSubMenu(reinterpret_cast<HMENU>(lParam), LOWORD(wParam)); sub != nullptr)
                item = FindItem(static_cast<UINT>(reinterpret_cast<UINT_PTR>(sub)), fkHandle);
        // An item of another menu is left alone; 0xFFFF means the menu closed, so the hint is
        // cleared.
        if (item == nullptr && flags != 0xFFFF)
            return false;
        if (Application != nullptr)
            Application->SetHint(item != nullptr ? GetLongHint(item->Hint()) : AnsiString());
        result = 0;
        return true;
    }
    case WM_MENUCHAR: {
        const auto menu = reinterpret_cast<HMENU>(lParam);
        TMenuItem* parent = items_->HandleAllocated() && items_->handle_ == menu
                                ? items_
                                : FindIn(items_, static_cast<UINT>(reinterpret_cast<UINT_PTR>(menu)), fkHandle);
        // Only single-byte characters typed into one of this menu's handles are handled.
        if (parent == nullptr || HIBYTE(LOWORD(wParam)) != 0)
            return false;
        const char typed = AnsiUpperCase(AnsiString(1, static_cast<char>(LOWORD(wParam))))[0];
        // Positions count the shown items only, as the handle holds them.
        std::vector<int> matches;
        int position = 0;
        for (TMenuItem* item : parent->items_) {
            if (!item->visible_)
                continue;
            if (!item->IsLine() && HotkeyOf(item->caption_) == typed)
                matches.push_back(position);
            ++position;
        }
        if (matches.empty())
            return false;
        // One match is run at once.
        if (matches.size() == 1) {
            result = MAKELRESULT(static_cast<WORD>(matches.front()), MNC_EXECUTE);
            return true;
        }
        // With several matches the next one after the highlighted item is selected: matches 0, 2,
        // 5 with 2 highlighted select 5, and with 5 highlighted wrap to 0.
        int highlighted = -1;
        for (int i = 0; i < position; ++i)
            if ((GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_HILITE) != 0)
                highlighted = i;
        const auto next = std::upper_bound(matches.begin(), matches.end(), highlighted);
        result = MAKELRESULT(static_cast<WORD>(next == matches.end() ? matches.front() : *next), MNC_SELECT);
        return true;
    }
    case WM_DRAWITEM: {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (dis == nullptr || dis->CtlType != ODT_MENU)
            return false;
        TMenuItem* item = FindItem(dis->itemID, fkCommand);
        if (item == nullptr)
            return false;
        TMenuCanvas canvas(dis->hDC);
        // Only items on the bar itself draw as top level, centred and without an image column.
        const bool topLevel = IsBar() && item->Parent() == items_;
        item->AdvancedDrawItem(canvas.Get(), dis->rcItem, StateOf(dis->itemState), topLevel);
        result = TRUE;
        return true;
    }
    default: return false;
    }
}

void TMenu::GetChildren(const TGetChildProc& proc, TComponent* root)
{
    // The root's items are the menu's children for streaming.
    items_->GetChildren(proc, root);
}

void TMenu::Notification(TComponent* component, TOperation operation)
{
    inherited::Notification(component, operation);
    // A freed image list is unhooked so the menu keeps no freed pointer.
    if (operation == opRemove && component == images_)
        SetImages(nullptr);
}

void TMenu::MenuChanged(TObject*, TMenuItem* source, bool rebuild)
{
    if (HasState(csLoading) || HasState(csDestroying))
        return;
    // The tree is rebuilt only when its handle exists; otherwise the first Handle() call builds
    // it. OnChange fires either way.
    if (rebuild && items_->HandleAllocated())
        items_->RebuildTree();
    if (onChange_.Assigned())
        onChange_(this, source, rebuild);
}

void TMenu::Loaded()
{
    inherited::Loaded();
    // Changes during loading were skipped, so the menu is rebuilt once here.
    MenuChanged(this, nullptr, true);
}

TMainMenu::TMainMenu(TComponent* owner) : TMenu(owner) {}

void TMainMenu::Publish(TPublisher<TMainMenu>& p)
{
    p.Property("AutoMerge", &TMainMenu::AutoMerge, &TMainMenu::SetAutoMerge).Default(false);
}

void TMainMenu::SetWindowHandle(HWND hwnd)
{
    HWND old = WindowHandle();
    // The old window's menu bar is cleared only if it still shows this menu.
    if (old != nullptr && old != hwnd && IsWindow(old) && GetMenu(old) == Items()->handle_)
        SetMenu(old, nullptr);
    inherited::SetWindowHandle(hwnd);
    // Setting the window creates the bar handle if it does not exist yet.
    if (hwnd != nullptr)
        SetMenu(hwnd, Handle());
}

void TMainMenu::MenuChanged(TObject* sender, TMenuItem* source, bool rebuild)
{
    inherited::MenuChanged(sender, source, rebuild);
    if (HasState(csLoading) || HasState(csDestroying))
        return;
    // The window redraws its bar after each change, even when the handle was not rebuilt.
    if (WindowHandle() != nullptr && IsWindow(WindowHandle()))
        DrawMenuBar(WindowHandle());
}

const TTypeInfo& EnumTypeInfo(TPopupAlignment)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TPopupAlignment", {"paLeft", "paRight", "paCenter"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TTrackButton)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TTrackButton", {"tbRightButton", "tbLeftButton"});
    return info;
}

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner) {}

TPopupMenu::~TPopupMenu()
{
    // A menu freed while it is tracking leaves the list, so the list window does not pass messages
    // to a freed menu.
    std::erase(Tracking(), this);
}

void TPopupMenu::Publish(TPublisher<TPopupMenu>& p)
{
    p.Property("Alignment", &TPopupMenu::Alignment, &TPopupMenu::SetAlignment).Default(paLeft);
    p.Property("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup).Default(true);
    p.Property("TrackButton", &TPopupMenu::TrackButton, &TPopupMenu::SetTrackButton).Default(tbRightButton);
    p.Property("OnPopup", &TPopupMenu::OnPopup, &TPopupMenu::SetOnPopup);
}

void TPopupMenu::DoPopup(TObject* sender)
{
    if (onPopup_.Assigned())
        onPopup_(sender);
}

void TPopupMenu::Popup(int x, int y)
{
    popupPoint_ = POINT{x, y};
    // OnPopup runs first, so items it adds or changes are in the handle that gets tracked.
    DoPopup(this);
    // The menu's handle may only now be wanted; make sure it is current.
    HMENU menu = Handle();
    Items()->RebuildTree();
    for (TMenuItem* item : std::vector<TMenuItem*>(Items()->items_))
        item->InitiateAction();
    HWND owner = PopupListWindow();
    // TPM_RETURNCMD makes the call return the chosen id instead of posting WM_COMMAND, so it is
    // handled below.
    UINT flags = TPM_RETURNCMD | (trackButton_ == tbRightButton ? TPM_RIGHTBUTTON : TPM_LEFTBUTTON);
    if (alignment_ == paRight)
        flags |= TPM_RIGHTALIGN;
    else if (alignment_ == paCenter)
        flags |= TPM_CENTERALIGN;
    // While tracking the menu is on the list, so the list window passes it the measure, draw, init
    // and select messages; it is taken off again even when tracking throws.
    Tracking().push_back(this);
    UINT command = 0;
    try {
        command = static_cast<UINT>(TrackPopupMenu(menu, flags, x, y, 0, owner, nullptr));
    } catch (...) {
        std::erase(Tracking(), this);
        throw;
    }
    std::erase(Tracking(), this);
    // 0 means the menu closed without a choice.
    if (command == 0)
        return;
    // Either the choice runs at once, or it is kept for TakeChosen with a free notification so a
    // freed item is not returned.
    if (clickChosen_) {
        DispatchCommand(static_cast<WORD>(command));
        return;
    }
    if (chosen_ != nullptr)
        chosen_->RemoveFreeNotification(this);
    chosen_ = FindItem(command, fkCommand);
    if (chosen_ != nullptr)
        chosen_->FreeNotification(this);
}

TMenuItem* TPopupMenu::TakeChosen()
{
    // Hands the kept choice over once; later calls give null until the next Popup.
    TMenuItem* item = chosen_;
    chosen_ = nullptr;
    if (item != nullptr)
        item->RemoveFreeNotification(this);
    return item;
}

void TPopupMenu::SetPopupComponent(TComponent* component)
{
    // The component gets a free notification so the pointer is cleared if it is freed.
    if (component == popupComponent_)
        return;
    if (popupComponent_ != nullptr)
        popupComponent_->RemoveFreeNotification(this);
    popupComponent_ = component;
    if (popupComponent_ != nullptr)
        popupComponent_->FreeNotification(this);
}

void TPopupMenu::Notification(TComponent* component, TOperation operation)
{
    inherited::Notification(component, operation);
    // Both pointers are cleared when their objects are freed.
    if (operation == opRemove && component == popupComponent_)
        popupComponent_ = nullptr;
    if (operation == opRemove && component == chosen_)
        chosen_ = nullptr;
}

// ===== 6. TMenuActionLink ==================================================

TMenuActionLink::TMenuActionLink(TMenuItem* client) : TActionLink(client) {}

TCustomAction* TMenuActionLink::Custom() const
{
    // Null when the linked action is not a TCustomAction.
    return dynamic_cast<TCustomAction*>(Action());
}

bool TMenuActionLink::IsCaptionLinked()
{
    // Hot keys aside: automatic hot keys may have put an "&" in either.
    return inherited::IsCaptionLinked() && SameText(StripHotkey(Item()->Caption()), StripHotkey(Custom()->Caption()));
}

bool TMenuActionLink::IsCheckedLinked()
{
    // Beyond the base test, the item's value must still equal the action's: an item changed by
    // hand stops following that property.
    return inherited::IsCheckedLinked() && Item()->Checked() == Custom()->Checked();
}

bool TMenuActionLink::IsEnabledLinked()
{
    return inherited::IsEnabledLinked() && Item()->Enabled() == Custom()->Enabled();
}

bool TMenuActionLink::IsHintLinked()
{
    return inherited::IsHintLinked() && Item()->Hint() == Custom()->Hint();
}

bool TMenuActionLink::IsImageIndexLinked()
{
    return inherited::IsImageIndexLinked() && Item()->ImageIndex() == Custom()->ImageIndex();
}

bool TMenuActionLink::IsShortCutLinked()
{
    return inherited::IsShortCutLinked() && Item()->ShortCut() == Custom()->ShortCut();
}

bool TMenuActionLink::IsVisibleLinked()
{
    return inherited::IsVisibleLinked() && Item()->Visible() == Custom()->Visible();
}

bool TMenuActionLink::IsOnExecuteLinked()
{
    return inherited::IsOnExecuteLinked() && Item()->OnClick() == Action()->OnExecute();
}

void TMenuActionLink::SetCaption(const AnsiString& value)
{
    // Each setter forwards the action's new value only while that property is linked.
    if (IsCaptionLinked())
        Item()->SetCaption(value);
}

void TMenuActionLink::SetChecked(bool value)
{
    if (IsCheckedLinked())
        Item()->SetChecked(value);
}

void TMenuActionLink::SetEnabled(bool value)
{
    if (IsEnabledLinked())
        Item()->SetEnabled(value);
}

void TMenuActionLink::SetHint(const AnsiString& value)
{
    if (IsHintLinked())
        Item()->SetHint(value);
}

void TMenuActionLink::SetImageIndex(int value)
{
    if (IsImageIndexLinked())
        Item()->SetImageIndex(value);
}

void TMenuActionLink::SetShortCut(TShortCut value)
{
    if (IsShortCutLinked())
        Item()->SetShortCut(value);
}

void TMenuActionLink::SetVisible(bool value)
{
    if (IsVisibleLinked())
        Item()->SetVisible(value);
}

void TMenuActionLink::SetOnExecute(const TNotifyEvent& value)
{
    // Keeps OnClick in step with the action's OnExecute while they are the same handler.
    if (IsOnExecuteLinked())
        Item()->SetOnClick(value);
}

// ===== 7. Menus in forms and controls ======================================

namespace {

// The form shows its main menu as its window's menu bar, or none.
void FormMenu(TCustomForm* form, TMainMenu* menu)
{
    // A form without a window yet gets nothing; the menu is set on a window only once the form has
    // one.
    if (!form->HandleAllocated())
        return;
    HWND hwnd = form->Handle();
    // Setting the menu's window puts it up as the bar; without a menu any bar left on the window
    // is taken off.
    if (menu != nullptr)
        menu->SetWindowHandle(hwnd);
    else if (GetMenu(hwnd) != nullptr)
        ::SetMenu(hwnd, nullptr);
}

// Menu shortcuts: the pop-up menus of the control and its parents, then the
// form's main menu.
bool ShortCutKey(TWinControl* control, TMessage& message)
{
    // The control's pop-up menu is tried first, then each parent's outward, then the form's main
    // menu; the first one that runs the shortcut ends the search.
    const auto key = static_cast<WORD>(message.WParam);
    for (TControl* c = control; c != nullptr; c = c->Parent())
        if (TPopupMenu* popup = c->PopupMenu(); popup != nullptr && popup->IsShortCut(key, message.LParam))
            return true;
    TCustomForm* form = GetParentForm(control);
    return form != nullptr && form->Menu() != nullptr && form->Menu()->IsShortCut(key, message.LParam);
}

// WM_CONTEXTMENU: the pop-up menu of the windowless control under the point
// or of the control itself; without one the message goes on to the parent.
bool ContextMenu(TWinControl* control, TMessage& message)
{
    // Only a message for this very window is handled; one raised for a child window is left to the
    // default handling.
    if (reinterpret_cast<HWND>(message.WParam) != control->Handle())
        return false;
    POINT screen{message.XPos(), message.YPos()};
    // A position of (-1, -1) means the menu key or Shift+F10 was pressed, not the mouse; the menu
    // then opens at the target's top-left corner.
    const bool fromKeyboard = screen.x == -1 && screen.y == -1;
    TControl* target = control;
    // A windowless child under the mouse wins only if it has a pop-up menu of its own.
    if (!fromKeyboard)
        if (TControl* child = control->ControlAtPos(control->ScreenToClient(screen), false);
            child != nullptr && child->PopupMenu() != nullptr)
            target = child;
    TPopupMenu* popup = target->PopupMenu();
    if (popup == nullptr || !popup->AutoPopup())
        return false;
    if (fromKeyboard)
        screen = target->ClientToScreen(POINT{0, 0});
    popup->SetPopupComponent(target);
    popup->Popup(screen.x, screen.y);
    // A non-zero result tells the caller the message was handled.
    message.Result = 1;
    return true;
}

bool IsMenuMessage(const TMessage& message)
{
    switch (message.Msg) {
    case WM_COMMAND: return message.LParam == 0 && HIWORD(message.WParam) == 0;
    case WM_INITMENUPOPUP:
    case WM_MENUSELECT:
    case WM_MENUCHAR: return true;
    case WM_MEASUREITEM:
        return message.LParam != 0 && reinterpret_cast<const MEASUREITEMSTRUCT*>(message.LParam)->CtlType == ODT_MENU;
    case WM_DRAWITEM:
        return message.LParam != 0 && reinterpret_cast<const DRAWITEMSTRUCT*>(message.LParam)->CtlType == ODT_MENU;
    default: return false;
    }
}

bool MenuMessages(TWinControl* control, TMessage& message)
{
    switch (message.Msg) {
    case WM_KEYDOWN:
    // Keys and context menus are handled for any control; the other menu messages go only to a
    // form with a main menu.
    case WM_SYSKEYDOWN: return ShortCutKey(control, message);
    case WM_CONTEXTMENU: return ContextMenu(control, message);
    default: break;
    }
    if (!IsMenuMessage(message))
        return false;
    auto* form = dynamic_cast<TCustomForm*>(control);
    if (form == nullptr || form->Menu() == nullptr)
        return false;
    return form->Menu()->HandleMenuMessage(message.Msg, message.WParam, message.LParam, message.Result);
}

TPopupMenu* AsPopupMenu(TComponent* component)
{
    return dynamic_cast<TPopupMenu*>(component);
}

TMainMenu* AsMainMenu(TComponent* component)
{
    return dynamic_cast<TMainMenu*>(component);
}

}  // namespace

void MenusInit()
{
    // The classes are registered so form files can create menus by class name; the hooks then
    // connect forms and controls to the code here.
    RegisterClasses({TMenuItem::StaticClass(), TMainMenu::StaticClass(), TPopupMenu::StaticClass()});
    SetFormMenuHook(&FormMenu);
    SetMenuMessageHook(&MenuMessages);
    // Form files name menus as components ("Menu = MainMenu1").
    SetPopupMenuCast(&AsPopupMenu);
    SetMainMenuCast(&AsMainMenu);
}

void MenusShutdown()
{
    // All four hooks are cleared so forms stop calling into this code.
    SetFormMenuHook(nullptr);
    SetMenuMessageHook(nullptr);
    SetPopupMenuCast(nullptr);
    SetMainMenuCast(nullptr);
}
