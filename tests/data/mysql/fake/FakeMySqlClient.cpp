// A stand-in for an outside MySQL client library, loaded by the tests of the
// library-backed client API. It implements a handful of the C interface's
// entries over one canned result (two columns, two rows) and leaves the
// prepared-statement entries out, so the not-linked path can be tested.
// The version it reports can be changed through fake_set_client_info.
#include <cstring>
#include <string>

namespace {

// Record type of the fixed column descriptions; mysql_fetch_field_direct returns a pointer to an
// element of an array of these.
struct Field411 {
    const char* name;
    const char* org_name;
    const char* table;
    const char* org_table;
    const char* db;
    const char* catalog;
    const char* def;
    unsigned long length;
    unsigned long max_length;
    unsigned int name_length, org_name_length, table_length, org_table_length, db_length, catalog_length, def_length;
    unsigned int flags;
    unsigned int decimals;
    unsigned int charsetnr;
    int type;
    void* extension;
};

// Per-link state created by mysql_init and deleted by mysql_close. It keeps the last option and
// its value for fake_last_option and fake_last_option_value, and the last query text.
struct Connection {
    int lastOption = -1;
    int lastOptionValue = 0;
    std::string lastQuery;
};

// Cursor over the two fixed rows; lengths holds the byte lengths of the row fetched last.
struct Result {
    int row = 0;
    unsigned long lengths[2] = {0, 0};
};

// Version text reported by mysql_get_client_info until fake_set_client_info replaces it.
std::string clientInfo = "5.0.51a";
Field411 fields[2] = {
    {"id", "id", "t", "t", "db", "def", "", 11, 0, 0, 0, 0, 0, 0, 0, 0, 0x4203, 0, 63, 3, nullptr},
    {"name", "name", "t", "t", "db", "def", "", 70000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 8, 253, nullptr},
};
// The second row's name is null, which mysql_fetch_row reports as length 0.
const char* rows[2][2] = {{"1", "ann"}, {"2", nullptr}};

}  // namespace

extern "C" {

void fake_set_client_info(const char* text)
{
    clientInfo = text;
}
const char* mysql_get_client_info()
{
    return clientInfo.c_str();
}
void* mysql_init(void*)
{
    return new Connection();
}
void* mysql_real_connect(void* mysql, const char* host, const char*, const char*, const char*, unsigned, const char*,
                         unsigned long)
{
    // Only the host "refuse" fails; any other host, a null one included, returns the same link.
    return host && std::strcmp(host, "refuse") == 0 ? nullptr : mysql;
}
void mysql_close(void* mysql)
{
    delete static_cast<Connection*>(mysql);
}
// Fixed code and text that describe the refused connect, whichever link asks.
unsigned mysql_errno(void*)
{
    return 2003;
}
const char* mysql_error(void*)
{
    return "Can't connect to MySQL server on 'refuse' (111)";
}
int mysql_options(void* mysql, int option, const void* value)
{
    auto* connection = static_cast<Connection*>(mysql);
    connection->lastOption = option;
    // The option value is read as an int through the pointer given.
    connection->lastOptionValue = *static_cast<const int*>(value);
    return 0;
}
int fake_last_option(void* mysql)
{
    return static_cast<Connection*>(mysql)->lastOption;
}
int fake_last_option_value(void* mysql)
{
    return static_cast<Connection*>(mysql)->lastOptionValue;
}
int mysql_real_query(void* mysql, const char* query, unsigned long length)
{
    static_cast<Connection*>(mysql)->lastQuery.assign(query, length);
    return 0;
}
void* mysql_use_result(void*)
{
    return new Result();
}
unsigned mysql_num_fields(void*)
{
    return 2;
}
void* mysql_fetch_field_direct(void*, unsigned index)
{
    return &fields[index];
}
// Hands out the rows in order, then null once both are spent; each call refreshes lengths for the
// row it returns.
void* mysql_fetch_row(void* result)
{
    auto* r = static_cast<Result*>(result);
    if (r->row >= 2)
        return nullptr;
    const char** row = rows[r->row++];
    for (int i = 0; i < 2; ++i)
        r->lengths[i] = row[i] ? std::strlen(row[i]) : 0;
    return row;
}
unsigned long* mysql_fetch_lengths(void* result)
{
    return static_cast<Result*>(result)->lengths;
}
void mysql_free_result(void* result)
{
    delete static_cast<Result*>(result);
}
unsigned long long mysql_affected_rows(void*)
{
    return 5;
}
}
