// The field classes: reading and writing values of every kind, their native
// forms, conversions and the exact texts of their errors; TFields and
// TFieldDefs.
#include "tests/platform/db/DbTestSupport.h"

#include "platform/db/BinaryField.h"
#include "platform/db/BlobField.h"
#include "platform/db/BooleanField.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/DateTimeField.h"
#include "platform/db/NumericField.h"
#include "platform/db/ObjectField.h"
#include "platform/db/StringField.h"
#include "platform/db/VariantField.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// This one moment fills column DT in OpenValues and is the expected value in several tests.
const TDateTime kHired = EncodeDateTime(2001, 2, 3, 10, 20, 30, 0);

// One column of every common kind; row 0 holds values, row 1 only nulls.
std::unique_ptr<TVectorDataSet> OpenValues()
{
    auto values = std::make_unique<TVectorDataSet>(nullptr);
    values->SetName("Values");
    values->AddDef("S", ftString, 10);
    values->AddDef("I", ftInteger);
    values->AddDef("Small", ftSmallint);
    values->AddDef("W", ftWord);
    values->AddDef("L", ftLargeint);
    values->AddDef("F", ftFloat);
    values->AddDef("C", ftCurrency);
    // For ftBCD the size 4 is the number of decimals kept: 1.23456 written later reads back as
    // "1.2346".
    values->AddDef("B", ftBCD, 4);
    values->AddDef("FB", ftFMTBcd, 3);
    values->AddDef("D", ftDate);
    values->AddDef("T", ftTime);
    values->AddDef("DT", ftDateTime);
    values->AddDef("Bool", ftBoolean);
    values->AddDef("WS", ftWideString, 10);
    values->AddDef("VB", ftVarBytes, 4);
    values->AddDef("M", ftMemo);
    // Values go in column order: S, I, Small, W, L, F, C, B, FB, D, T, DT, Bool, WS, VB, M. C gets
    // the double 19.99, B a Currency 12.5, and 1 << 40 is 1099511627776, beyond 32 bits.
    values->AddRow({"42", 7, -5, 65535, static_cast<long long>(1) << 40, 2.5, 19.99, Currency::FromDouble(12.5),
                    StrToBcd("123.456", TFormatSettings{}), Variant::FromDate(EncodeDate(2001, 2, 3)),
                    Variant::FromDate(EncodeTime(10, 20, 30, 0)), Variant::FromDate(kHired), true,
                    WideString(u"Z\u00FCrich"), "\x01\x02", "memo text"});
    // An empty row makes every column of row 1 null, which NullValuesReadAsEmptyAndZero walks
    // through.
    values->AddRow({});
    // Opened here so each test starts on row 0 with default fields for all sixteen columns.
    values->Open();
    return values;
}

}  // namespace

// ============================================================================
// Reading
// ============================================================================

TEST(TField, ReadsConvertBetweenKinds)
{
    auto values = OpenValues();
    auto field = [&](const char* name) { return values->FieldByName(name); };
    // Each case turns its read into text, so one loop can compare results of every type.
    struct Case {
        const char* name;
        std::function<std::string()> read;
        std::string expected;
    };
    // Some cases need explanation: 1099511627776 read as a 32-bit integer clamps to 2147483647,
    // and 2.5 read as an integer gives 2, the even neighbour. Dates print day/month/year. The text
    // "42" reads as false through AsBoolean instead of raising an error.
    const Case cases[] = {
        {"string as integer", [&] { return std::to_string(field("S")->AsInteger()); }, "42"},
        {"string as float", [&] { return FloatToStr(field("S")->AsFloat()); }, "42"},
        {"integer as text", [&] { return field("I")->AsString(); }, "7"},
        {"integer as float", [&] { return FloatToStr(field("I")->AsFloat()); }, "7"},
        {"small integer", [&] { return field("Small")->AsString(); }, "-5"},
        {"word", [&] { return std::to_string(field("W")->AsInteger()); }, "65535"},
        {"large integer", [&] { return field("L")->AsString(); }, "1099511627776"},
        {"large integer as integer saturates", [&] { return std::to_string(field("L")->AsInteger()); }, "2147483647"},
        {"float as text", [&] { return field("F")->AsString(); }, "2.5"},
        {"float as integer rounds halves to even", [&] { return std::to_string(field("F")->AsInteger()); }, "2"},
        {"currency field", [&] { return field("C")->AsString(); }, "19.99"},
        {"currency field as currency", [&] { return CurrToStr(field("C")->AsCurrency()); }, "19.99"},
        {"BCD field", [&] { return field("B")->AsString(); }, "12.5"},
        {"BCD field as float", [&] { return FloatToStr(field("B")->AsFloat()); }, "12.5"},
        {"FMT-BCD field", [&] { return field("FB")->AsString(); }, "123.456"},
        {"FMT-BCD as currency", [&] { return CurrToStr(field("FB")->AsCurrency()); }, "123.456"},
        {"date", [&] { return field("D")->AsString(); }, "03/02/2001"},
        {"time", [&] { return field("T")->AsString(); }, "10:20:30"},
        {"date-time", [&] { return field("DT")->AsString(); }, "03/02/2001 10:20:30"},
        {"date-time as float", [&] { return FloatToStr(field("DT")->AsFloat()); }, FloatToStr(kHired)},
        {"boolean", [&] { return field("Bool")->AsString(); }, "True"},
        {"wide string as 8-bit text", [&] { return field("WS")->AsString(); }, "Z\xFCrich"},
        {"variable bytes", [&] { return field("VB")->AsString(); }, "\x01\x02"},
        {"memo", [&] { return field("M")->AsString(); }, "memo text"},
        {"string as boolean", [&] { return std::to_string(field("S")->AsBoolean()); }, "0"},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE adds the case's label to any failure reported by the check below.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.read(), c.expected);
    }
    // AsWideString returns the stored UTF-16 text, whereas AsString above gave the 8-bit form.
    EXPECT_EQ(field("WS")->AsWideString(), u"Z\u00FCrich");
    EXPECT_DOUBLE_EQ(field("DT")->AsDateTime(), kHired);
    // Value() carries each column's own variant type. The BCD column comes back as varCurrency,
    // FMT-BCD as varFMTBcd, and variable bytes as a byte array.
    EXPECT_EQ(field("D")->Value().VarType(), varDate);
    EXPECT_EQ(field("I")->Value().VarType(), varInteger);
    EXPECT_EQ(field("Small")->Value().VarType(), varSmallint);
    EXPECT_EQ(field("L")->Value().VarType(), varInt64);
    EXPECT_EQ(field("B")->Value().VarType(), varCurrency);
    EXPECT_EQ(field("FB")->Value().VarType(), varFMTBcd);
    EXPECT_EQ(field("VB")->Value().VarType(), varArray | varByte);
}

