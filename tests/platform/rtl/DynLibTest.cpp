/*
 * Checks the layer that serves LoadLibrary, GetProcAddress and FreeLibrary from registered builtin
 * entries or from host shared objects reached through name aliases. Failed lookups return null and
 * set GetLastError instead of crashing.
 */
#include "platform/rtl/DynLib.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

namespace {
int FortyTwo()
{
    return 42;
}
}  // namespace

TEST(DynLib, BuiltinLibrariesResolveWithoutCaseOrFolder)
{
    // The entry is registered with a different case and no folder compared with the load below, so
    // library lookup has to ignore both.
    RegisterBuiltinEntry("User32.dll", "GetScrollBarInfo", reinterpret_cast<void*>(&FortyTwo));
    HMODULE module = LoadLibrary("C:\\WINDOWS\\system32\\USER32.DLL");
    ASSERT_NE(module, nullptr);
    auto entry = reinterpret_cast<int (*)()>(GetProcAddress(module, "GetScrollBarInfo"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry(), 42);

    EXPECT_EQ(GetProcAddress(module, "AnimateWindow"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);

    // Unregistering with lower-case text removes the same entry, and the module loaded earlier
    // stops resolving it.
    UnregisterBuiltinEntry("user32.dll", "GetScrollBarInfo");
    EXPECT_EQ(GetProcAddress(module, "GetScrollBarInfo"), nullptr);
    EXPECT_TRUE(FreeLibrary(module));
}

TEST(DynLib, MissingLibraryIsReportedNotCrashed)
{
    SetErrorMode(SEM_NOOPENFILEERRORBOX);
    EXPECT_EQ(LoadLibrary("no-such-library.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(GetProcAddress(nullptr, "anything"), nullptr);
    EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST(DynLib, AliasesMapWindowsNamesToSharedObjects)
{
    RegisterLibraryAlias("zlib1.dll", "libz.so.1");
    // The leading backslash is dropped before the alias lookup.
    HMODULE module = LoadLibrary("\\zlib1.dll");
    ASSERT_NE(module, nullptr) << "libz.so.1 should be on every machine";
    EXPECT_NE(GetProcAddress(module, "adler32"), nullptr);
    EXPECT_EQ(GetProcAddress(module, "no_such_entry"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    FreeLibrary(module);
}
