// Parameters: names, types set by the typed setters, values, copying from
// fields and parameters, loading from streams, and streaming as a collection.
#include "tests/platform/db/DbTestSupport.h"

#include "platform/classes/Reader.h"
#include "platform/classes/TextForm.h"
#include "platform/classes/Writer.h"
#include "platform/db/BlobField.h"
#include "platform/db/Params.h"
#include "platform/db/StringField.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A component that streams its parameters as "ParamData", the way the
// dataset engine's commands and datasets do.
class TParamHolder : public TComponent {
    MG_CLASS(TParamHolder, TComponent)

    explicit TParamHolder(TComponent* owner) : TComponent(owner), params_(this) {}
    // Returns the collection by reference, so a test adds parameters to the one that is streamed.
    [[nodiscard]] TParams& Params() { return params_; }

    // Registers "ParamData" with a reader lambda and a writer lambda; the last argument passes
    // whether the collection holds at least one parameter, so an empty collection is not written.
    void DefineProperties(TFiler& filer) override
    {
        TComponent::DefineProperties(filer);
        filer.DefineProperty(
            "ParamData",
            [this](TReader& reader) {
                // Raises unless the next stream value is a collection marker; only then does
                // ReadCollection fill params_ with items.
                reader.CheckValue(vaCollection);
                reader.ReadCollection(&params_);
            },
            [this](TWriter& writer) { writer.WriteCollection(&params_); }, params_.Count() > 0);
    }

private:
    // Built with this holder as owner.
    TParams params_;
};

}  // namespace

// Checks that lookups ignore case ("ID" is found as "id" and "Id"), that FindParam gives null on a
// miss while ParamByName raises, and that an owned collection puts the owner's name before the
// message.
TEST(TParams, ParamByNameRaisesForAMissingName)
{
    TParams params;
    TParam* id = params.CreateParam(ftInteger, "ID", ptInput);
    EXPECT_EQ(params.FindParam("id"), id);
    EXPECT_EQ(params.ParamByName("Id"), id);
    EXPECT_EQ(params.FindParam("Nope"), nullptr);
    // DbErrorText runs the lambda and yields the text of the database error it raises, so the
    // exact message can be compared.
    EXPECT_EQ(DbErrorText([&] { (void)params.ParamByName("Nope"); }), "Parameter 'Nope' not found");
    EXPECT_EQ(id->DataType(), ftInteger);
    EXPECT_EQ(id->ParamType(), ptInput);

    TPeopleDataSet people(nullptr);
    people.SetName("People");
    TParams owned(&people);
    // The owner's name "People" is placed before the message, followed by a colon.
    EXPECT_EQ(DbErrorText([&] { (void)owned.ParamByName("x"); }), "People: Parameter 'x' not found");
    EXPECT_EQ(owned.GetOwner(), &people);
}

// Table-driven: each case calls one typed setter and checks the data type it picks and the text
// the value reads back as.
TEST(TParam, TypedSettersSetTheType)
{
    struct Case {
        const char* name;
        std::function<void(TParam&)> set;
        TFieldType type;
        std::string text;
    };
    // Edge values: 65535 is the top of an unsigned 16-bit word; 1 << 40 is 1099511627776; the blob
    // is built with length 2 so the string keeps its zero byte; a time alone reads back on
    // 30/12/1899; true reads back as "True".
    const Case cases[] = {
        {"integer", [](TParam& p) { p.SetAsInteger(-7); }, ftInteger, "-7"},
        {"small integer", [](TParam& p) { p.SetAsSmallInt(3); }, ftSmallint, "3"},
        {"word", [](TParam& p) { p.SetAsWord(65535); }, ftWord, "65535"},
        {"large integer", [](TParam& p) { p.SetAsLargeInt(1LL << 40); }, ftLargeint, "1099511627776"},
        {"float", [](TParam& p) { p.SetAsFloat(0.5); }, ftFloat, "0.5"},
        {"currency", [](TParam& p) { p.SetAsCurrency(Currency::FromDouble(2.25)); }, ftCurrency, "2.25"},
        {"BCD", [](TParam& p) { p.SetAsBCD(Currency::FromInt(4)); }, ftBCD, "4"},
        {"string", [](TParam& p) { p.SetAsString("text"); }, ftString, "text"},
        {"wide string", [](TParam& p) { p.SetAsWideString(u"wide"); }, ftWideString, "wide"},
        {"memo", [](TParam& p) { p.SetAsMemo("long text"); }, ftMemo, "long text"},
        {"blob", [](TParam& p) { p.SetAsBlob(std::string("\0\1", 2)); }, ftBlob, std::string("\0\1", 2)},
        {"boolean", [](TParam& p) { p.SetAsBoolean(true); }, ftBoolean, "True"},
        {"date", [](TParam& p) { p.SetAsDate(EncodeDate(2024, 1, 31)); }, ftDate, "31/01/2024 00:00:00"},
        {"time", [](TParam& p) { p.SetAsTime(EncodeTime(1, 2, 3, 0)); }, ftTime, "30/12/1899 01:02:03"},
        {"date-time", [](TParam& p) { p.SetAsDateTime(EncodeDateTime(2024, 1, 31, 9, 30, 0, 0)); }, ftDateTime,
         "31/01/2024 09:30:00"},
    };
    for (const Case& c : cases) {
        // Labels any failure with the case name, since all cases share one loop.
        SCOPED_TRACE(c.name);
        // A fresh parameter for each case, so no type or value carries over from the case before.
        TParam param(nullptr);
        c.set(param);
        EXPECT_EQ(param.DataType(), c.type);
        // A typed setter also marks the parameter as bound.
        EXPECT_TRUE(param.Bound());
        EXPECT_FALSE(param.IsNull());
        EXPECT_EQ(param.AsString(), c.text);
    }
}