// Text is read through a buffer on the stack up to 255 characters and
// through the heap beyond; both give the whole value, and a null after a
// long value reads as empty.
TEST(TField, StringsOfEveryLengthReadWhole)
{
    TVectorDataSet values(nullptr);
    // 255 is the longest read through the stack buffer and 256 the shortest through the heap. The
    // sizes 1 and 254 and the larger ones test both paths away from that edge.
    const int sizes[] = {1, 254, 255, 256, 300, 1000};
    for (int size : sizes)
        values.AddDef("S" + std::to_string(size), ftString, size);
    std::vector<std::string> texts;
    for (int size : sizes)
        texts.push_back(std::string(static_cast<size_t>(size), static_cast<char>('a' + size % 26)));
    values.AddRow({texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]});
    // Row 1 puts short values and a null (S256) after long ones, to show that nothing from row 0
    // carries over.
    values.AddRow({"x", "y", "z", Variant::Null(), "short", ""});
    values.Open();
    for (size_t i = 0; i < std::size(sizes); ++i) {
        SCOPED_TRACE(sizes[i]);
        EXPECT_EQ(values.Fields()->Fields(static_cast<int>(i))->AsString(), texts[i]);
    }
    values.Next();
    EXPECT_EQ(values.FieldByName("S256")->AsString(), "");
    EXPECT_TRUE(values.FieldByName("S256")->IsNull());
    EXPECT_EQ(values.FieldByName("S300")->AsString(), "short");
    EXPECT_EQ(values.FieldByName("S255")->AsString(), "z");
}

TEST(TField, NullValuesReadAsEmptyAndZero)
{
    auto values = OpenValues();
    values->Next();
    // Every field, whatever its type, is null in row 1 and reads as empty text.
    for (TField* field : values->Fields()->List()) {
        SCOPED_TRACE(field->FieldName());
        EXPECT_TRUE(field->IsNull());
        EXPECT_TRUE(field->Value().IsNull());
        EXPECT_EQ(field->AsString(), "");
    }
    // Numbers, date-times and booleans read a null as zero or false without raising an error.
    EXPECT_EQ(values->FieldByName("I")->AsInteger(), 0);
    EXPECT_EQ(values->FieldByName("F")->AsFloat(), 0.0);
    EXPECT_EQ(values->FieldByName("DT")->AsDateTime(), 0.0);
    EXPECT_FALSE(values->FieldByName("Bool")->AsBoolean());
}

