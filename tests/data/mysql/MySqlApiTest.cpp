/*
 * Tests the TMySQLAPI family. This covers the abstract base, and version checks and timeouts
 * through a subclass that fakes the client version. It also covers TMySQLAPIClient forwarding to a
 * fake client library, TMySQLAPIEmbedded's library name and folder checks, and the process-wide
 * instances. CheckMySQLLib reads the client version and picks ClientStructVer from it, and
 * SetTimeout acts only for newer layouts. Library lookup goes through RegisterLibraryAlias and the
 * global MySQLClientLibrary, so tests that change them put them back before they end.
 */
#include "data/mysql/MySqlApi.h"

#include "MySqlTestPaths.h"
#include "data/mysql/Myconsts.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"
#include "tests/platform/rtl/TempDir.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// An API whose client reports a chosen version.
class VersionedApi : public TMySQLAPI {
public:
    explicit VersionedApi(std::string version) : version_(std::move(version)) {}
    AnsiString mysql_get_client_info() override { return version_; }
    // Records each option instead of passing it on, so SetTimeout's calls can be compared
    // afterwards. The handle is never used, so null is accepted.
    int mysql_options(PMYSQL, TMySqlOption option, int& value) override
    {
        options.emplace_back(option, value);
        return 0;
    }
    std::vector<std::pair<TMySqlOption, int>> options;

private:
    std::string version_;
};

// Points "libmysql.dll" at the fake client library for one test.
class FakeClientLibrary {
public:
    FakeClientLibrary() { RegisterLibraryAlias("libmysql.dll", MG_FAKE_MYSQL_CLIENT); }
    ~FakeClientLibrary()
    {
        // Points the alias at a library that does not exist and clears the name override, so later
        // tests in the process do not load the fake.
        RegisterLibraryAlias("libmysql.dll", "libmysql-is-not-installed.so");
        MySQLClientLibrary.clear();
    }
    // An entry of the fake that the API does not know, reached directly.
    template <typename Fn>
    Fn* Entry(const char* name)
    {
        // RTLD_NOLOAD only finds a library that is already loaded, here by the API under test, and
        // loads nothing itself. If the library is not loaded, the entry is null.
        void* handle = ::dlopen(MG_FAKE_MYSQL_CLIENT, RTLD_NOW | RTLD_NOLOAD);
        void* entry = handle ? ::dlsym(handle, name) : nullptr;
        // dlclose drops only the reference taken by this dlopen. The API's own reference keeps the
        // library loaded, so the entry pointer stays usable.
        if (handle)
            ::dlclose(handle);
        return reinterpret_cast<Fn*>(entry);
    }
};

}  // namespace

TEST(TMySQLAPI, TheBaseClassIsAbstract)
{
    TMySQLAPI api;
    // API calls on the base throw EAbstractError. LoadedMySQLLib still reports true, and loading
    // and freeing return without throwing.
    EXPECT_THROW(api.mysql_init(nullptr), EAbstractError);
    EXPECT_THROW(api.mysql_num_fields(nullptr), EAbstractError);
    EXPECT_THROW(api.mysql_next_result(nullptr), EAbstractError);
    EXPECT_TRUE(api.LoadedMySQLLib());
    api.LoadMySQLLib();
    api.FreeMySQLLib();
}

TEST(TMySQLAPI, TheClientVersionSelectsTheStructureLayout)
{
    const struct {
        const char* version;
        TClientStructVer expected;
    } cases[] = {{"3.23.58", cv3}, {"4.0.20", cv4}, {"4.1.0", cv410}, {"4.1.7", cv411}, {"5.0.51a", cv411}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        VersionedApi api(c.version);
        api.CheckMySQLLib();
        EXPECT_EQ(api.ClientStructVer, c.expected);
        EXPECT_EQ(api.ClientVersion, c.version);
    }
    VersionedApi future("6.0.1");
    try {
        future.CheckMySQLLib();
        FAIL() << "accepted";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Invalid client version");
    }
}

TEST(TMySQLAPI, SetTimeoutAppliesToNewerClientsAndTurnsZeroIntoAYear)
{
    VersionedApi newer("4.1.7");
    newer.CheckMySQLLib();
    newer.SetTimeout(nullptr, 0);
    // A zero timeout becomes 31536000 seconds, and the read timeout is set before the write
    // timeout.
    EXPECT_EQ(newer.options, (std::vector<std::pair<TMySqlOption, int>>{{MYSQL_OPT_READ_TIMEOUT, 31536000},
                                                                        {MYSQL_OPT_WRITE_TIMEOUT, 31536000}}));
    VersionedApi older("4.0.20");
    older.CheckMySQLLib();
    older.SetTimeout(nullptr, 5);
    // A 4.0 client gets no timeout options at all.
    EXPECT_TRUE(older.options.empty());
}

