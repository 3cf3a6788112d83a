// Published properties reached by name.
#include "tests/platform/classes/TestComponents.h"

#include <gtest/gtest.h>

TEST(TypInfo, PropertiesAreFoundByNameInAnyCase)
{
    TWidget w(nullptr);
    // Lookup ignores case, and ancestor properties such as Tag count too. A null instance gives
    // false rather than throwing.
    EXPECT_TRUE(IsHasProperty(&w, "uistyle"));
    EXPECT_TRUE(IsHasProperty(&w, "FILETHEME"));
    EXPECT_TRUE(IsHasProperty(&w, "Tag"));
    EXPECT_FALSE(IsHasProperty(&w, "Nope"));
    EXPECT_FALSE(IsHasProperty(nullptr, "Tag"));
    const TPropInfo* prop = GetPropInfo(&w, "options");
    ASSERT_NE(prop, nullptr);
    // The found entry keeps its declared spelling, whatever case was asked for.
    EXPECT_EQ(prop->Name, "Options");
    EXPECT_EQ(prop->Kind(), tkSet);
}

TEST(TypInfo, PropertyListKeepsDeclaredOrderAncestorsFirst)
{
    // TTestForm publishes no properties of its own, so its list is the TComponent ones, Name then
    // Tag, followed by TWidget's in Publish order, ending with OnClick. Published methods are not
    // in the list.
    const auto list = GetPropList(TTestForm::StaticClass());
    ASSERT_GE(list.size(), 4u);
    EXPECT_EQ(list[0]->Name, "Name");
    EXPECT_EQ(list[1]->Name, "Tag");
    EXPECT_EQ(list[2]->Name, "Count");
    EXPECT_EQ(list[3]->Name, "Enabled");
    EXPECT_EQ(list.back()->Name, "OnClick");
}

TEST(TypInfo, KindsFollowTheGetterTypes)
{
    struct Case {
        const char* name;
        TTypeKind kind;
    };
    const Case cases[] = {
        {"Count", tkInteger},     {"Enabled", tkEnumeration}, {"Ratio", tkFloat},   {"Caption", tkLString},
        {"Style", tkEnumeration}, {"Options", tkSet},         {"Color", tkInteger}, {"Cursor", tkInteger},
        {"Big", tkInt64},         {"WideText", tkWString},    {"Font", tkClass},    {"Buddy", tkClass},
        {"OnClick", tkMethod},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TPropInfo* prop = GetPropInfo(TWidget::StaticClass(), c.name);
        ASSERT_NE(prop, nullptr);
        EXPECT_EQ(prop->Kind(), c.kind);
    }
    // bool maps to an enumeration flagged as boolean. TColor and TCursor are both integers, but
    // TColor keeps its own type name and TCursor has a signed-word ordinal type.
    EXPECT_TRUE(GetPropInfo(TWidget::StaticClass(), "Enabled")->PropType->IsBoolean());
    EXPECT_EQ(GetPropInfo(TWidget::StaticClass(), "Color")->PropType->Name, "TColor");
    EXPECT_EQ(GetPropInfo(TWidget::StaticClass(), "Cursor")->PropType->OrdType, otSWord);
}

TEST(TypInfo, ValuesAreReadAndWrittenThroughTheRealAccessors)
{
    TWidget w(nullptr);
    SetOrdProp(&w, "Count", 42);
    EXPECT_EQ(w.Count(), 42);
    EXPECT_EQ(GetOrdProp(&w, "count"), 42);
    SetStrProp(&w, "Caption", "Hello");
    EXPECT_EQ(w.Caption(), "Hello");
    EXPECT_EQ(GetStrProp(&w, "Caption"), "Hello");
    SetFloatProp(&w, "Ratio", 0.25);
    EXPECT_EQ(GetFloatProp(&w, "Ratio"), 0.25);
    // Enum identifiers match in any case but read back in their declared spelling.
    SetEnumProp(&w, "Style", "TSBOLD");
    EXPECT_EQ(w.Style(), tsBold);
    EXPECT_EQ(GetEnumProp(&w, "Style"), "tsBold");
    SetSetProp(&w, "Options", "[toBeta, toGamma]");
    EXPECT_EQ(w.Options(), (TTestOptions{toBeta, toGamma}));
    // Sets read back with no space after the comma, even though the input had one.
    EXPECT_EQ(GetSetProp(&w, "Options"), "[toBeta,toGamma]");
    SetOrdProp(&w, "Enabled", 0);
    EXPECT_FALSE(w.Enabled());
    // Dotted paths walk the sub-objects.
    SetOrdProp(&w, "Font.Size", 14);
    EXPECT_EQ(w.Font()->Size(), 14);
    EXPECT_EQ(GetObjectProp(&w, "Font"), w.Font());
}

