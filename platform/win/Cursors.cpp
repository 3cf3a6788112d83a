// Cursors and icons: the standard ones by number, the program's own from the
// resource registry, and the cursor the display shows.
#include <map>
#include <memory>

#include "platform/classes/Resources.h"
#include "platform/win/CursorImage.h"
#include "platform/win/WinInternal.h"

namespace win {

namespace {

constexpr int kStandardCursors[] = {IDC_ARROW, IDC_IBEAM,    IDC_WAIT,        IDC_CROSS,  IDC_UPARROW, IDC_SIZE,
                                    IDC_ICON,  IDC_SIZENWSE, IDC_SIZENESW,    IDC_SIZEWE, IDC_SIZENS,  IDC_SIZEALL,
                                    IDC_NO,    IDC_HAND,     IDC_APPSTARTING, IDC_HELP};
constexpr int kStandardIcons[] = {IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK, IDI_WINLOGO};

// Standard objects live for the whole run so their handles never go stale.
TCursorObject* Standard(int id, bool icon)
{
    static std::map<std::pair<int, bool>, std::unique_ptr<TCursorObject>> table;
    auto& slot = table[{id, icon}];
    if (!slot) {
        slot = std::make_unique<TCursorObject>();
        slot->standardId = id;
        slot->icon = icon;
    }
    return slot.get();
}

std::map<AnsiString, std::unique_ptr<TCursorObject>>& Loaded()
{
    static std::map<AnsiString, std::unique_ptr<TCursorObject>> loaded;
    return loaded;
}

std::vector<std::unique_ptr<TCursorObject>>& Created()
{
    static std::vector<std::unique_ptr<TCursorObject>> created;
    return created;
}

TCursorObject* FromResource(const TResId& name, bool icon)
{
    const AnsiString key = AnsiString(icon ? "I:" : "C:") + name.Key();
    auto& loaded = Loaded();
    if (auto it = loaded.find(key); it != loaded.end())
        return it->second.get();
    const int types[2] = {icon ? RT_GROUP_ICON : RT_GROUP_CURSOR, icon ? RT_ICON : RT_CURSOR};
    for (int type : types) {
        const TResourceEntry* entry = FindResource(HInstance, name, type);
        if (entry == nullptr)
            continue;
        auto object = std::make_unique<TCursorObject>();
        object->icon = icon;
        if (!DecodeCursorFile(entry->Data.data(), entry->Data.size(), object->image))
            continue;
        TCursorObject* result = object.get();
        loaded[key] = std::move(object);
        return result;
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

void Show()
{
    TWinState& s = State();
    if (s.display)
        s.display->ShowCursorImage(s.cursorShowCount >= 0 ? s.cursor : nullptr);
}

}  // namespace

HCURSOR StandardCursor(int idc)
{
    for (int id : kStandardCursors)
        if (id == idc)
            return Standard(idc, false);
    return nullptr;
}

void ReleaseCursors()
{
    Loaded().clear();
    Created().clear();
}

}  // namespace win

using namespace win;

HCURSOR LoadCursorA(HINSTANCE instance, int id)
{
    if (instance == 0) {
        HCURSOR c = StandardCursor(id);
        if (c == nullptr)
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return c;
    }
    return FromResource(TResId(id), false);
}

HCURSOR LoadCursorA(HINSTANCE, std::string_view name)
{
    return FromResource(TResId(name), false);
}

HCURSOR CreateCursorFromFileData(const void* data, std::size_t size)
{
    auto object = std::make_unique<TCursorObject>();
    object->shared = false;
    if (!DecodeCursorFile(static_cast<const std::uint8_t*>(data), size, object->image))
        return nullptr;
    Created().push_back(std::move(object));
    return Created().back().get();
}

BOOL DestroyCursor(HCURSOR cursor)
{
    auto& created = Created();
    for (auto it = created.begin(); it != created.end(); ++it) {
        if (it->get() != cursor)
            continue;
        if (Started() && State().cursor == cursor)
            SetCursor(nullptr);
        created.erase(it);
        return TRUE;
    }
    return cursor != nullptr && cursor->shared ? TRUE : FALSE;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    TWinState& s = State();
    HCURSOR old = s.cursor;
    if (old == cursor)
        return old;
    s.cursor = cursor;
    Show();
    return old;
}

HCURSOR GetCursor()
{
    return State().cursor;
}

int ShowCursor(BOOL show)
{
    TWinState& s = State();
    const int before = s.cursorShowCount;
    s.cursorShowCount += show ? 1 : -1;
    if ((before >= 0) != (s.cursorShowCount >= 0))
        Show();
    return s.cursorShowCount;
}

int StandardCursorId(HCURSOR cursor)
{
    return cursor != nullptr && !cursor->icon ? cursor->standardId : 0;
}

HICON LoadIconA(HINSTANCE instance, int id)
{
    if (instance == 0) {
        for (int i : kStandardIcons)
            if (i == id)
                return Standard(id, true);
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return FromResource(TResId(id), true);
}

HICON LoadIconA(HINSTANCE, std::string_view name)
{
    return FromResource(TResId(name), true);
}

BOOL DestroyIcon(HICON icon)
{
    return DestroyCursor(icon);
}