TEST(CorrectFieldLen, CapsLengthsAt65535)
{
    EXPECT_EQ(CorrectFieldLen(65535), 65535u);
    // Any length above 65535 is capped, so 0x10000 gives 65535.
    EXPECT_EQ(CorrectFieldLen(0x10000), 65535u);
    EXPECT_EQ(CorrectFieldLen(11), 11u);
}

TEST(TMySQLAPIClient, AMissingLibraryRaisesWithItsName)
{
    TMySQLAPIClient api;
    // MySQLClientLibrary overrides the library name, and the failure message names that file.
    MySQLClientLibrary = "no-such-client.dll";
    try {
        api.CheckMySQLLib();
        FAIL() << "loaded";
    } catch (const EOSError& e) {
        EXPECT_EQ(e.Message(),
                  "MySQL client library couldn't be loaded. Please place no-such-client.dll file to system folder "
                  "(included to PATH) or to the folder with executable unit of main program.");
        EXPECT_EQ(e.ErrorCode(), ERROR_MOD_NOT_FOUND);
    }
    MySQLClientLibrary.clear();
    // With the override cleared, the default name comes back.
    EXPECT_EQ(api.GetLibraryName(), "libmysql.dll");
    EXPECT_FALSE(api.LoadedMySQLLib());
}

TEST(TMySQLAPIClient, ForwardsToTheLoadedLibrary)
{
    FakeClientLibrary fake;
    TMySQLAPIClient api;
    api.CheckMySQLLib();
    EXPECT_TRUE(api.LoadedMySQLLib());
    // The fake reports 5.0.51a, which selects cv411.
    EXPECT_EQ(api.ClientVersion, "5.0.51a");
    EXPECT_EQ(api.ClientStructVer, cv411);

    PMYSQL mysql = api.mysql_init(nullptr);
    ASSERT_NE(mysql, nullptr);
    api.SetTimeout(mysql, 7);
    // The read timeout is set first, so the fake's last recorded option is the write timeout, with
    // value 7.
    EXPECT_EQ(fake.Entry<int(void*)>("fake_last_option")(mysql), MYSQL_OPT_WRITE_TIMEOUT);
    EXPECT_EQ(fake.Entry<int(void*)>("fake_last_option_value")(mysql), 7);
    EXPECT_EQ(api.mysql_real_connect(mysql, "db", "u", "p", "", 3306, nullptr, 0), mysql);
    EXPECT_EQ(api.mysql_real_query(mysql, "SELECT 1", 8), 0);
    EXPECT_EQ(api.mysql_affected_rows(mysql), 5);

    PMYSQL_RES result = api.mysql_use_result(mysql);
    EXPECT_EQ(api.mysql_num_fields(result), 2u);
    TMYSQL_FIELD field;
    api._mysql_fetch_field_direct(result, 0, field);
    EXPECT_EQ(field.Name, "id");
    EXPECT_EQ(field.Table, "t");
    EXPECT_EQ(field.Flags, 0x4203u);
    EXPECT_EQ(field.FieldType, 3);
    EXPECT_EQ(field.Length, 11u);
    api._mysql_fetch_field_direct(result, 1, field);
    // The second column's length comes back capped at 65535.
    EXPECT_EQ(field.Length, 65535u);
    EXPECT_EQ(field.Decimals, 2u);

    PMYSQL_ROW row = api._mysql_fetch_row(result);
    ASSERT_NE(row, nullptr);
    std::vector<std::uint32_t> lengths;
    api._mysql_fetch_lengths(result, lengths);
    EXPECT_EQ(lengths, (std::vector<std::uint32_t>{1, 3}));
    EXPECT_EQ(api._mysql_fetch_value_str(row, 1), "ann");
    TBytes buffer(8, 'x');
    // Writes three bytes at offset 2 and then a zero byte: "xx" stays, "ann" follows, and 0 sits
    // at index 5.
    api._mysql_fetch_value_to_str(row, 1, 3, buffer, 2);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 6), std::string("xxann\0", 6));
    row = api._mysql_fetch_row(result);
    EXPECT_TRUE(api._mysql_fetch_value_is_null(row, 1));
    EXPECT_EQ(api._mysql_fetch_value_ptr(result, row, 1), nullptr);
    EXPECT_EQ(api._mysql_fetch_row(result), nullptr);
    api.mysql_free_result(result);

    // The fake refuses the host "refuse", and the client's error number and text come back through
    // the API.
    EXPECT_EQ(api.mysql_real_connect(mysql, "refuse", "u", "p", "", 3306, nullptr, 0), nullptr);
    EXPECT_EQ(api.mysql_errno(mysql), 2003u);
    EXPECT_EQ(api.mysql_error(mysql), "Can't connect to MySQL server on 'refuse' (111)");
    api.mysql_close(mysql);
    api.FreeMySQLLib();
    EXPECT_FALSE(api.LoadedMySQLLib());
}