TEST(TypInfo, EnumAndObjectSettersRunEvenForTheSameValue)
{
    TWidget theme(nullptr);
    TWidget w(nullptr);
    // Both calls reach SetUIStyle, so the count is 2 and not 1.
    SetOrdProp(&w, "UIStyle", tsPlain);
    SetOrdProp(&w, "UIStyle", tsPlain);
    EXPECT_EQ(w.uiStyleSets, 2);
    SetObjectProp(&w, "FileTheme", &theme);
    SetObjectProp(&w, "FileTheme", &theme);
    EXPECT_EQ(w.fileThemeSets, 2);
    EXPECT_EQ(GetObjectProp(&w, "FileTheme"), &theme);
    // Setting FileTheme to null is accepted and clears the reference.
    SetObjectProp(&w, "FileTheme", nullptr);
    EXPECT_EQ(w.FileTheme(), nullptr);
}

TEST(TypInfo, ErrorsNameTheProperty)
{
    TWidget w(nullptr);
    TTestTimer timer(nullptr);
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* message;
    };
    // Every failure raises EPropertyError. A path error names only the segment that failed, so
    // "Font.Weight" reports Weight. A wrong-kind error names the property's actual type.
    const Case cases[] = {
        {"missing name", [&] { SetOrdProp(&w, "UIStyle2", 1); }, "Property UIStyle2 does not exist"},
        {"missing on another class", [&] { SetObjectProp(&timer, "FileTheme", &w); },
         "Property FileTheme does not exist"},
        {"missing in a path", [&] { (void)GetOrdProp(&w, "Font.Weight"); }, "Property Weight does not exist"},
        {"wrong kind", [&] { SetOrdProp(&w, "Caption", 1); }, "Invalid property type: AnsiString"},
        {"unknown identifier", [&] { SetEnumProp(&w, "Style", "tsNone"); }, "Invalid property value"},
        {"wrong object class", [&] { SetObjectProp(&w, "FileTheme", &timer); }, "Invalid property value"},
        {"read-only", [&] { SetObjectProp(&w, "Font", nullptr); }, "Property Font is read-only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "no error";
        } catch (const EPropertyError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST(TypInfo, EventsAreSetByMethodAndNamedByTheirPublishedName)
{
    TTestForm form(nullptr);
    TWidget button(&form);
    // The event is bound to the form's ButtonClick and turned into a raw method value for
    // SetMethodProp.
    TMethod method = MakeEvent<&TTestForm::ButtonClick>(&form).ToMethod();
    SetMethodProp(&button, "OnClick", method);
    ASSERT_TRUE(button.OnClick().Assigned());
    button.OnClick()(&button);
    EXPECT_EQ(form.lastSender, &button);
    EXPECT_EQ(PublishedMethodName(&form, GetMethodProp(&button, "OnClick")), "ButtonClick");
    // The name is looked up in the given instance's class. TWidget publishes no ButtonClick, so
    // asking through the button gives an empty name.
    EXPECT_EQ(PublishedMethodName(&button, GetMethodProp(&button, "OnClick")), "");
    // Method lookup ignores case and finds WidgetClick, which is published by the TWidget
    // ancestor.
    ASSERT_NE(FindPublishedMethod(TTestForm::StaticClass(), "widgetclick"), nullptr);
}

TEST(TypInfo, DefaultsAndStoredTestsDecideWhatIsWritten)
{
    TWidget w(nullptr);
    const TPropInfo& count = *GetPropInfo(&w, "Count");
    const TPropInfo& ratio = *GetPropInfo(&w, "Ratio");
    const TPropInfo& caption = *GetPropInfo(&w, "Caption");
    const TPropInfo& fontName = *GetPropInfo(w.Font(), "Name");
    // Count has a declared default of 0. Ratio and Caption have none, yet they still count as
    // default while zero or empty.
    EXPECT_TRUE(IsDefaultPropValue(&w, count));
    EXPECT_TRUE(IsDefaultPropValue(&w, ratio));
    EXPECT_TRUE(IsDefaultPropValue(&w, caption));
    // With its initial "Arial" the font name is not stored. Once set to "Tahoma" at 769,
    // IsNameStored makes it stored.
    EXPECT_FALSE(IsStoredProp(w.Font(), fontName));
    w.SetCount(1);
    w.SetRatio(0.5);
    w.SetCaption("x");
    w.Font()->SetName("Tahoma");
    EXPECT_FALSE(IsDefaultPropValue(&w, count));
    EXPECT_FALSE(IsDefaultPropValue(&w, ratio));
    EXPECT_FALSE(IsDefaultPropValue(&w, caption));
    EXPECT_TRUE(IsStoredProp(w.Font(), fontName));
}