TEST(TField, TheNativeFormsAreThePlatforms)
{
    auto values = OpenValues();
    std::int32_t day = 0;
    // With one argument, GetData copies the native buffer form. Passing false as the second
    // argument gives the form that TField values use instead.
    ASSERT_TRUE(values->FieldByName("D")->GetData(&day));
    EXPECT_EQ(day, DateTimeToTimeStamp(EncodeDate(2001, 2, 3)).Date);
    EXPECT_EQ(day, 730519) << "days since 0001-01-01, that day being day 1";
    std::int32_t milliseconds = 0;
    ASSERT_TRUE(values->FieldByName("T")->GetData(&milliseconds));
    // A time's native form is milliseconds since midnight: 10:20:30 is 37230 seconds, which is
    // 37230000.
    EXPECT_EQ(milliseconds, (10 * 3600 + 20 * 60 + 30) * 1000);
    double stamp = 0;
    ASSERT_TRUE(values->FieldByName("DT")->GetData(&stamp));
    // A date-time's native form is a millisecond count held in a double, derived through a time
    // stamp.
    EXPECT_EQ(stamp, TimeStampToMSecs(DateTimeToTimeStamp(kHired)));
    TDateTime value = 0;
    ASSERT_TRUE(values->FieldByName("DT")->GetData(&value, false));
    EXPECT_DOUBLE_EQ(value, kHired);
    TBcd bcd;
    ASSERT_TRUE(values->FieldByName("B")->GetData(&bcd));
    EXPECT_EQ(BcdToStr(bcd), "12.5");
    Currency amount;
    // The BCD column can also be copied out as Currency when the native flag is false.
    ASSERT_TRUE(values->FieldByName("B")->GetData(&amount, false));
    EXPECT_EQ(amount, Currency::FromDouble(12.5));
    WideString wide;
    ASSERT_TRUE(values->FieldByName("WS")->GetData(&wide, false));
    EXPECT_EQ(wide, u"Z\u00FCrich");
    // Native sizes: the wide string of 10 characters needs 10 * 2 + 2 = 22 and the string of size
    // 10 needs 11. The BCD takes 34, the 4 variable bytes take 6 and the boolean takes 2.
    EXPECT_EQ(values->FieldByName("WS")->DataSize(), 22);
    EXPECT_EQ(values->FieldByName("S")->DataSize(), 11);
    EXPECT_EQ(values->FieldByName("B")->DataSize(), 34);
    EXPECT_EQ(values->FieldByName("VB")->DataSize(), 6);
    EXPECT_EQ(values->FieldByName("Bool")->DataSize(), 2);

    values->Edit();
    // Writing a date-time into a date field drops the time of day; 15:00 is lost.
    values->FieldByName("D")->SetAsDateTime(EncodeDateTime(2004, 5, 6, 15, 0, 0, 0));
    EXPECT_EQ(values->FieldByName("D")->AsDateTime(), EncodeDate(2004, 5, 6)) << "a date keeps no time";
    values->FieldByName("Bool")->SetAsBoolean(true);
    std::int16_t flag = 0;
    // The boolean's native form is a 16-bit integer.
    ASSERT_TRUE(values->FieldByName("Bool")->GetData(&flag));
    EXPECT_EQ(flag, -1) << "true is every bit set";
}

// ============================================================================
// Writing
// ============================================================================

TEST(TField, WritesStoreAndReadBack)
{
    auto values = OpenValues();
    values->Edit();
    auto field = [&](const char* name) { return values->FieldByName(name); };
    // S is a string field, so an integer written to it is stored as its text.
    field("S")->SetAsInteger(-12);
    EXPECT_EQ(field("S")->AsString(), "-12");
    field("S")->SetAsString("abcdefghijklmn");
    EXPECT_EQ(field("S")->AsString(), "abcdefghij") << "cut to the field's size";
    field("I")->SetAsFloat(3.5);
    EXPECT_EQ(field("I")->AsInteger(), 4) << "halves to even";
    field("I")->SetAsString("-20");
    EXPECT_EQ(field("I")->AsInteger(), -20);
    // -9000000000 is outside the 32-bit range; the Largeint column holds it whole.
    field("L")->SetAsString("-9000000000");
    EXPECT_EQ(field("L")->AsLargeInt(), -9000000000LL);
    // A variant holding text is converted by the float field, so "0.125" is stored as 0.125.
    field("F")->SetValue(Variant("0.125"));
    EXPECT_EQ(field("F")->AsFloat(), 0.125);
    field("B")->SetAsFloat(1.23456);
    EXPECT_EQ(field("B")->AsString(), "1.2346") << "four decimals";
    field("FB")->SetAsString("-0.5");
    EXPECT_EQ(field("FB")->AsString(), "-0.5");
    // Date-time text is parsed in the same day/month/year order the fields print it.
    field("DT")->SetAsString("31/12/1999 23:59:58");
    EXPECT_EQ(field("DT")->AsString(), "31/12/1999 23:59:58");
    field("T")->SetValue(Variant::FromDate(EncodeTime(1, 2, 3, 0)));
    EXPECT_EQ(field("T")->AsString(), "01:02:03");
    field("WS")->SetAsWideString(u"\u0416\u0416");
    EXPECT_EQ(field("WS")->AsWideString(), u"\u0416\u0416");
    field("VB")->SetValue(Variant::FromBytes({9, 8, 7}));
    EXPECT_EQ(field("VB")->AsString(), "\x09\x08\x07");
    field("Bool")->SetAsString("f");
    EXPECT_FALSE(field("Bool")->AsBoolean());
    field("I")->SetAsString("");
    EXPECT_TRUE(field("I")->IsNull()) << "empty text clears a number";
    field("F")->Clear();
    EXPECT_TRUE(field("F")->IsNull());
    field("D")->SetValue(Variant::Null());
    EXPECT_TRUE(field("D")->IsNull());
    // Post writes the edited row back. Stored then shows that the cut string and the null reached
    // row 0.
    values->Post();
    EXPECT_EQ(values->Stored(0, "S").AsString(), "abcdefghij");
    EXPECT_TRUE(values->Stored(0, "I").IsNull());
}

