// Reading and writing component trees through the binary form stream.
#include "tests/platform/classes/TestComponents.h"

#include "platform/classes/TextForm.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Registers the test component classes, so the reader can create them from the class names in the
// stream, and clears the log that several tests compare.
class Streaming : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTestClasses();
        TestLog().clear();
    }
};

// Reads binary form data into a new TTestForm with no owner, which serves as the root; the caller
// owns the result.
std::unique_ptr<TTestForm> ReadForm(const std::string& binary)
{
    auto form = std::make_unique<TTestForm>(nullptr);
    TStringStream stream(binary);
    ReadComponentFromStream(stream, form.get());
    return form;
}

// A form with one of everything.
std::unique_ptr<TTestForm> MakeSampleForm()
{
    auto form = std::make_unique<TTestForm>(nullptr);
    form->SetName("Form1");
    form->SetCaption("Main");
    form->SetColor(clWhite);
    // The form's OnClick is bound to its own method, so the writer can store it as the method name
    // ButtonClick.
    form->SetOnClick(MakeEvent<&TTestForm::ButtonClick>(form.get()));
    // Every component is owned by the form, but parenting is set on its own: Button1's parent is
    // Panel1, which nests it inside Panel1 in the text.
    auto* panel = New<TWidget>(form.get());
    panel->SetName("Panel1");
    panel->SetParentComponent(form.get());
    // -40000 is outside the 16-bit range, so it exercises the 32-bit integer form.
    panel->SetCount(-40000);
    panel->SetEnabled(false);
    panel->SetRatio(2.5);
    panel->SetStyle(tsFancy);
    panel->SetOptions({toAlpha, toGamma});
    panel->SetCursor(crHandPoint);
    panel->SetSmall(200);
    // 1 << 40 is 1099511627776, which is beyond 32 bits and needs the 64-bit form.
    panel->SetBig(std::int64_t{1} << 40);
    // These characters are not in the single-byte set and come out in the text as #8364 and #1046.
    panel->SetWideText(u"\u20AC and \u0416");
    panel->Font()->SetName("Courier New");
    panel->Font()->SetSize(12);
    panel->Lines()->Add("first");
    panel->Lines()->Add("it's");
    // The explicit length of 4 keeps the leading zero byte in the blob.
    panel->Blob() = std::string("\x00\x01\xFE\xFF", 4);
    // Order is given unsorted and must be written in this order.
    panel->Order() = {"Sheet2", "Sheet1"};
    auto* item = static_cast<TTestItem*>(panel->Items()->Add());
    item->SetWidth(64);
    item->SetTitle("Bid");
    // An item with only default values still appears as an empty item...end block.
    panel->Items()->Add();
    auto* button = New<TWidget>(form.get());
    button->SetName("Button1");
    button->SetParentComponent(panel);
    // The handler is bound to the form viewed as a TWidget; the round trip below shows that
    // reading binds WidgetClick on the root form again.
    button->SetOnClick(MakeEvent<&TWidget::WidgetClick>(static_cast<TWidget*>(form.get())));
    // Buddy refers by name to Button1, which appears later in the text than Panel1's properties.
    panel->SetBuddy(button);
    // The timer has no parent and is written directly under the form.
    auto* timer = New<TTestTimer>(form.get());
    timer->SetName("Timer1");
    timer->SetInterval(250);
    return form;
}

