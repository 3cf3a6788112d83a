// Resources by name, resource strings and forms read from their resources.
#include "tests/platform/classes/TestComponents.h"

#include "platform/classes/Resources.h"

#include <gtest/gtest.h>

// Generated at build time from TestForm.dfm and test_picture.bmp.
void RegisterClassesTestForms();
void UnRegisterClassesTestForms();
void RegisterClassesTestResources();
void UnRegisterClassesTestResources();

TEST(Resources, RegisteredBytesAreFoundByTypeAndNameInAnyCase)
{
    static const unsigned char bytes[] = {1, 2, 3, 4, 5};
    // Entries are keyed by type and name; the second one uses a numeric id and only the first 2
    // bytes.
    RegisterResource("JPEG", "SPLASH", bytes, sizeof bytes);
    RegisterResource(RT_RCDATA, 101, bytes, 2);
    // TResourceStream takes the name before the type, and both match without regard to case.
    TResourceStream stream(HInstance, "splash", "jpeg");
    EXPECT_EQ(stream.Size(), 5);
    unsigned char buffer[8] = {};
    // Asking for 8 bytes returns only the 5 that exist.
    EXPECT_EQ(stream.Read(buffer, 8), 5);
    EXPECT_EQ(buffer[4], 5);
    // Seek returns the new position; the byte at offset 1 is 2.
    EXPECT_EQ(stream.Seek(1, soBeginning), 1);
    EXPECT_EQ(stream.ReadUInt8(), 2);
    // Resource streams are read-only, so writing throws EStreamError.
    EXPECT_THROW(stream.WriteUInt8(0), EStreamError);
    EXPECT_NE(FindResource(HInstance, 101, RT_RCDATA), nullptr);
    // "#101" addresses the same numeric id as 101.
    EXPECT_NE(FindResource(HInstance, "#101", RT_RCDATA), nullptr);
    // Names are looked up within their type only: SPLASH exists as JPEG, not as RT_RCDATA.
    EXPECT_EQ(FindResource(HInstance, "SPLASH", RT_RCDATA), nullptr);
    UnRegisterResource("JPEG", "SPLASH");
    EXPECT_EQ(FindResource(HInstance, "SPLASH", "JPEG"), nullptr);
    // Both entries are removed so that later tests do not see them.
    UnRegisterResource(RT_RCDATA, 101);
}

TEST(Resources, AMissingNameRaisesTheResourceError)
{
    try {
        TResourceStream stream(HInstance, "NO_SUCH_BITMAP", RT_BITMAP);
        ADD_FAILURE() << "no error";
    } catch (const EResNotFound& e) {
        EXPECT_EQ(e.Message(), "Resource NO_SUCH_BITMAP not found");
    }
}

TEST(Resources, BuildTimeResourcesRegisterThroughTheirFunctionWithAUseCount)
{
    EXPECT_EQ(FindResource(HInstance, "TEST_PICTURE", RT_BITMAP), nullptr);
    // Registration is counted: after two registrations the first UnRegister leaves the resource in
    // place, and only the second one removes it.
    RegisterClassesTestResources();
    RegisterClassesTestResources();
    const TResourceEntry* entry = FindResource(HInstance, "test_picture", RT_BITMAP);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Data.size(), 30u);
    EXPECT_EQ(entry->Data[0], 'B');
    UnRegisterClassesTestResources();
    EXPECT_NE(FindResource(HInstance, "TEST_PICTURE", RT_BITMAP), nullptr);
    UnRegisterClassesTestResources();
    EXPECT_EQ(FindResource(HInstance, "TEST_PICTURE", RT_BITMAP), nullptr);
}

TEST(Resources, AFormReadsItsStreamFromTheResourceNamedAfterItsClass)
{
    // The class names must be registered before the form data is read, and the log is cleared so
    // that back() reflects this load alone.
    RegisterTestClasses();
    TestLog().clear();
    RegisterClassesTestForms();
    TTestForm form(nullptr);
    // The resource is looked up by the form's class name, TTestForm, and read into form.
    InitComponentFromResource(&form);
    // The forms are unregistered here, so the second form below finds no resource.
    UnRegisterClassesTestForms();
    EXPECT_EQ(form.Name(), "TestForm");
    EXPECT_EQ(form.Caption(), "Built from the form file");
    EXPECT_EQ(form.Count(), 3);
    auto* panel = dynamic_cast<TWidget*>(form.FindComponent("Panel1"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Color(), clWhite);
    // Form files are UTF-8; their text arrives as Windows-1252.
    EXPECT_EQ(panel->Caption(), "Caf\xE9");
    // Buddy names Panel1 in the form data and is resolved to the panel that was created.
    EXPECT_EQ(form.Buddy(), panel);
    ASSERT_TRUE(form.OnClick().Assigned());
    // The last log entry is Panel1's Loaded, so Loaded ran after the whole form was read.
    EXPECT_EQ(TestLog().back(), "loaded:Panel1");

    TTestForm other(nullptr);
    try {
        InitComponentFromResource(&other);
        ADD_FAILURE() << "no error";
    } catch (const EResNotFound& e) {
        // The message names the class whose resource is missing.
        EXPECT_EQ(e.Message(), "Resource TTestForm not found");
    }
}

TEST(Resources, ResourceStringsComeFromRegisteredTables)
{
    // Two tables share id 100; the table registered later takes precedence until it is
    // unregistered, and then the base entry shows again.
    static const TResStringEntry base[] = {{65504, "Cannot connect"}, {100, "Username"}};
    static const TResStringEntry override[] = {{100, "User name"}};
    RegisterStringTable(base);
    EXPECT_EQ(LoadStr(65504), "Cannot connect");
    EXPECT_EQ(LoadStr(100), "Username");
    RegisterStringTable(override);
    EXPECT_EQ(LoadStr(100), "User name");
    UnRegisterStringTable(override);
    EXPECT_EQ(LoadStr(100), "Username");
    // An unknown id gives an empty string rather than an error.
    EXPECT_EQ(LoadStr(7), "");
    UnRegisterStringTable(base);
    // Once both tables are gone, even 65504 has no string.
    EXPECT_EQ(LoadStr(65504), "");
}