TEST(TField, BadValuesAreRefusedWithTheirTexts)
{
    auto values = OpenValues();
    values->Edit();
    auto field = [&](const char* name) { return values->FieldByName(name); };
    dynamic_cast<TIntegerField*>(field("I"))->SetMaxValue(100);
    dynamic_cast<TFloatField*>(field("F"))->SetMaxValue(1);
    dynamic_cast<TFMTBCDField*>(field("FB"))->SetMinValue("0");
    dynamic_cast<TFMTBCDField*>(field("FB"))->SetMaxValue("100");
    struct Case {
        const char* name;
        std::function<void()> write;
        const char* expected;
    };
    // The cases cover text that does not parse, numbers outside the type's storage (Smallint
    // -32768 to 32767, Word 0 to 65535) or the field's own bounds, and variants of the wrong kind
    // or size. VB holds 4 bytes, so 5 are refused. They also cover reads as a type the field does
    // not support.
    const Case cases[] = {
        {"integer from text", [&] { field("I")->SetAsString("abc"); },
         "'abc' is not a valid integer value for field 'I'"},
        {"float from text", [&] { field("F")->SetAsString("1,5x"); },
         "'1,5x' is not a valid floating point value for field 'F'"},
        {"BCD from text", [&] { field("B")->SetAsString("1.2.3"); },
         "'1.2.3' is not a valid floating point value for field 'B'"},
        {"boolean from text", [&] { field("Bool")->SetAsString("maybe"); },
         "'maybe' is not a valid boolean value for field 'Bool'"},
        {"small integer out of its storage", [&] { field("Small")->SetAsInteger(40000); },
         "40000 is not a valid value for field 'Small'. The allowed range is -32768 to 32767"},
        {"word below zero", [&] { field("W")->SetAsInteger(-1); },
         "-1 is not a valid value for field 'W'. The allowed range is 0 to 65535"},
        {"above MaxValue", [&] { field("I")->SetAsInteger(101); },
         "101 is not a valid value for field 'I'. The allowed range is 0 to 100"},
        {"float above MaxValue", [&] { field("F")->SetAsFloat(1.5); },
         "1.5 is not a valid value for field 'F'. The allowed range is 0 to 1"},
        {"FMT-BCD outside its text bounds", [&] { field("FB")->SetAsString("100.5"); },
         "100.5 is not a valid value for field 'FB'. The allowed range is 0 to 100"},
        {"a variant that is no number", [&] { field("I")->SetValue(Variant("abc")); }, "Invalid value for field 'I'"},
        {"a number for the bytes", [&] { field("VB")->SetValue(Variant(5)); },
         "Invalid variant type or size for field 'VB'"},
        {"too many bytes",
         [&] {
             field("VB")->SetValue(Variant::FromBytes({1, 2, 3, 4, 5}));
         },
         "Invalid variant type or size for field 'VB'"},
        {"a memo as integer", [&] { (void)field("M")->AsInteger(); }, "Cannot access field 'M' as type Integer"},
        {"a date-time as boolean", [&] { (void)field("DT")->AsBoolean(); }, "Cannot access field 'DT' as type Boolean"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DbErrorText(c.write), c.expected);
    }
    EXPECT_EQ(field("I")->AsInteger(), 7) << "a refused value leaves the old one";
    // An impossible date, and text read as a date-time, raise EConvertError rather than
    // EDatabaseError, so DbErrorText would not catch them.
    EXPECT_THROW(field("D")->SetAsString("31/02/2001"), EConvertError);
    EXPECT_THROW((void)field("S")->AsDateTime(), EConvertError);
}