TEST(TMySQLAPIClient, AnEntryTheLibraryLacksRaisesWhenCalled)
{
    FakeClientLibrary fake;
    TMySQLAPIClient api;
    // LoadMySQLLib loads without a version check, so a missing entry fails only when it is called.
    api.LoadMySQLLib();
    try {
        api.mysql_prepare(nullptr, "SELECT 1", 8);
        FAIL() << "called";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  "MySQL API function is not linked. You should update MySQL client library (libmysql.dll).");
    }
    // EntryNames runs from mysql_num_fields to mysql_next_result.
    EXPECT_EQ(TMySQLAPIClient::EntryNames.front(), std::string("mysql_num_fields"));
    EXPECT_EQ(TMySQLAPIClient::EntryNames.back(), std::string("mysql_next_result"));
}

TEST(TMySQLAPIEmbedded, NamesItsLibraryAndChecksItsFolders)
{
    TMySQLAPIEmbedded api;
    EXPECT_EQ(api.GetLibraryName(), "libmysqld.dll");
    EXPECT_EQ(api.NotLinkedMessage(),
              "MySQL API function is not linked. You should update MySQL Embedded Server library (libmysqld.dll).");
    // No ini file gives the default folders, which do not exist here.
    TempDir dir;
    // The program folder is where my.ini is looked for.
    SetProgramFolder(dir.Path());
    try {
        api.LoadMySQLLib();
        FAIL() << "loaded";
    } catch (const Exception& e) {
        // With no ini file, the default data folder is checked first and found missing.
        EXPECT_EQ(e.Message(), "Path to the folder to store data c:/mysql/data not found.");
    }
    // Folders from the ini file's embedded section; basedir lacks errmsg.sys.
    const std::string data = dir.File("data");
    const std::string base = dir.File("base");
    ASSERT_TRUE(CreateDir(data));
    ASSERT_TRUE(CreateDir(base));
    // The [embedded] section is used, so the [server] datadir is ignored.
    TempDir::WriteAll(dir.File("my.ini"),
                      "[server]\ndatadir=/nowhere\n[embedded]\ndatadir=" + data + "\nbasedir=" + base + "\n");
    try {
        api.LoadMySQLLib();
        FAIL() << "loaded";
    } catch (const Exception& e) {
        // An existing basedir must hold errmsg.sys under share and english, and the message joins
        // the path exactly as shown.
        EXPECT_EQ(e.Message(), "File " + base + "/share\\english\\errmsg.sys not found.");
    }
    TempDir::WriteAll(dir.File("my.ini"), "[embedded]\ndatadir=" + data + "\nbasedir=" + dir.File("absent") + "\n");
    try {
        api.LoadMySQLLib();
        FAIL() << "loaded";
    } catch (const Exception& e) {
        // A basedir that does not exist is reported before any file inside it.
        EXPECT_EQ(e.Message(), "Path to the MySQL basedir " + dir.File("absent") + " not found.");
    }
    SetProgramFolder("");
}

TEST(MySqlApi, TheProcessWideInstancesAreCounted)
{
    TMySQLAPIClient* const before = MyAPIClient;
    InitMySqlApi();
    InitMySqlApi();
    TMySQLAPIClient* client = MyAPIClient;
    ASSERT_NE(client, nullptr);
    // InitMySqlApi creates the embedded instance along with the client one.
    ASSERT_NE(MyAPIEmbedded, nullptr);
    ShutdownMySqlApi();
    EXPECT_EQ(MyAPIClient, client);
    ShutdownMySqlApi();
    // Only the second shutdown brings the pointer back to its earlier value.
    EXPECT_EQ(MyAPIClient, before);
}