// The text of MakeSampleForm: only values that differ from their defaults (Font.Color is absent),
// in the order the properties are declared rather than the order they were set in, with child
// objects after all properties; the quote in it's is doubled.
const char* const kSampleText = "object Form1: TTestForm\r\n"
                                "  Caption = 'Main'\r\n"
                                "  Color = clWhite\r\n"
                                "  OnClick = ButtonClick\r\n"
                                "  object Panel1: TWidget\r\n"
                                "    Count = -40000\r\n"
                                "    Enabled = False\r\n"
                                "    Ratio = 2.5\r\n"
                                "    Style = tsFancy\r\n"
                                "    Options = [toAlpha, toGamma]\r\n"
                                "    Cursor = crHandPoint\r\n"
                                "    Small = 200\r\n"
                                "    Big = 1099511627776\r\n"
                                "    WideText = #8364' and '#1046\r\n"
                                "    Font.Name = 'Courier New'\r\n"
                                "    Font.Size = 12\r\n"
                                "    Items = <\r\n"
                                "      item\r\n"
                                "        Width = 64\r\n"
                                "        Title = 'Bid'\r\n"
                                "      end\r\n"
                                "      item\r\n"
                                "      end>\r\n"
                                "    Lines.Strings = (\r\n"
                                "      'first'\r\n"
                                "      'it''s')\r\n"
                                "    Buddy = Button1\r\n"
                                "    Blob = {\r\n"
                                "      0001FEFF}\r\n"
                                "    Order = (\r\n"
                                "      Sheet2\r\n"
                                "      Sheet1)\r\n"
                                "    object Button1: TWidget\r\n"
                                "      OnClick = WidgetClick\r\n"
                                "    end\r\n"
                                "  end\r\n"
                                "  object Timer1: TTestTimer\r\n"
                                "    Interval = 250\r\n"
                                "  end\r\n"
                                "end\r\n";

}  // namespace

TEST_F(Streaming, WritesOnlyStoredNonDefaultValuesInDeclaredOrder)
{
    auto form = MakeSampleForm();
    // The binary is converted to text so that any mismatch shows up in readable form.
    EXPECT_EQ(ToText(WriteBinary(form.get())), kSampleText);
}

TEST_F(Streaming, BinaryStartsWithTheSignatureAndUsesThePlatformValueTypes)
{
    auto form = std::make_unique<TTestForm>(nullptr);
    form->SetName("F");
    form->SetCount(5);
    form->Items()->Add();
    const std::string bytes = WriteBinary(form.get());
    // Only Count and the collection are written besides the class and the name; Caption and the
    // other defaults are absent.
    const std::string expected = std::string("TPF0") + "\x09TTestForm" +
                                 "\x01"
                                 "F" +
                                 "\x05"
                                 "Count" +
                                 "\x02\x05" +  // vaInt8 5
                                 "\x05"
                                 "Items" +
                                 "\x0E" +                         // vaCollection
                                 "\x01" + std::string(1, '\0') +  // item: list begin, end
                                 std::string(1, '\0') +           // end of collection
                                 std::string(1, '\0') +           // end of properties
                                 std::string(1, '\0');            // end of children
    EXPECT_EQ(bytes, expected);
}