TEST(TField, BooleanTextComesFromDisplayValues)
{
    auto values = OpenValues();
    auto* flag = dynamic_cast<TBooleanField*>(values->FieldByName("Bool"));
    ASSERT_NE(flag, nullptr);
    values->Edit();
    // Before DisplayValues is set, "t" is accepted as true text.
    flag->SetAsString("t");
    EXPECT_TRUE(flag->AsBoolean());
    // DisplayValues is "true text;false text". DisplayWidth becomes 3, the length of the longer
    // text "Yes".
    flag->SetDisplayValues("Yes;No");
    EXPECT_EQ(flag->AsString(), "Yes");
    EXPECT_EQ(flag->DisplayWidth(), 3);
    // Matching ignores case and accepts a prefix: "n" selects No, and "yE" selects Yes.
    flag->SetAsString("n");
    EXPECT_EQ(flag->AsString(), "No");
    flag->SetAsString("yE");
    EXPECT_TRUE(flag->AsBoolean());
    // While neither display text is empty, empty input stores null.
    flag->SetAsString("");
    EXPECT_TRUE(flag->IsNull());
    // With "On;" the false text is empty, so empty input now means false instead of null.
    flag->SetDisplayValues("On;");
    flag->SetAsString("");
    EXPECT_FALSE(flag->AsBoolean()) << "empty text is the value whose text is empty";
    EXPECT_FALSE(flag->IsNull());
}

TEST(TField, DisplayAndEditTextFollowTheFormats)
{
    auto values = OpenValues();
    auto* amount = dynamic_cast<TFloatField*>(values->FieldByName("F"));
    auto* count = dynamic_cast<TIntegerField*>(values->FieldByName("I"));
    auto* hired = dynamic_cast<TDateTimeField*>(values->FieldByName("DT"));
    auto* money = dynamic_cast<TFloatField*>(values->FieldByName("C"));
    values->Edit();
    amount->SetAsFloat(1234.5);
    EXPECT_EQ(amount->DisplayText(), "1234.5");
    // "#,##0.00" adds thousands separators and two decimals: 1234.5 shows as "1,234.50".
    amount->SetDisplayFormat("#,##0.00");
    EXPECT_EQ(amount->DisplayText(), "1,234.50");
    EXPECT_EQ(amount->Text(), "1,234.50") << "without an edit format, editing uses the display format";
    // An EditFormat changes only Text; DisplayText keeps "#,##0.00".
    amount->SetEditFormat("0.0");
    EXPECT_EQ(amount->Text(), "1234.5");
    EXPECT_EQ(amount->AsString(), "1234.5") << "AsString never uses the formats";
    // "000" pads the integer 7 to three digits.
    count->SetDisplayFormat("000");
    EXPECT_EQ(count->DisplayText(), "007");
    hired->SetDisplayFormat("yyyy-mm-dd");
    EXPECT_EQ(hired->DisplayText(), "2001-02-03");
    // Unlike the float above, the date-time's Text does not fall back to its DisplayFormat; it
    // keeps the default day/month/year text.
    EXPECT_EQ(hired->Text(), "03/02/2001 10:20:30");
    // C is an ftCurrency column held in a TFloatField with IsCurrency set. Its DisplayText gets
    // separators and two decimals, while Text gets two decimals without separators.
    EXPECT_TRUE(money->IsCurrency());
    money->SetAsFloat(1234.5);
    EXPECT_EQ(money->DisplayText(), "1,234.50");
    EXPECT_EQ(money->Text(), "1234.50");
    // Numbers align right and date-times align left.
    EXPECT_EQ(amount->Alignment(), taRightJustify);
    EXPECT_EQ(hired->Alignment(), taLeftJustify);

    std::string setText;
    // OnGetText replaces both texts; displayText says which of the two is being built.
    amount->OnGetText = TFieldGetTextEvent::FromFunction(
        [](TField*, AnsiString& text, bool displayText) { text = displayText ? "shown" : "edited"; });
    amount->OnSetText = TFieldSetTextEvent::FromFunction([&](TField*, const AnsiString& text) { setText = text; });
    EXPECT_EQ(amount->DisplayText(), "shown");
    EXPECT_EQ(amount->Text(), "edited");
    // With OnSetText set, SetText hands the text to the handler, which here only records it, so
    // the stored value stays 1234.5.
    amount->SetText("typed");
    EXPECT_EQ(setText, "typed");
    EXPECT_EQ(amount->AsFloat(), 1234.5) << "OnSetText decides what is stored";
}

TEST(TField, BlobsShowTheirKindAsText)
{
    auto values = OpenValues();
    TField* memo = values->FieldByName("M");
    // A memo holding a value shows its kind in upper case, for editing as well as display.
    EXPECT_EQ(memo->DisplayText(), "(MEMO)");
    EXPECT_EQ(memo->Text(), "(MEMO)");
    values->Next();
    EXPECT_EQ(memo->DisplayText(), "(Memo)") << "a null blob in mixed case";
    // A field on its own has type ftBlob and a native size of 0, agreeing with
    // NativeDataSize(ftBlob, 0).
    TBlobField blob(nullptr);
    EXPECT_EQ(blob.BlobType(), ftBlob);
    EXPECT_TRUE(blob.IsBlob());
    EXPECT_EQ(blob.DataSize(), 0);
}

