// The registry stores and TRegistry.
#include "platform/classes/Registry.h"

#include "platform/classes/IniFiles.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"

#include <cstdlib>

namespace {

// Upper-casing gives the map key under which paths that differ only in case meet, so "Software"
// and "SOFTWARE" name one key.
AnsiString KeyId(std::string_view path)
{
    return UpperCase(path);
}

// Cuts at the last backslash, so "HKEY_CURRENT_USER\A\B" gives "HKEY_CURRENT_USER\A". A path with
// no backslash gives "", which is what ends CreateKey's walk up the parents.
AnsiString ParentOf(std::string_view path)
{
    const size_t slash = path.rfind('\\');
    return slash == std::string_view::npos ? AnsiString() : AnsiString(path.substr(0, slash));
}

// Values in the file: sz:"text" with \\, \" , \r and \n escaped; dword:decimal.
AnsiString EncodeValue(const TRegValue& value)
{
    if (value.Type == rdInteger)
        return "dword:" + IntToStr(value.Integer);
    // rdExpandString takes the expand prefix, and any other non-integer type is written with sz.
    // Escaping keeps each value on one line and lets the closing quote be found by position: the
    // text a"b becomes sz:"a\"b".
    AnsiString out = value.Type == rdExpandString ? "expand:\"" : "sz:\"";
    for (char c : value.Text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

bool DecodeValue(std::string_view text, TRegValue& value)
{
    // The text after the six-character prefix must parse as an int. When it does not, the value is
    // not filled in and the loader drops the entry.
    if (text.starts_with("dword:")) {
        int n = 0;
        if (!TryStrToInt(text.substr(6), n))
            return false;
        value.Type = rdInteger;
        value.Integer = n;
        return true;
    }
    size_t start = 0;
    if (text.starts_with("sz:\"")) {
        value.Type = rdString;
        start = 4;
    } else if (text.starts_with("expand:\"")) {
        value.Type = rdExpandString;
        start = 8;
    } else {
        return false;
    }
    // The prefix already holds the opening quote, so a closing quote must follow it. sz:" alone is
    // rejected, while sz:"" decodes to an empty text.
    if (text.size() < start + 1 || text.back() != '"')
        return false;
    value.Text.clear();
    // The loop stops one short of the end so the closing quote is never copied.
    for (size_t i = start; i + 1 < text.size(); ++i) {
        char c = text[i];
        // A backslash escapes the next character only when that character is not the closing
        // quote, so sz:"x\" decodes to x\. After an escape, r and n become CR and LF, and any
        // other character stands for itself.
        if (c == '\\' && i + 2 < text.size()) {
            c = text[++i];
            c = c == 'r' ? '\r' : c == 'n' ? '\n' : c;
        }
        value.Text += c;
    }
    return true;
}

// Only TScopedRegistryStore sets this; while it is null, RegistryStore falls back to the file
// store.
TRegistryStore* gInstalledStore = nullptr;

AnsiString RootName(HKEY root)
{
    // The predefined roots get their usual names, so the INI sections read like registry paths.
    // Any other handle is named from its value in eight hex digits, which keeps distinct handles
    // in distinct sections.
    switch (root) {
    case HKEY_CLASSES_ROOT: return "HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER: return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
    case HKEY_USERS: return "HKEY_USERS";
    default: return "HKEY_" + IntToHex(static_cast<std::uint32_t>(root), 8);
    }
}

AnsiString TrimSlashes(std::string_view path)
{
    // Only leading and trailing backslashes are removed; backslashes inside the path stay.
    while (!path.empty() && path.front() == '\\')
        path.remove_prefix(1);
    while (!path.empty() && path.back() == '\\')
        path.remove_suffix(1);
    return AnsiString(path);
}

}  // namespace

// ============================================================================
// TMemoryRegistryStore
// ============================================================================

bool TMemoryRegistryStore::KeyExists(std::string_view key) const
{
    return keys_.count(KeyId(key)) != 0;
}

void TMemoryRegistryStore::CreateKey(std::string_view key)
{
    AnsiString path(key);
    // Walks upward, creating each missing key, and stops at the first ancestor that already
    // exists. Because every key is added this way, an existing key's ancestors already exist.
    // Example: with only "HKEY_CURRENT_USER" present, "HKEY_CURRENT_USER\A\B" adds "...\A\B", then
    // "...\A", and stops. The caller's spelling is stored, so the first writer's case is the one
    // listed later.
    while (!path.empty() && keys_.count(KeyId(path)) == 0) {
        keys_[KeyId(path)].path = path;
        path = ParentOf(path);
    }
}

bool TMemoryRegistryStore::DeleteKey(std::string_view key)
{
    const AnsiString id = KeyId(key);
    if (keys_.erase(id) == 0)
        return false;
    // Descendants are found by the upper-cased id plus a backslash, so deleting "A\B" also removes
    // "A\B\C" but leaves the sibling "A\BC". A missing key returns false and nothing is removed.
    const AnsiString prefix = id + "\\";
    std::erase_if(keys_, [&](const auto& entry) { return entry.first.starts_with(prefix); });
    return true;
}

bool TMemoryRegistryStore::ReadValue(std::string_view key, std::string_view name, TRegValue& value) const
{
    auto it = keys_.find(KeyId(key));
    if (it == keys_.end())
        return false;
    // Value names are matched without regard to case by a linear scan, and values stay in the
    // order they were first written.
    for (const auto& [valueName, v] : it->second.values) {
        if (SameText(valueName, name)) {
            value = v;
            return true;
        }
    }
    return false;
}

void TMemoryRegistryStore::WriteValue(std::string_view key, std::string_view name, const TRegValue& value)
{
    auto it = keys_.find(KeyId(key));
    // The key is never created here, so callers must create or open it first.
    if (it == keys_.end())
        throw ERegistryException("Failed to set data for '" + AnsiString(name) + "'");
    for (auto& [valueName, v] : it->second.values) {
        // An existing value is replaced in place and keeps the name spelling it was first written
        // with.
        if (SameText(valueName, name)) {
            v = value;
            return;
        }
    }
    it->second.values.emplace_back(AnsiString(name), value);
}

bool TMemoryRegistryStore::DeleteValue(std::string_view key, std::string_view name)
{
    auto it = keys_.find(KeyId(key));
    if (it == keys_.end())
        return false;
    // erase_if returns how many entries it removed, so false means no value of that name existed.
    return std::erase_if(it->second.values, [&](const auto& v) { return SameText(v.first, name); }) > 0;
}

void TMemoryRegistryStore::GetKeyNames(std::string_view key, TStrings& names) const
{
    names.Clear();
    const AnsiString prefix = KeyId(key) + "\\";
    // Only direct children count: the id must start with the parent's id plus a backslash and hold
    // no further backslash. Names come from the stored path in its first-written case, ordered by
    // upper-cased id as the map keeps them.
    for (const auto& [id, k] : keys_)
        if (id.starts_with(prefix) && id.find('\\', prefix.size()) == AnsiString::npos)
            names.Add(k.path.substr(prefix.size()));
}

void TMemoryRegistryStore::GetValueNames(std::string_view key, TStrings& names) const
{
    names.Clear();
    auto it = keys_.find(KeyId(key));
    if (it != keys_.end())
        for (const auto& v : it->second.values)
            names.Add(v.first);
}

// ============================================================================
// TIniRegistryStore
// ============================================================================

TIniRegistryStore::TIniRegistryStore(const AnsiString& fileName) : fileName_(fileName)
{
    // Each INI section becomes a key, with its parents, and each entry becomes a value; the entry
    // name "@" stands for the default value "". The base-class calls are qualified so loading does
    // not reach this class's overrides, which would rewrite the file for every value.
    TMemIniFile file(fileName);
    TStringList sections;
    file.ReadSections(sections);
    TStringList names;
    for (int i = 0; i < sections.Count(); ++i) {
        const AnsiString key = sections[i];
        TMemoryRegistryStore::CreateKey(key);
        file.ReadSection(key, names);
        for (int j = 0; j < names.Count(); ++j) {
            TRegValue value;
            if (DecodeValue(file.ReadString(key, names[j], AnsiString()), value))
                TMemoryRegistryStore::WriteValue(key, names[j] == "@" ? AnsiString() : names[j], value);
        }
    }
}

void TIniRegistryStore::Save() const
{
    TMemIniFile file(AnsiString{});
    // A full image of the store is built in a fresh in-memory file on every save, so removed keys
    // and values vanish from the file too.
    for (const auto& [id, key] : keys_) {
        // Writing and then deleting a blank entry leaves the key's section in the file even when
        // the key holds no values.
        file.WriteString(key.path, "", "");
        file.DeleteKey(key.path, "");
        for (const auto& [name, value] : key.values)
            file.WriteString(key.path, name.empty() ? AnsiString("@") : name, EncodeValue(value));
    }
    // The built text replaces the target's whole content before UpdateFile writes it out.
    TMemIniFile target(fileName_);
    target.SetText(file.GetText());
    target.UpdateFile();
}

void TIniRegistryStore::CreateKey(std::string_view key)
{
    // Each mutating override updates memory first and then rewrites the whole file, even when
    // nothing changed.
    TMemoryRegistryStore::CreateKey(key);
    Save();
}

bool TIniRegistryStore::DeleteKey(std::string_view key)
{
    const bool deleted = TMemoryRegistryStore::DeleteKey(key);
    Save();
    return deleted;
}

void TIniRegistryStore::WriteValue(std::string_view key, std::string_view name, const TRegValue& value)
{
    TMemoryRegistryStore::WriteValue(key, name, value);
    Save();
}

bool TIniRegistryStore::DeleteValue(std::string_view key, std::string_view name)
{
    const bool deleted = TMemoryRegistryStore::DeleteValue(key, name);
    Save();
    return deleted;
}

// ============================================================================
// The installed store
// ============================================================================

AnsiString DefaultRegistryFileName()
{
    // An empty variable counts as unset. With neither XDG_CONFIG_HOME nor HOME, the path becomes
    // "./marrowgate/registry.ini" under the working directory.
    AnsiString folder;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0')
        folder = xdg;
    else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        folder = AnsiString(home) + "/.config";
    else
        folder = ".";
    return folder + "/marrowgate/registry.ini";
}

TRegistryStore& RegistryStore()
{
    // An installed store wins on every call. The file store is a function-local static, so the
    // file is read on the first call made with nothing installed and kept for the rest of the run.
    if (gInstalledStore != nullptr)
        return *gInstalledStore;
    static TIniRegistryStore fileStore(DefaultRegistryFileName());
    return fileStore;
}

// Remembering the previous store lets scopes nest: each destructor restores what was installed
// before it, provided the scopes end in reverse order.
TScopedRegistryStore::TScopedRegistryStore(TRegistryStore& store) : previous_(gInstalledStore)
{
    gInstalledStore = &store;
}

TScopedRegistryStore::~TScopedRegistryStore()
{
    gInstalledStore = previous_;
}

// ============================================================================
// TRegistry
// ============================================================================

void TRegistry::SetRootKey(HKEY rootKey)
{
    // The open key's path is relative to the old root, so it is dropped rather than carried over
    // to the new one.
    CloseKey();
    rootKey_ = rootKey;
}

AnsiString TRegistry::FullPath(std::string_view key) const
{
    // A leading backslash starts from the root; otherwise the key is appended to the open key's
    // path. Example: with currentPath_ "Software\A" under HKEY_CURRENT_USER, "B\" gives
    // "HKEY_CURRENT_USER\Software\A\B", "\X" gives "HKEY_CURRENT_USER\X", and "" gives the open
    // key itself.
    AnsiString relative;
    if (!key.empty() && key.front() == '\\')
        relative = TrimSlashes(key);
    else if (currentPath_.empty())
        relative = TrimSlashes(key);
    else
        relative = TrimSlashes(currentPath_ + "\\" + AnsiString(key));
    return relative.empty() ? RootName(rootKey_) : RootName(rootKey_) + "\\" + relative;
}

bool TRegistry::OpenKey(std::string_view key, bool canCreate)
{
    const AnsiString path = FullPath(key);
    TRegistryStore& store = RegistryStore();
    if (!store.KeyExists(path)) {
        if (!canCreate)
            return false;
        store.CreateKey(path);
    }
    const AnsiString root = RootName(rootKey_);
    // The root name and its backslash are cut off, so "HKEY_CURRENT_USER\Software" leaves
    // "Software" and the bare root leaves "". Opening replaces any open key and resets the
    // read-only flag.
    currentPath_ = path.size() > root.size() ? path.substr(root.size() + 1) : AnsiString();
    open_ = true;
    readOnly_ = false;
    return true;
}

bool TRegistry::OpenKeyReadOnly(std::string_view key)
{
    // OpenKey clears readOnly_, so the flag is set only after it succeeds; a missing key is never
    // created here.
    if (!OpenKey(key, false))
        return false;
    readOnly_ = true;
    return true;
}

void TRegistry::CloseKey()
{
    currentPath_.clear();
    open_ = false;
    readOnly_ = false;
}

bool TRegistry::CreateKey(std::string_view key)
{
    // The store reports no failure, so this always answers true; the open key does not change.
    RegistryStore().CreateKey(FullPath(key));
    return true;
}

bool TRegistry::DeleteKey(std::string_view key)
{
    return RegistryStore().DeleteKey(FullPath(key));
}

bool TRegistry::KeyExists(std::string_view key) const
{
    return RegistryStore().KeyExists(FullPath(key));
}

bool TRegistry::HasSubKeys() const
{
    // No open key is required, so with none open this looks below the root.
    TStringList names;
    GetKeyNames(names);
    return names.Count() > 0;
}

void TRegistry::GetKeyNames(TStrings& names) const
{
    RegistryStore().GetKeyNames(FullPath(""), names);
}

void TRegistry::GetValueNames(TStrings& names) const
{
    RegistryStore().GetValueNames(FullPath(""), names);
}

bool TRegistry::ValueExists(std::string_view name) const
{
    TRegValue value;
    // Value queries answer false or rdUnknown while no key is open, rather than reading the root's
    // values.
    return open_ && RegistryStore().ReadValue(FullPath(""), name, value);
}

TRegDataType TRegistry::GetDataType(std::string_view name) const
{
    TRegValue value;
    if (!open_ || !RegistryStore().ReadValue(FullPath(""), name, value))
        return rdUnknown;
    return value.Type;
}

bool TRegistry::DeleteValue(std::string_view name)
{
    return open_ && !readOnly_ && RegistryStore().DeleteValue(FullPath(""), name);
}

AnsiString TRegistry::ReadString(std::string_view name) const
{
    TRegValue value;
    // A missing value, or no open key, reads as "". Both string kinds are returned without
    // expansion.
    if (!open_ || !RegistryStore().ReadValue(FullPath(""), name, value))
        return {};
    if (value.Type != rdString && value.Type != rdExpandString)
        throw ERegistryException("Invalid data type for '" + AnsiString(name) + "'");
    return value.Text;
}

int TRegistry::ReadInteger(std::string_view name) const
{
    TRegValue value;
    // Unlike ReadString, a missing value or a closed key raises here, so ReadBool raises in the
    // same cases.
    if (!open_ || !RegistryStore().ReadValue(FullPath(""), name, value) || value.Type != rdInteger)
        throw ERegistryException("Invalid data type for '" + AnsiString(name) + "'");
    return value.Integer;
}

bool TRegistry::ReadBool(std::string_view name) const
{
    // Any nonzero integer reads as true; WriteBool stores 1 or 0.
    return ReadInteger(name) != 0;
}

void TRegistry::Write(std::string_view name, const TRegValue& value)
{
    // Every write passes this check: with no key open, or a read-only one, it raises before the
    // store is touched.
    if (!open_ || readOnly_)
        throw ERegistryException("Failed to set data for '" + AnsiString(name) + "'");
    RegistryStore().WriteValue(FullPath(""), name, value);
}

void TRegistry::WriteString(std::string_view name, std::string_view value)
{
    Write(name, TRegValue{rdString, AnsiString(value), 0});
}

void TRegistry::WriteExpandString(std::string_view name, std::string_view value)
{
    Write(name, TRegValue{rdExpandString, AnsiString(value), 0});
}

void TRegistry::WriteInteger(std::string_view name, int value)
{
    Write(name, TRegValue{rdInteger, AnsiString(), value});
}

void TRegistry::WriteBool(std::string_view name, bool value)
{
    WriteInteger(name, value ? 1 : 0);
}