TEST_F(Streaming, RoundTripRestoresEveryValue)
{
    auto original = MakeSampleForm();
    const std::string binary = WriteBinary(original.get());
    auto form = ReadForm(binary);

    EXPECT_EQ(form->Name(), "Form1");
    EXPECT_EQ(form->Caption(), "Main");
    EXPECT_EQ(form->Color(), clWhite);
    // All three components are owned by the form, whatever their parent.
    ASSERT_EQ(form->ComponentCount(), 3);
    auto* panel = dynamic_cast<TWidget*>(form->FindComponent("Panel1"));
    // FindComponent matches names without regard to case.
    auto* button = dynamic_cast<TWidget*>(form->FindComponent("button1"));
    auto* timer = dynamic_cast<TTestTimer*>(form->FindComponent("Timer1"));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(panel->Count(), -40000);
    EXPECT_FALSE(panel->Enabled());
    EXPECT_EQ(panel->Ratio(), 2.5);
    EXPECT_EQ(panel->Style(), tsFancy);
    EXPECT_EQ(panel->Options(), (TTestOptions{toAlpha, toGamma}));
    EXPECT_EQ(panel->Cursor(), crHandPoint);
    EXPECT_EQ(panel->Small(), 200);
    EXPECT_EQ(panel->Big(), std::int64_t{1} << 40);
    EXPECT_EQ(panel->WideText(), u"\u20AC and \u0416");
    EXPECT_EQ(panel->Font()->Name(), "Courier New");
    EXPECT_EQ(panel->Font()->Size(), 12);
    // Font.Color was never written and keeps its default clWindowText.
    EXPECT_EQ(panel->Font()->Color(), clWindowText);
    ASSERT_EQ(panel->Items()->Count(), 2);
    EXPECT_EQ(static_cast<TTestItem*>(panel->Items()->Items(0))->Width(), 64);
    EXPECT_EQ(static_cast<TTestItem*>(panel->Items()->Items(0))->Title(), "Bid");
    EXPECT_EQ(panel->Lines()->Text(), "first\r\nit's\r\n");
    EXPECT_EQ(panel->Blob(), std::string("\x00\x01\xFE\xFF", 4));
    EXPECT_EQ(panel->Order(), (std::vector<AnsiString>{"Sheet2", "Sheet1"}));
    EXPECT_EQ(panel->Buddy(), button);
    EXPECT_EQ(timer->Interval(), 250);
    EXPECT_EQ(button->ParentWidget(), panel);
    EXPECT_EQ(panel->ParentWidget(), form.get());

    // Events are bound to the root's published methods.
    ASSERT_TRUE(form->OnClick().Assigned());
    // OnClick was bound on reading to the form's ButtonClick, which records the sender.
    form->OnClick()(button);
    EXPECT_EQ(form->lastSender, button);
    ASSERT_TRUE(button->OnClick().Assigned());
    // Button1's WidgetClick was bound on the root form, so clicking the button is counted on the
    // form.
    button->OnClick()(button);
    EXPECT_EQ(form->clicks, 1);

    // And it writes back the same bytes.
    EXPECT_EQ(WriteBinary(form.get()), binary);
}

TEST_F(Streaming, ChildrenAreParentedBeforeTheirPropertiesAndLoadedRunsInCreationOrder)
{
    auto original = MakeSampleForm();
    const std::string binary = WriteBinary(original.get());
    // Clears the entries from writing, so that only those from reading are compared.
    TestLog().clear();
    auto form = ReadForm(binary);
    // For each child, insertion into the owner comes first and the parent is set before any
    // property is read (props=0); Loaded runs only after the whole tree is read, root first and
    // then in creation order.
    const std::vector<std::string> expected = {
        "insert:TWidget into Form1",
        "parent:Panel1<-Form1(props=0)",
        "insert:TWidget into Form1",
        "parent:Button1<-Panel1(props=0)",
        "loaded:Form1",
        "loaded:Panel1",
        "loaded:Button1",
        "loaded:Timer1",
    };
    EXPECT_EQ(TestLog(), expected);
}

TEST_F(Streaming, ComponentsAreLoadingWhileReadAndNotAfterwards)
{
    auto form = ReadForm(ToBinary("object F: TTestForm\n object W: TWidget\n Caption = 'x'\n end\nend"));
    auto* w = dynamic_cast<TWidget*>(form->FindComponent("W"));
    ASSERT_NE(w, nullptr);
    // LoadingSeen shows that the widget was in the loading state while its properties were read;
    // afterwards csLoading and csReading are cleared on the child and the root alike.
    EXPECT_TRUE(w->LoadingSeen());
    EXPECT_FALSE(w->HasState(csLoading));
    EXPECT_FALSE(w->HasState(csReading));
    EXPECT_FALSE(form->HasState(csLoading));
}

TEST_F(Streaming, ReferencesResolveAfterTheWholeRootIsRead)
{
    // Buddy names a component that comes later in the stream.
    auto form = ReadForm(ToBinary("object F: TTestForm\n"
                                  "  Buddy = Later\n"
                                  "  FileTheme = F\n"
                                  "  object Later: TWidget\n"
                                  "  end\n"
                                  "end\n"));
    // Later does not exist yet when Buddy is read, so references are resolved only once the whole
    // root has been read.
    EXPECT_EQ(form->Buddy(), form->FindComponent("Later"));
    // A reference may name the root itself.
    EXPECT_EQ(form->FileTheme(), form.get());
}