// Checks that SetValue picks a type only while the type is unknown, and that a later SetDataType
// converts the held value or drops it.
TEST(TParam, ValueTypesAnUntypedParameterOnly)
{
    TParam param(nullptr);
    EXPECT_FALSE(param.Bound());
    EXPECT_TRUE(param.IsNull());
    param.SetValue(Variant(5));
    EXPECT_EQ(param.DataType(), ftInteger);
    // The type is already ftInteger, so the text "12" is converted and AsInteger gives 12.
    param.SetValue(Variant("12"));
    EXPECT_EQ(param.DataType(), ftInteger) << "a known type stays";
    EXPECT_EQ(param.AsInteger(), 12);
    // A null value still counts as bound; read as integer it gives 0 and as text "".
    param.SetValue(Variant::Null());
    EXPECT_TRUE(param.Bound()) << "a null value is a value given";
    EXPECT_TRUE(param.IsNull());
    EXPECT_EQ(param.AsInteger(), 0);
    EXPECT_EQ(param.AsString(), "");

    param.SetAsString("42");
    // Changing the type turns the held text "42" into an integer variant.
    param.SetDataType(ftInteger);
    EXPECT_EQ(param.Value().VarType(), varInteger) << "a new type converts the value";
    EXPECT_EQ(param.AsInteger(), 42);
    param.SetAsString("forty-two");
    // "forty-two" has no float form, so the change of type leaves the value null.
    param.SetDataType(ftFloat);
    EXPECT_TRUE(param.IsNull()) << "a value the new type cannot hold is dropped";

    param.SetAsInteger(1);
    // Clear empties the value but keeps the parameter bound; only SetBound(false) unbinds it.
    param.Clear();
    EXPECT_TRUE(param.IsNull());
    EXPECT_TRUE(param.Bound());
    param.SetBound(false);
    EXPECT_FALSE(param.Bound());

    // Once the type is ftFixedChar, SetAsString does not turn it into ftString.
    param.SetDataType(ftFixedChar);
    param.SetAsString("abc");
    EXPECT_EQ(param.DataType(), ftFixedChar) << "a fixed-width text parameter stays fixed";
    param.SetText("def");
    EXPECT_EQ(param.AsString(), "def");
    // "def" has three characters and the data size is 4, one more.
    EXPECT_EQ(param.GetDataSize(), 4);
}

// Assigning from a field copies its name, type and value. Per the cases, a memo of size 255 stays
// ftMemo and one of size 300 comes over as ftString.
TEST(TParam, TakesTypeAndValueFromFieldsAndParameters)
{
    TVectorDataSet data(nullptr);
    data.AddDef("Code", ftFixedChar, 4);
    data.AddDef("Short", ftMemo, 255);
    data.AddDef("Long", ftMemo, 300);
    data.AddDef("When", ftDateTime);
    // When is null in the only row, so the last assignment in the loop leaves the parameter null.
    data.AddRow({"AB", "s", "l", Variant::Null()});
    data.Open();
    TParam param(nullptr);
    struct Case {
        const char* field;
        TFieldType type;
    };
    for (const Case& c :
         {Case{"Code", ftFixedChar}, Case{"Short", ftMemo}, Case{"Long", ftString}, Case{"When", ftDateTime}}) {
        SCOPED_TRACE(c.field);
        param.Assign(data.FieldByName(c.field));
        EXPECT_EQ(param.DataType(), c.type);
        EXPECT_EQ(param.Name(), c.field);
    }
    EXPECT_TRUE(param.IsNull()) << "a null field clears the parameter";
    param.Assign(data.FieldByName("Code"));
    EXPECT_EQ(param.AsString(), "AB");

    TParams params;
    // The target starts with no type and the ptOutput direction. Assign then copies name, type and
    // value, and the direction stays.
    TParam* target = params.CreateParam(ftUnknown, "Target", ptOutput);
    target->Assign(&param);
    EXPECT_EQ(target->Name(), "Code");
    EXPECT_EQ(target->ParamType(), ptOutput) << "a known direction stays";
    EXPECT_EQ(target->DataType(), ftFixedChar);
    EXPECT_EQ(target->AsString(), "AB");

    // Edit is needed before AssignTo can write the field; Cancel then drops the change so the
    // stored row keeps "AB".
    data.Edit();
    target->SetAsString("ZZ");
    target->AssignTo(data.FieldByName("Code"));
    EXPECT_EQ(data.FieldByName("Code")->AsString(), "ZZ");
    data.Cancel();
}