TEST(TField, OnValidateSeesTheNewValueAndMayRefuseIt)
{
    auto values = OpenValues();
    TField* count = values->FieldByName("I");
    std::vector<std::string> seen;
    // OnValidate runs before the value is stored and reads the new value through the field.
    // Raising DatabaseError refuses the value.
    count->OnValidate = TFieldNotifyEvent::FromFunction([&](TField* f) {
        seen.push_back(f->AsString());
        if (f->AsInteger() < 0)
            DatabaseError("No negative counts");
    });
    std::vector<std::string> changes;
    count->OnChange = TFieldNotifyEvent::FromFunction([&](TField* f) { changes.push_back(f->AsString()); });
    values->Edit();
    count->SetAsInteger(8);
    // -1 is refused, so the count stays 8 and OnChange does not run for it.
    EXPECT_EQ(DbErrorText([&] { count->SetAsInteger(-1); }), "No negative counts");
    EXPECT_EQ(count->AsInteger(), 8);
    EXPECT_EQ(seen, (std::vector<std::string>{"8", "-1"}));
    EXPECT_EQ(changes, (std::vector<std::string>{"8"})) << "OnChange runs after a stored write only";

    TField* hired = values->FieldByName("DT");
    TDateTime validated = 0;
    hired->OnValidate = TFieldNotifyEvent::FromFunction([&](TField* f) { validated = f->AsDateTime(); });
    // Inside OnValidate, AsDateTime reads back exactly the date written, 2011-01-01.
    hired->SetAsDateTime(EncodeDate(2011, 1, 1));
    EXPECT_EQ(validated, EncodeDate(2011, 1, 1)) << "the value being validated converts to TField's form";
}

TEST(TField, AReadOnlyFieldIsNotWritten)
{
    auto values = OpenValues();
    TField* count = values->FieldByName("I");
    // ReadOnly makes CanModify false even before Edit. Writes are then refused with the field's
    // name in the message.
    count->SetReadOnly(true);
    EXPECT_FALSE(count->CanModify());
    values->Edit();
    EXPECT_EQ(DbErrorText([&] { count->SetAsInteger(1); }), "Field 'I' cannot be modified");
    // Read-only is set per field; S can still be modified.
    EXPECT_TRUE(values->FieldByName("S")->CanModify());
}

TEST(TField, WithoutADatasetThereIsNoValue)
{
    TIntegerField loose(nullptr);
    loose.SetFieldName("Loose");
    // A field not attached to a dataset raises an error naming the field, both on read and on
    // write.
    EXPECT_EQ(DbErrorText([&] { (void)loose.AsInteger(); }), "Field 'Loose' has no dataset");
    EXPECT_EQ(DbErrorText([&] { loose.SetAsInteger(1); }), "Field 'Loose' has no dataset");
    // DisplayName falls back to FieldName until a DisplayLabel is set.
    EXPECT_EQ(loose.DisplayName(), "Loose");
    loose.SetDisplayLabel("Count");
    EXPECT_EQ(loose.DisplayName(), "Count");
    EXPECT_EQ(loose.DataType(), ftInteger);
    EXPECT_EQ(loose.DataSize(), 4);
    // 11 characters is the length of "-2147483648", the widest 32-bit integer text.
    EXPECT_EQ(loose.DisplayWidth(), 11);
}

// ============================================================================
// Types, TFields, TFieldDefs
// ============================================================================

