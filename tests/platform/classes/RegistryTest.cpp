// The registry stand-in and INI files.
#include "platform/classes/Registry.h"
#include "platform/classes/IniFiles.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "tests/platform/rtl/TempDir.h"

#include <gtest/gtest.h>

TEST(TRegistry, KeysAndTypedValuesInTheMemoryStore)
{
    // TScopedRegistryStore points TRegistry at this store for the lifetime of scope, so each test
    // starts with no keys.
    TMemoryRegistryStore store;
    TScopedRegistryStore scope(store);
    TRegistry reg;
    // With create false a missing key is not opened; the next call, with true, creates every key
    // along the path.
    EXPECT_FALSE(reg.OpenKey("\\Software\\Company\\Editor", false));
    ASSERT_TRUE(reg.OpenKey("\\Software\\Company\\Editor", true));
    // CurrentPath drops the leading backslash of the absolute path.
    EXPECT_EQ(reg.CurrentPath(), "Software\\Company\\Editor");
    reg.WriteString("Server", "db.example");
    reg.WriteInteger("Port", 3306);
    reg.WriteBool("Compress", true);
    // Value names match without regard to case, so "server" and "SERVER" both find "Server".
    EXPECT_TRUE(reg.ValueExists("server"));
    EXPECT_FALSE(reg.ValueExists("Password"));
    EXPECT_EQ(reg.ReadString("SERVER"), "db.example");
    EXPECT_EQ(reg.ReadInteger("Port"), 3306);
    EXPECT_TRUE(reg.ReadBool("Compress"));
    // A missing value reads as an empty string, whereas ReadInteger on a missing value throws
    // (below).
    EXPECT_EQ(reg.ReadString("Missing"), "");
    EXPECT_EQ(reg.GetDataType("Port"), rdInteger);
    try {
        (void)reg.ReadInteger("Missing");
        ADD_FAILURE() << "no error";
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message(), "Invalid data type for 'Missing'");
    }
    // Values keep their type: reading the integer Port as a string throws instead of converting.
    EXPECT_THROW((void)reg.ReadString("Port"), ERegistryException);
    reg.CloseKey();
    // The intermediate key created by the earlier OpenKey exists in its own right.
    EXPECT_TRUE(reg.KeyExists("\\Software\\Company"));
    // No key is open, so the path without a leading backslash is taken from the root.
    ASSERT_TRUE(reg.OpenKey("Software\\Company", false));
    TStringList names;
    reg.GetKeyNames(names);
    // GetKeyNames fills the list with subkey names, and Text joins them with CR LF.
    EXPECT_EQ(names.Text(), "Editor\r\n");
    EXPECT_TRUE(reg.OpenKey("Editor", false));  // relative to the open key
    EXPECT_EQ(reg.ReadInteger("Port"), 3306);
    reg.CloseKey();
    // Deleting Company removes its subkeys as well, so Editor is gone.
    EXPECT_TRUE(reg.DeleteKey("\\Software\\Company"));
    EXPECT_FALSE(reg.KeyExists("\\Software\\Company\\Editor"));
}

TEST(TRegistry, ReadOnlyAndClosedKeysRefuseWrites)
{
    TMemoryRegistryStore store;
    TScopedRegistryStore scope(store);
    TRegistry reg;
    // With no key open, writes throw.
    EXPECT_THROW(reg.WriteString("X", "y"), ERegistryException);
    reg.OpenKey("\\A", true);
    reg.CloseKey();
    // \A was created and closed just above so that it can be reopened read-only here.
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\A"));
    try {
        reg.WriteInteger("X", 1);
        ADD_FAILURE() << "no error";
    } catch (const ERegistryException& e) {
        // A write to a key opened read-only throws, and the message names the value.
        EXPECT_EQ(e.Message(), "Failed to set data for 'X'");
    }
    // \A was created under the root a default TRegistry uses, so a registry on HKEY_CLASSES_ROOT
    // does not see it.
    TRegistry root(HKEY_CLASSES_ROOT);
    EXPECT_FALSE(root.KeyExists("\\A"));
}

TEST(TRegistry, TheFileStoreKeepsValuesAcrossInstances)
{
    TempDir dir;
    const AnsiString file = dir.Path() + "/cfg/registry.ini";
    {
        // This store and its scope end with the block before a second store opens the same file,
        // so the reads below must come from the file; the cfg directory is not created by the test
        // beforehand.
        TIniRegistryStore store(file);
        TScopedRegistryStore scope(store);
        TRegistry reg;
        reg.OpenKey("\\Software\\Company\\Connect", true);
        // Quotes, CR LF and a trailing space must survive the file encoding unchanged.
        reg.WriteString("Username", "ann \"quoted\"\r\nline ");
        reg.WriteInteger("Count", -5);
        // The empty name addresses the key's default value, which is stored and read like any
        // other.
        reg.WriteString("", "default value");
    }
    TIniRegistryStore store(file);
    TScopedRegistryStore scope(store);
    TRegistry reg;
    // Key lookup in the file store ignores case as well.
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\company\\Connect", false));
    EXPECT_EQ(reg.ReadString("Username"), "ann \"quoted\"\r\nline ");
    EXPECT_EQ(reg.ReadInteger("Count"), -5);
    EXPECT_EQ(reg.ReadString(""), "default value");
}

TEST(TIniFile, ReadsSectionsAndKeysInAnyCase)
{
    TempDir dir;
    const AnsiString file = dir.Path() + "/my.ini";
    {
        // The file mixes ';' and '#' comments, a quoted value with spaces around '=', a key
        // without '=', and a '$' hexadecimal integer.
        TStringStream text("; comment\r\n[mysqld]\r\ndatadir = \"/var/lib/data\"\r\nskip-networking\r\n"
                           "# another\r\n[Embedded]\r\nbasedir=/opt/base\r\nport=$10\r\n");
        text.SaveToFile(file);
    }
    TIniFile ini(file);
    // Section and key names match in any case; the quotes and the spaces around '=' are removed
    // from the value.
    EXPECT_EQ(ini.ReadString("MYSQLD", "DataDir", "x"), "/var/lib/data");
    // A line without '=' still counts as an existing key.
    EXPECT_TRUE(ini.ValueExists("mysqld", "skip-networking"));
    EXPECT_EQ(ini.ReadString("embedded", "basedir", ""), "/opt/base");
    // "$10" is read as hexadecimal: 1 times 16 gives 16.
    EXPECT_EQ(ini.ReadInteger("embedded", "port", 0), 16);
    // A value that is not a number yields the given default, 7, instead of throwing.
    EXPECT_EQ(ini.ReadInteger("embedded", "basedir", 7), 7);
    EXPECT_EQ(ini.ReadString("server", "datadir", "none"), "none");
    TStringList sections;
    ini.ReadSections(sections);
    // Section names keep their case from the file and come in file order.
    EXPECT_EQ(sections.Text(), "mysqld\r\nEmbedded\r\n");

    ini.WriteBool("Embedded", "Enabled", true);
    // A fresh TIniFile on the same path sees the boolean, so WriteBool has reached the file by
    // this point.
    TIniFile again(file);
    EXPECT_TRUE(again.ReadBool("embedded", "enabled", false));
    again.EraseSection("mysqld");
    // The erased section is also gone for a new instance that reads the file.
    EXPECT_FALSE(TIniFile(file).SectionExists("mysqld"));
}