// The stream is positioned at its end before the load. All 7 bytes still arrive, including the
// zero byte at index 3, so the load does not start from the current position.
TEST(TParam, LoadsAWholeStream)
{
    TStringStream stream(std::string("abc\0def", 7));
    stream.Seek(0, soEnd);
    TParam param(nullptr);
    param.LoadFromStream(stream, ftBlob);
    EXPECT_EQ(param.DataType(), ftBlob);
    EXPECT_EQ(param.AsBlob(), std::string("abc\0def", 7));
    EXPECT_EQ(param.Size(), 7);
}

TEST(TParams, ValuesByNames)
{
    TParams params;
    params.CreateParam(ftInteger, "A", ptInput)->SetAsInteger(1);
    params.CreateParam(ftString, "B", ptInput)->SetAsString("two");
    // Names are separated by ';' and the array keeps their order, so element 1 is B's value.
    const Variant both = params.ParamValues("A;B");
    ASSERT_TRUE(both.IsArray());
    EXPECT_EQ(both.Elements()[1].AsString(), "two");
    // Values are matched to names by position: B gets "bee", A gets 9.
    params.SetParamValues("B;A", VarArrayOf({"bee", 9}));
    EXPECT_EQ(params.ParamByName("A")->AsInteger(), 9);
    EXPECT_EQ(params.ParamByName("B")->AsString(), "bee");

    TParams other;
    other.CreateParam(ftString, "b", ptInput)->SetAsString("copied");
    // Values are matched by name without regard to case, so "b" fills B. Copying values does not
    // make the two collections equal.
    params.AssignValues(other);
    EXPECT_EQ(params.ParamByName("B")->AsString(), "copied");
    EXPECT_FALSE(params.IsEqual(other));
}

// Writes a holder with four parameters to a binary stream, checks its text form, then reads it
// back into a new holder.
TEST(TParams, StreamAsACollectionWithTheirValues)
{
    // Registered so the stream reader can find TParamHolder by its class name; unregistered at the
    // end.
    RegisterClass(TParamHolder::StaticClass());
    TParamHolder holder(nullptr);
    holder.SetName("Holder");
    holder.Params().CreateParam(ftInteger, "ID", ptInput)->SetAsInteger(12);
    holder.Params().CreateParam(ftString, "Name", ptUnknown)->SetAsString("it's");
    // "Unset" is given no value, so it stays unbound.
    holder.Params().CreateParam(ftDateTime, "Unset", ptInput);
    TParam* empty = holder.Params().CreateParam(ftString, "Empty", ptInput);
    // "Empty" is bound to null.
    empty->SetValue(Variant::Null());

    TMemoryStream binary;
    WriteComponentToStream(binary, &holder);
    // Rewinds the stream before converting it, since writing left it at the end.
    binary.SetPosition(0);
    TStringStream text;
    ObjectBinaryToText(binary, text);
    // ParamType is left out for ptUnknown, as on "Name". Value is left out for the unbound
    // "Unset". A bound null is written as Value = Null, and the quote in it's is doubled.
    EXPECT_EQ(text.DataString(), "object Holder: TParamHolder\r\n"
                                 "  ParamData = <\r\n"
                                 "    item\r\n"
                                 "      DataType = ftInteger\r\n"
                                 "      Name = 'ID'\r\n"
                                 "      ParamType = ptInput\r\n"
                                 "      Value = 12\r\n"
                                 "    end\r\n"
                                 "    item\r\n"
                                 "      DataType = ftString\r\n"
                                 "      Name = 'Name'\r\n"
                                 "      Value = 'it''s'\r\n"
                                 "    end\r\n"
                                 "    item\r\n"
                                 "      DataType = ftDateTime\r\n"
                                 "      Name = 'Unset'\r\n"
                                 "      ParamType = ptInput\r\n"
                                 "    end\r\n"
                                 "    item\r\n"
                                 "      DataType = ftString\r\n"
                                 "      Name = 'Empty'\r\n"
                                 "      ParamType = ptInput\r\n"
                                 "      Value = Null\r\n"
                                 "    end>\r\n"
                                 "end\r\n");

    // Rewinds again, because the conversion to text read the binary stream to its end.
    binary.SetPosition(0);
    TParamHolder copy(nullptr);
    ReadComponentFromStream(binary, &copy);
    EXPECT_TRUE(copy.Params().IsEqual(holder.Params()));
    // The integer survives the round trip as an integer variant, not as text.
    EXPECT_EQ(copy.Params().ParamByName("ID")->Value().VarType(), varInteger);
    EXPECT_TRUE(copy.Params().ParamByName("Empty")->Bound());
    // Boundness survives the round trip: the null "Empty" is bound, the value-less "Unset" is not.
    EXPECT_FALSE(copy.Params().ParamByName("Unset")->Bound());
    UnRegisterClass(TParamHolder::StaticClass());
}
