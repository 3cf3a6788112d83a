// The registry stand-in: keys and typed values kept in a store behind an
// interface, with TRegistry on top as the program reads and writes it.
//
// The program's store is an INI-style file, $XDG_CONFIG_HOME/marrowgate/
// registry.ini (~/.config when the variable is unset), one section per key
// ("HKEY_CURRENT_USER\Software\..."), values written as sz:"text" or
// dword:decimal. Tests install a TMemoryRegistryStore with
// TScopedRegistryStore. Key paths are matched without regard to case.
#pragma once

#include "platform/rtl/Exception.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Strings.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

class TStrings;

class ERegistryException : public Exception {
    using Exception::Exception;
};

using HKEY = std::uintptr_t;
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr HKEY HKEY_USERS = 0x80000003u;

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

struct TRegValue {
    TRegDataType Type = rdUnknown;
    AnsiString Text;           // rdString, rdExpandString
    std::int32_t Integer = 0;  // rdInteger
};

// Full key paths: "HKEY_CURRENT_USER\Software\Company". The value named ""
// is the key's default value.
class TRegistryStore {
public:
    virtual ~TRegistryStore() = default;
    [[nodiscard]] virtual bool KeyExists(std::string_view key) const = 0;
    // Creates the key and its missing parents.
    virtual void CreateKey(std::string_view key) = 0;
    // Deletes the key with its sub-keys and values; false when missing.
    virtual bool DeleteKey(std::string_view key) = 0;
    [[nodiscard]] virtual bool ReadValue(std::string_view key, std::string_view name, TRegValue& value) const = 0;
    // The key must exist.
    virtual void WriteValue(std::string_view key, std::string_view name, const TRegValue& value) = 0;
    virtual bool DeleteValue(std::string_view key, std::string_view name) = 0;
    virtual void GetKeyNames(std::string_view key, TStrings& names) const = 0;
    virtual void GetValueNames(std::string_view key, TStrings& names) const = 0;
};

// Keys and values in memory.
class TMemoryRegistryStore : public TRegistryStore {
public:
    [[nodiscard]] bool KeyExists(std::string_view key) const override;
    void CreateKey(std::string_view key) override;
    bool DeleteKey(std::string_view key) override;
    [[nodiscard]] bool ReadValue(std::string_view key, std::string_view name, TRegValue& value) const override;
    void WriteValue(std::string_view key, std::string_view name, const TRegValue& value) override;
    bool DeleteValue(std::string_view key, std::string_view name) override;
    void GetKeyNames(std::string_view key, TStrings& names) const override;
    void GetValueNames(std::string_view key, TStrings& names) const override;

protected:
    struct Key {
        AnsiString path;  // as first written
        std::vector<std::pair<AnsiString, TRegValue>> values;
    };
    std::map<AnsiString, Key> keys_;  // by upper-cased path
};

// The memory store, loaded from and saved to an INI-style file after every change.
class TIniRegistryStore : public TMemoryRegistryStore {
public:
    explicit TIniRegistryStore(const AnsiString& fileName);
    void CreateKey(std::string_view key) override;
    bool DeleteKey(std::string_view key) override;
    void WriteValue(std::string_view key, std::string_view name, const TRegValue& value) override;
    bool DeleteValue(std::string_view key, std::string_view name) override;

private:
    void Save() const;
    AnsiString fileName_;
};

// The store TRegistry uses: the installed one, else the program's file store.
TRegistryStore& RegistryStore();
// The program's file: $XDG_CONFIG_HOME/marrowgate/registry.ini.
[[nodiscard]] AnsiString DefaultRegistryFileName();

// Installs a store (not owned) for the life of this object.
class TScopedRegistryStore {
public:
    explicit TScopedRegistryStore(TRegistryStore& store);
    ~TScopedRegistryStore();
    TScopedRegistryStore(const TScopedRegistryStore&) = delete;
    TScopedRegistryStore& operator=(const TScopedRegistryStore&) = delete;

private:
    TRegistryStore* previous_;
};

class TRegistry : public TObject {
public:
    TRegistry() = default;
    explicit TRegistry(HKEY rootKey) : rootKey_(rootKey) {}

    [[nodiscard]] HKEY RootKey() const { return rootKey_; }
    void SetRootKey(HKEY rootKey);
    // The open key's path below the root ("" when none is open).
    [[nodiscard]] const AnsiString& CurrentPath() const { return currentPath_; }

    // A key starting with '\' is taken from the root, others from the open
    // key. OpenKey creates a missing key when canCreate; both answer false
    // when the key cannot be opened.
    bool OpenKey(std::string_view key, bool canCreate);
    bool OpenKeyReadOnly(std::string_view key);
    void CloseKey();
    bool CreateKey(std::string_view key);
    bool DeleteKey(std::string_view key);
    [[nodiscard]] bool KeyExists(std::string_view key) const;
    [[nodiscard]] bool HasSubKeys() const;
    void GetKeyNames(TStrings& names) const;
    void GetValueNames(TStrings& names) const;

    // Values of the open key.
    [[nodiscard]] bool ValueExists(std::string_view name) const;
    [[nodiscard]] TRegDataType GetDataType(std::string_view name) const;
    bool DeleteValue(std::string_view name);
    // A missing string reads as ""; a value of another type raises
    // ERegistryException "Invalid data type for 'X'".
    [[nodiscard]] AnsiString ReadString(std::string_view name) const;
    // Raises ERegistryException "Invalid data type for 'X'" when the value
    // is missing or not an integer.
    [[nodiscard]] int ReadInteger(std::string_view name) const;
    [[nodiscard]] bool ReadBool(std::string_view name) const;
    // Raise ERegistryException "Failed to set data for 'X'" without a key
    // open for writing.
    void WriteString(std::string_view name, std::string_view value);
    void WriteExpandString(std::string_view name, std::string_view value);
    void WriteInteger(std::string_view name, int value);
    void WriteBool(std::string_view name, bool value);

private:
    [[nodiscard]] AnsiString FullPath(std::string_view key) const;
    void Write(std::string_view name, const TRegValue& value);

    HKEY rootKey_ = HKEY_CURRENT_USER;
    AnsiString currentPath_;
    bool open_ = false;
    bool readOnly_ = false;
};