TEST(TField, EveryTypeHasItsNumberNameAndClass)
{
    struct Case {
        TFieldType type;
        int ordinal;
        const char* name;
        const char* fieldClass;
    };
    // Ordinals are listed only for some types. ftUnknown and ftCursor have no field class. Some
    // types share a class: ftFixedChar uses TStringField, ftFmtMemo TBlobField, and ftOraClob
    // TMemoField.
    const Case cases[] = {
        {ftUnknown, 0, "Unknown", nullptr},
        {ftString, 1, "String", "TStringField"},
        {ftSmallint, 2, "SmallInt", "TSmallintField"},
        {ftWord, 4, "Word", "TWordField"},
        {ftCurrency, 7, "Currency", "TCurrencyField"},
        {ftBCD, 8, "BCD", "TBCDField"},
        {ftDate, 9, "Date", "TDateField"},
        {ftDateTime, 11, "DateTime", "TDateTimeField"},
        {ftVarBytes, 13, "VarBytes", "TVarBytesField"},
        {ftAutoInc, 14, "AutoInc", "TAutoIncField"},
        {ftMemo, 16, "Memo", "TMemoField"},
        {ftFmtMemo, 18, "FmtMemo", "TBlobField"},
        {ftCursor, 22, "Cursor", nullptr},
        {ftFixedChar, 23, "FixedChar", "TStringField"},
        {ftWideString, 24, "WideString", "TWideStringField"},
        {ftLargeint, 25, "Largeint", "TLargeintField"},
        {ftArray, 27, "Array", "TArrayField"},
        {ftDataSet, 29, "DataSet", "TDataSetField"},
        {ftOraClob, 31, "OraClob", "TMemoField"},
        {ftVariant, 32, "Variant", "TVariantField"},
        {ftGuid, 35, "Guid", "TGuidField"},
        {ftTimeStamp, 36, "TimeStamp", "TSQLTimeStampField"},
        {ftFMTBcd, 37, "FMTBcd", "TFMTBCDField"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(static_cast<int>(c.type), c.ordinal);
        EXPECT_STREQ(FieldTypeName(c.type), c.name);
        TClass cls = DefaultFieldClass(c.type);
        // A null class becomes an empty name, so it compares equal to a null expected name.
        EXPECT_EQ(cls != nullptr ? cls->ClassName() : std::string(), c.fieldClass != nullptr ? c.fieldClass : "");
    }
    // The enum's type info names each value with its ft prefix, unlike FieldTypeName.
    EXPECT_EQ(GetEnumName(EnumTypeInfo(ftFMTBcd), ftFMTBcd), "ftFMTBcd");
}

TEST(NativeDataSize, FollowsTheNativeFormTable)
{
    struct Case {
        TFieldType type;
        int size;
        int bytes;
    };
    // Sized strings take size + 1 (10 -> 11, GUID 38 -> 39) and wide strings two per character
    // plus two (5 -> 12). Bytes take their size, variable bytes size + 2 (7 -> 9), and BCD and
    // FMT-BCD take 34 whatever their size. Blobs, memos, variants and unknown take 0.
    const Case cases[] = {
        {ftString, 10, 11}, {ftFixedChar, 3, 4}, {ftGuid, 38, 39},     {ftWideString, 5, 12}, {ftSmallint, 0, 2},
        {ftWord, 0, 2},     {ftBoolean, 0, 2},   {ftInteger, 0, 4},    {ftAutoInc, 0, 4},     {ftDate, 0, 4},
        {ftTime, 0, 4},     {ftFloat, 0, 8},     {ftCurrency, 0, 8},   {ftDateTime, 0, 8},    {ftLargeint, 0, 8},
        {ftBCD, 4, 34},     {ftFMTBcd, 8, 34},   {ftTimeStamp, 0, 16}, {ftBytes, 7, 7},       {ftVarBytes, 7, 9},
        {ftBlob, 0, 0},     {ftMemo, 20, 0},     {ftVariant, 0, 0},    {ftUnknown, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FieldTypeName(c.type));
        EXPECT_EQ(NativeDataSize(c.type, c.size), c.bytes);
    }
}

TEST(TFields, NamesAreUniqueAndOrderCanChange)
{
    TPeopleDataSet people(nullptr);
    people.SetName("People");
    // The fields are owned by people but join its Fields list only through SetDataSet.
    auto* id = new TIntegerField(&people);
    id->SetFieldName("ID");
    id->SetDataSet(&people);
    auto* name = new TStringField(&people);
    name->SetFieldName("Name");
    name->SetDataSet(&people);
    auto* again = new TIntegerField(&people);
    again->SetFieldName("id");
    // Names compare without case, so "id" clashes with "ID". The clash is caught both when a field
    // joins and when one is renamed.
    EXPECT_EQ(DbErrorText([&] { again->SetDataSet(&people); }), "People: Duplicate field name 'id'");
    EXPECT_EQ(DbErrorText([&] { name->SetFieldName("ID"); }), "People: Duplicate field name 'ID'");
    // again never joined the list, so deleting it leaves the two fields in place.
    delete again;

    // SetIndex moves Name to the front, which shifts ID to index 1.
    name->SetIndex(0);
    EXPECT_EQ(people.Fields()->Fields(0), name);
    EXPECT_EQ(id->Index(), 1);
    EXPECT_EQ(DbErrorText([&] { (void)people.Fields()->Fields(2); }), "People: Field index out of range");

    // FieldNo comes from the matching column when the dataset opens. ID is column 1 and Name
    // column 2, whatever the list order.
    people.Open();
    EXPECT_EQ(id->FieldNo(), 1);
    EXPECT_EQ(name->FieldNo(), 2);
    EXPECT_EQ(people.FieldByNumber(2), name);
    delete name;
    EXPECT_FALSE(people.Active()) << "removing a field closes its dataset";
    // The deleted field has left the list, so only ID remains.
    EXPECT_EQ(people.FieldCount(), 1);
}

TEST(TFieldDefs, DefinitionsMakeFieldsWithTheirAttributes)
{
    TVectorDataSet data(nullptr);
    data.SetName("Data");
    TFieldDefs* defs = data.FieldDefs();
    // Updated is set by hand here, and the next Add clears it.
    defs->SetUpdated(true);
    // The fourth argument true makes the column required.
    TFieldDef* code = defs->Add("Code", ftString, 8, true);
    EXPECT_FALSE(defs->Updated()) << "any change makes the list out of date";
    // faFixed turns the string column into ftFixedChar, and faReadonly makes its field read-only,
    // as checked after Open.
    code->SetAttributes(code->Attributes() + TFieldAttributes{faFixed, faReadonly});
    // For BCD the size is the scale (2); the precision (10) is set separately.
    defs->Add("Amount", ftBCD, 2)->SetPrecision(10);
    defs->Add("Hidden", ftInteger)->SetAttributes({faHiddenCol});
    defs->Add("Key", ftGuid);
    EXPECT_EQ(defs->Count(), 4);
    // Find ignores case, and FieldNo follows the order of Add, Amount being second.
    EXPECT_EQ(defs->Find("amount")->FieldNo(), 2);
    EXPECT_EQ(defs->Items(3)->Size(), 38) << "a GUID is 38 characters";
    EXPECT_EQ(DbErrorText([&] { (void)defs->Find("Nope"); }), "Data: Field 'Nope' not found");
    // An empty name is refused, with the dataset's name as prefix.
    EXPECT_EQ(DbErrorText([&] { defs->Add("", ftInteger); }), "Data: Field name missing");

    data.Open();
    EXPECT_EQ(data.FieldCount(), 3) << "hidden columns get no field";
    auto* text = dynamic_cast<TStringField*>(data.FieldByName("Code"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->Required());
    EXPECT_TRUE(text->ReadOnly());
    EXPECT_TRUE(text->FixedChar());
    EXPECT_EQ(text->DataType(), ftFixedChar);
    EXPECT_EQ(text->Size(), 8);
    auto* amount = dynamic_cast<TBCDField*>(data.FieldByName("Amount"));
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->Precision(), 10);
    EXPECT_EQ(amount->Size(), 2);
    EXPECT_EQ(data.FieldByName("Key")->ClassName(), "TGuidField");
    EXPECT_EQ(data.FieldByName("Key")->Size(), 38);
    EXPECT_EQ(text->Owner(), &data) << "default fields belong to the dataset";
}

TEST(TFieldDefs, ChildDefinitionsMakeChildFields)
{
    TVectorDataSet data(nullptr);
    // An ftADT definition holds child definitions. CreateField builds the parent field together
    // with one child field per child definition.
    TFieldDef* address = data.FieldDefs()->Add("Addr", ftADT);
    address->ChildDefs()->Add("City", ftString, 12);
    address->ChildDefs()->Add("Zip", ftInteger);
    TField* made = address->CreateField(&data);
    auto* object = dynamic_cast<TADTField*>(made);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->FieldCount(), 2);
    // FullName joins the parent and child names with a dot. FindField on the dataset accepts that
    // dotted name.
    EXPECT_EQ(object->Fields()->Fields(0)->FullName(), "Addr.City");
    EXPECT_EQ(object->Fields()->Fields(1)->ParentField(), object);
    EXPECT_EQ(data.FieldCount(), 1) << "children are listed by their parent";
    EXPECT_EQ(data.FindField("Addr.Zip"), object->Fields()->Fields(1));
}