TEST_F(Streaming, ReferenceToAnotherRootGoesThroughTheGlobalFinders)
{
    auto other = std::make_unique<TTestForm>(nullptr);
    other->SetName("DataModule1");
    // The widget is owned by other and is deleted with it.
    auto* source = new TWidget(other.get());
    source->SetName("Source");
    // The finder maps a root name to a component, and Source is then looked up inside that root;
    // the returned id is used to remove the finder again.
    const int id = RegisterFindGlobalComponent(
        [&](const AnsiString& name) -> TComponent* { return SameText(name, "DataModule1") ? other.get() : nullptr; });
    auto form = ReadForm(ToBinary("object F: TTestForm\n  Buddy = DataModule1.Source\nend\n"));
    // Removed right after reading, because the finder captures other by reference.
    UnregisterFindGlobalComponent(id);
    EXPECT_EQ(form->Buddy(), source);
    // Written back with the other root's name.
    EXPECT_NE(ToText(WriteBinary(form.get())).find("Buddy = DataModule1.Source"), std::string::npos);
}

TEST_F(Streaming, ReadOnlyDefinedPropertyIsReadButNeverWritten)
{
    // OldCount is defined for reading only; its value goes into Count, and writing emits Count
    // instead.
    auto form = ReadForm(ToBinary("object F: TTestForm\n  OldCount = 7\nend\n"));
    EXPECT_EQ(form->Count(), 7);
    EXPECT_EQ(ToText(WriteBinary(form.get())), "object F: TTestForm\r\n  Count = 7\r\nend\r\n");
}

TEST_F(Streaming, RootIsCreatedFromItsRegisteredClassWhenNoneIsGiven)
{
    TStringStream stream(ToBinary("object Made: TTestForm\n  Count = 2\nend\n"));
    // With no root given, the reader creates the registered class named in the stream, and the
    // caller takes ownership.
    std::unique_ptr<TComponent> root(ReadComponentFromStream(stream, nullptr));
    auto* form = dynamic_cast<TTestForm*>(root.get());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Name(), "Made");
    EXPECT_EQ(form->Count(), 2);
}