TEST(TIndexDefs, IndexesAreFoundByNameAndFields)
{
    TVectorDataSet data(nullptr);
    data.SetName("Data");
    TIndexDefs indexes(&data);
    indexes.Add("ByName", "Name;ID", {ixCaseInsensitive});
    indexes.Add("Primary", "ID", {ixPrimary, ixUnique});
    EXPECT_EQ(indexes.Find("primary")->Fields(), "ID");
    // With false as the second argument, an index matches when its field list starts with the
    // given fields, so "Name" finds "Name;ID". With true, only ixCaseInsensitive indexes qualify,
    // so Primary does not match "ID".
    EXPECT_EQ(indexes.GetIndexForFields("Name", false)->Name(), "ByName");
    EXPECT_EQ(indexes.GetIndexForFields("ID", true), nullptr);
    EXPECT_EQ(indexes.FindIndexForFields("ID")->Name(), "Primary");
    // A partial name such as "Na" finds no index.
    EXPECT_EQ(indexes.FindIndexForFields("Na"), nullptr) << "whole field names only";
    EXPECT_EQ(DbErrorText([&] { (void)indexes.Find("Other"); }), "Data: Index 'Other' not found");
}

TEST(ExtractFieldName, SplitsASemicolonList)
{
    const std::string list = "ID; Name ;;Last";
    // pos is 1-based, and ExtractFieldName moves it past the next ';'. The loop stops once pos
    // passes the last character.
    int pos = 1;
    std::vector<std::string> names;
    while (pos <= static_cast<int>(list.size()))
        names.push_back(ExtractFieldName(list, pos));
    // Spaces around names are trimmed, and the empty entry between ";;" is kept as "".
    EXPECT_EQ(names, (std::vector<std::string>{"ID", "Name", "", "Last"}));
}