TEST_F(Streaming, ErrorsNameWhatWentWrong)
{
    struct Case {
        const char* name;
        const char* text;
        const char* message;
    };
    // Property errors carry the prefix "Error reading" followed by component and property path,
    // while class and name errors do not; the duplicate check ignores case, so X and x clash.
    const Case cases[] = {
        {"unknown property", "object F: TTestForm\n  Nope = 1\nend",
         "Error reading F.Nope: Property Nope does not exist"},
        {"unknown enum identifier", "object F: TTestForm\n  Style = tsWeird\nend",
         "Error reading F.Style: Invalid property value"},
        {"wrong value kind", "object F: TTestForm\n  Count = 'text'\nend",
         "Error reading F.Count: Invalid property value"},
        {"unknown method", "object F: TTestForm\n  OnClick = Missing\nend",
         "Error reading F.OnClick: Method 'Missing' not found"},
        {"unresolved reference", "object F: TTestForm\n  Buddy = Ghost\nend",
         "Error reading F.Buddy: Unresolved reference to 'Ghost'"},
        {"bad path", "object F: TTestForm\n  Count.X = 1\nend", "Error reading F.Count.X: Invalid property path"},
        {"unknown class", "object F: TTestForm\n  object X: TNoSuchClass\n  end\nend", "Class TNoSuchClass not found"},
        {"duplicate name", "object F: TTestForm\n  object X: TWidget\n  end\n  object x: TWidget\n  end\nend",
         "A component named x already exists"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh form, so a failure in one case leaves nothing behind for the
        // next.
        auto form = std::make_unique<TTestForm>(nullptr);
        TStringStream stream(ToBinary(c.text));
        try {
            ReadComponentFromStream(stream, form.get());
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        // Even after a failure the root must not be left in the loading state.
        EXPECT_FALSE(form->HasState(csLoading));
    }
}

TEST_F(Streaming, MalformedBinaryRaisesReadError)
{
    const std::string good = ToBinary("object F: TTestForm\n  Caption = 'abc'\nend");
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The cases are an altered signature, no bytes at all, data cut 5 bytes short, and a 28-byte
    // stream whose string length runs past its end; each must raise EReadError.
    const Case cases[] = {
        {"no signature", "TPF1" + good.substr(4)},
        {"empty", ""},
        {"cut in the middle", good.substr(0, good.size() - 5)},
        {"long string past the end", std::string("TPF0\x09TTestForm\x01"
                                                 "F\x07"
                                                 "Caption\x0C\xFF\xFF\xFF\x7F",
                                                 28)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto form = std::make_unique<TTestForm>(nullptr);
        TStringStream stream(c.bytes);
        EXPECT_THROW(ReadComponentFromStream(stream, form.get()), EReadError);
    }
}

TEST_F(Streaming, NestedReaderAndWriterWorkOnAMemoryStreamInsideBinaryData)
{
    // A property list written by a nested writer and read back by a nested reader.
    auto form = MakeSampleForm();
    auto* panel = dynamic_cast<TWidget*>(form->FindComponent("Panel1"));
    TMemoryStream outer;
    TWriter writer(outer);
    writer.SetRoot(form.get());
    TMemoryStream inner;
    {
        // The nested writer writes to inner and is constructed from the outer writer, whose root
        // has been set; the block ends it before inner is read.
        TWriter nested(inner, writer);
        nested.WriteListBegin();
        nested.WriteProperties(panel->Font());
        nested.WriteListEnd();
    }
    TTestFont copy;
    // Rewinds inner, which the writer left at its end.
    inner.SetPosition(0);
    TReader reader(outer);
    reader.SetRoot(form.get());
    // The nested reader reads inner and is constructed from the outer reader, whose root has been
    // set; the outer stream itself is never read.
    TReader nested(inner, reader);
    nested.ReadListBegin();
    // Reads one property per pass until the end-of-list marker.
    while (!nested.EndOfList())
        nested.ReadProperty(&copy);
    nested.ReadListEnd();
    EXPECT_EQ(copy.Name(), "Courier New");
    EXPECT_EQ(copy.Size(), 12);
}

TEST_F(Streaming, ReaderPrimitivesReadWhatTheWriterWrote)
{
    TMemoryStream stream;
    {
        TWriter w(stream);
        // The first four values need the 8-, 16-, 32- and 64-bit forms, as the NextValue checks
        // below confirm.
        w.WriteInteger(-1);
        w.WriteInteger(300);
        w.WriteInteger(70000);
        w.WriteInteger(std::int64_t{-1} << 40);
        w.WriteBoolean(true);
        w.WriteFloat(-0.1);
        w.WriteString(std::string(300, 'x'));
        w.WriteIdent("clRed");
        // The identifier nil gets its own value type, vaNil, instead of a plain identifier.
        w.WriteIdent("nil");
        w.WriteCurrency(Currency::FromRaw(12345));
        w.WriteDate(45000.5);
        w.WriteSingle(1.5f);
    }
    stream.SetPosition(0);
    TReader r(stream);
    EXPECT_EQ(r.NextValue(), vaInt8);
    EXPECT_EQ(r.ReadInteger(), -1);
    EXPECT_EQ(r.NextValue(), vaInt16);
    EXPECT_EQ(r.ReadInteger(), 300);
    EXPECT_EQ(r.NextValue(), vaInt32);
    EXPECT_EQ(r.ReadInteger(), 70000);
    EXPECT_EQ(r.NextValue(), vaInt64);
    EXPECT_EQ(r.ReadInt64(), std::int64_t{-1} << 40);
    EXPECT_TRUE(r.ReadBoolean());
    EXPECT_EQ(r.NextValue(), vaExtended);
    // Exact equality: -0.1 survives the extended encoding unchanged.
    EXPECT_EQ(r.ReadFloat(), -0.1);
    EXPECT_EQ(r.NextValue(), vaLString);
    EXPECT_EQ(r.ReadString(), std::string(300, 'x'));
    EXPECT_EQ(r.ReadIdent(), "clRed");
    EXPECT_EQ(r.NextValue(), vaNil);
    EXPECT_EQ(r.ReadIdent(), "nil");
    EXPECT_EQ(r.ReadCurrency().Raw(), 12345);
    EXPECT_EQ(r.ReadDate(), 45000.5);
    EXPECT_EQ(r.ReadSingle(), 1.5);
    // Every byte that was written has been consumed.
    EXPECT_EQ(stream.Position(), stream.Size());
}

// Every integer goes in the smallest signed form and reads back with its
// sign, at each form's edges.
TEST_F(Streaming, IntegersKeepTheirSignAtEveryWidth)
{
    struct TCase {
        std::int64_t value;
        TValueType type;
    };
    // Each width is tested at its edges: 127 is still vaInt8 but 128 needs vaInt16, and -32768 is
    // vaInt16 while -32769 needs vaInt32.
    const TCase cases[] = {
        {-128, vaInt8},
        {127, vaInt8},
        {-129, vaInt16},
        {-200, vaInt16},
        {-32768, vaInt16},
        {128, vaInt16},
        {32767, vaInt16},
        {-32769, vaInt32},
        {32768, vaInt32},
        {std::numeric_limits<std::int32_t>::min(), vaInt32},
        {std::numeric_limits<std::int32_t>::max(), vaInt32},
        {std::int64_t{std::numeric_limits<std::int32_t>::min()} - 1, vaInt64},
        {std::numeric_limits<std::int64_t>::min(), vaInt64},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.value);
        TMemoryStream stream;
        {
            TWriter w(stream);
            w.WriteInteger(k.value);
        }
        stream.SetPosition(0);
        TReader r(stream);
        EXPECT_EQ(r.NextValue(), k.type);
        // ReadInt64 accepts every width and restores the sign.
        EXPECT_EQ(r.ReadInt64(), k.value);
    }
    // A negative 16-bit property through a whole form and its text form.
    auto form = std::make_unique<TTestForm>(nullptr);
    form->SetName("F");
    form->SetCount(-300);
    const std::string binary = WriteBinary(form.get());
    EXPECT_NE(ToText(binary).find("Count = -300"), std::string::npos);
    EXPECT_EQ(ReadForm(binary)->Count(), -300);
    // Reading back the text form gives -300 as well, so the text parser keeps the sign too.
    EXPECT_EQ(ReadForm(ToBinary(ToText(binary)))->Count(), -300);
}

TEST_F(Streaming, ExtendedNumbersConvertBothWays)
{
    struct Case {
        const char* name;
        double value;
        std::uint8_t bytes[10];
    };
    // Each case pairs a double with its expected ten bytes, and both directions are checked.
    const Case cases[] = {
        {"one", 1.0, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
        {"minus two", -2.0, {0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0}},
        {"zero", 0.0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"one and a half", 1.5, {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x3F}},
        {"smallest subnormal", 4.9406564584124654e-324, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xCD, 0x3B}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint8_t out[10];
        DoubleToExtended(c.value, out);
        EXPECT_EQ(std::vector<std::uint8_t>(out, out + 10), std::vector<std::uint8_t>(c.bytes, c.bytes + 10));
        // Exact equality: the conversion must not lose anything for these values, the smallest
        // subnormal included.
        EXPECT_EQ(ExtendedToDouble(c.bytes), c.value);
    }
}

TEST_F(Streaming, ASecondFormOfTheSameKindTakesTheNextFreeName)
{
    const std::string binary = ToBinary("object Dialog: TTestForm\nend\n");
    // Both forms share this owner, so on the second read the name Dialog is already taken and the
    // reader appends _1.
    TComponent application(nullptr);
    auto* first = new TTestForm(&application);
    auto* second = new TTestForm(&application);
    TStringStream s1(binary);
    ReadComponentFromStream(s1, first);
    TStringStream s2(binary);
    ReadComponentFromStream(s2, second);
    EXPECT_EQ(first->Name(), "Dialog");
    EXPECT_EQ(second->Name(), "Dialog_1");
}

TEST_F(Streaming, AnAncestorDecidesWhatADescendentWrites)
{
    TTestForm ancestor(nullptr);
    ancestor.SetName("Base");
    ancestor.SetCaption("Same");
    ancestor.SetCount(3);
    TTestForm form(nullptr);
    form.SetName("Derived");
    form.SetCaption("Same");
    form.SetCount(0);
    TMemoryStream stream;
    TWriter writer(stream);
    // WriteDescendent compares each property with the ancestor's value instead of the class
    // default.
    writer.WriteDescendent(&form, &ancestor);
    const std::string binary(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
    // Caption equals the ancestor's and is skipped; Count differs from it
    // (though it is the default) and is written.
    EXPECT_EQ(ToText(binary), "object Derived: TTestForm\r\n  Count = 0\r\nend\r\n");
    // The component was handed the ancestor while it was written.
    EXPECT_EQ(form.ancestorSeen, &ancestor);
}

TEST_F(Streaming, DefinePropertiesSeesTheAncestorsComponentOfTheSameName)
{
    TTestForm ancestor(nullptr);
    ancestor.SetName("Base");
    auto* basePanel = new TWidget(&ancestor);
    basePanel->SetName("Panel1");
    TTestForm form(nullptr);
    form.SetName("Derived");
    auto* panel = new TWidget(&form);
    panel->SetName("Panel1");
    // Ancestor components are matched by name: Panel1 finds the ancestor's Panel1, but Extra has
    // no counterpart.
    panel->SetParentComponent(&form);
    auto* extra = new TWidget(&form);
    extra->SetName("Extra");
    extra->SetParentComponent(&form);
    TMemoryStream stream;
    TWriter writer(stream);
    writer.WriteDescendent(&form, &ancestor);
    EXPECT_EQ(panel->ancestorSeen, basePanel);
    EXPECT_EQ(extra->ancestorSeen, nullptr);
}

namespace {

// Records its size at construction as the default of each instance.
class TSizedShape : public TPersistent {
    MG_CLASS(TSizedShape, TPersistent)

    explicit TSizedShape(int initial = 20) : size_(initial), defaultSize_(initial) {}
    static void Publish(TPublisher<TSizedShape>& p)
    {
        // InstanceDefault takes the default from DefaultSize of the object under test, not from
        // one value for the whole class.
        p.Property("Size", &TSizedShape::Size, &TSizedShape::SetSize).InstanceDefault(&TSizedShape::DefaultSize);
    }
    int Size() const { return size_; }
    void SetSize(int v) { size_ = v; }
    int DefaultSize() const { return defaultSize_; }

private:
    int size_;
    int defaultSize_;
};

}  // namespace

TEST_F(Streaming, PerInstanceDefaultsAreRecordedByTheConstructor)
{
    TSizedShape bar(20);
    TSizedShape pie(8);
    const TPropInfo& size = *GetPropInfo(&bar, "Size");
    // bar (20) and pie (8) each equal their own default.
    EXPECT_TRUE(IsDefaultPropValue(&bar, size));
    EXPECT_TRUE(IsDefaultPropValue(&pie, size));
    pie.SetSize(20);
    // Setting pie to 20 leaves it differing from its own default of 8, even though 20 is bar's
    // default.
    EXPECT_FALSE(IsDefaultPropValue(&pie, size));
}
