// Record layout, field descriptors, shared objects and the record set's
// lifecycle.
#include "tests/data/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Expected layout per case: one offset per field, the data size and the record size.
struct LayoutCase {
    const char* name;
    std::vector<FieldSpec> fields;
    std::vector<int32_t> offsets;
    int32_t dataSize;
    int32_t recordSize;
};

}  // namespace

TEST(TData, LaysFieldsOutWithWideStringsAlignedAndAnOddRecordSize)
{
    // Record size is data size plus one null indicator per field, plus one more when the sum is
    // even. For example: 3-byte s at 0, wide w moved from 3 to 4, i at 6 gives data 10, then 10 +
    // 3 = 13 stays odd; two 1-byte fields give 2 + 2 = 4, made 5; no fields give 0 + 0, made 1.
    const LayoutCase cases[] = {
        {"wide string after an odd offset moves up",
         {{"s", dcString, 3}, {"w", dcWideString, 2}, {"i", dcInt32, 4}},
         {0, 4, 6},
         10,
         13},
        {"even size made odd", {{"a", dcInt8, 1}, {"b", dcInt8, 1}}, {0, 1}, 2, 5},
        {"wide string at an even offset stays", {{"i", dcInt16, 2}, {"w", dcWideString, 10}}, {0, 2}, 12, 15},
        {"reference slots are four bytes",
         {{"b", dcBlob, 4},
          {"m", dcMemo, 4},
          {"x", dcExtString, 4},
          {"v", dcVariant, 4},
          {"y", dcExtVarBytes, 4},
          {"z", dcExtWideString, 4}},
         {0, 4, 8, 12, 16, 20},
         24,
         31},
        {"no fields", {}, {}, 0, 1},
        {"bcd and currency", {{"c", dcCurrency, 8}, {"d", dcFmtBCD, 34}}, {0, 8}, 42, 45},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTestData data(c.fields);
        data.InitFields();
        ASSERT_EQ(data.Fields().Count(), static_cast<int>(c.offsets.size()));
        for (size_t i = 0; i < c.offsets.size(); ++i) {
            EXPECT_EQ(data.Fields()[static_cast<int>(i)]->Offset, c.offsets[i]);
            // Field numbers are one-based.
            EXPECT_EQ(data.Fields()[static_cast<int>(i)]->FieldNo, i + 1);
        }
        EXPECT_EQ(data.DataSize(), c.dataSize);
        EXPECT_EQ(data.GetIndicatorSize(), static_cast<int>(c.offsets.size()));
        EXPECT_EQ(data.RecordSize(), c.recordSize);
        // The block manager is given the same record size.
        EXPECT_EQ(data.BlockManager().RecordSize, c.recordSize);
    }
}

TEST(TData, NullIndicatorsFollowTheFieldData)
{
    // Data is 4 + 5 = 9 bytes, so the indicators for a and b sit at bytes 9 and 10.
    TTestData data({{"a", dcInt32, 4}, {"b", dcString, 5}});
    data.InitFields();
    void* buffer = data.AllocRecBuf();
    data.InitRecord(buffer);
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    // InitRecord marks every field null with an indicator of 1.
    EXPECT_EQ(bytes[9], 1);
    EXPECT_EQ(bytes[10], 1);
    int32_t value = 7;
    // Writing field 1 clears only its own indicator.
    data.PutField(1, buffer, &value);
    EXPECT_EQ(bytes[9], 0);
    EXPECT_EQ(bytes[10], 1);
    EXPECT_FALSE(data.GetNull(1, buffer));
    EXPECT_TRUE(data.GetNull(2, buffer));
    data.FreeRecBuf(buffer);
}

TEST(TData, ComplexAndBlobTypeCodes)
{
    TTestData data;
    // Across codes 0 to 31, only blob and memo count as blob types; complex adds variant and the
    // three external types, and every other code is neither.
    for (uint16_t code = 0; code <= 31; ++code) {
        SCOPED_TRACE(code);
        const bool blob = code == dcBlob || code == dcMemo;
        const bool complex =
            blob || code == dcVariant || code == dcExtString || code == dcExtVarBytes || code == dcExtWideString;
        EXPECT_EQ(data.IsBlobFieldType(code), blob);
        EXPECT_EQ(data.IsComplexFieldType(code), complex);
    }
}

TEST(TData, ComplexFieldsAreFoundWhenTheFieldsAreLaidOut)
{
    TTestData plain({{"a", dcInt32, 4}, {"b", dcString, 10}});
    plain.InitFields();
    EXPECT_FALSE(plain.HasComplexFields());
    EXPECT_FALSE(plain.HasBlobFields());
    TTestData mixed({{"a", dcInt32, 4}, {"m", dcMemo, 4}});
    mixed.InitFields();
    EXPECT_TRUE(mixed.HasComplexFields());
    EXPECT_TRUE(mixed.HasBlobFields());
    // HasFields takes a mask with bit 1 << type code; the memo bit matches, the blob and string
    // bits do not.
    EXPECT_TRUE(mixed.HasFields(1u << dcMemo));
    EXPECT_FALSE(mixed.HasFields(1u << dcBlob | 1u << dcString));
}

TEST(TFieldDescs, FindFieldByNameIgnoringCaseAndByPath)
{
    auto type = new TObjectType;
    type->Name = "ADDRESS";
    type->DataType = dcObject;
    type->AddAttribute("STREET", dcString, 20);
    type->AddAttribute("CITY", dcString, 20);

    // Id, Addr, city, then Addr's two attributes appended after the top-level fields, so STREET
    // lands at index 3 with FieldNo 4.
    TTestData data({{"Id", dcInt32, 4}, {"Addr", dcObject, 4}, {"city", dcString, 10}});
    data.describeMore = [&](TTestData& d) {
        d.Fields()[1]->SetObjectType(type);
        d.InitObjectFields(type, d.Fields()[1]);
    };
    data.InitFields();
    type->Release();
    ASSERT_EQ(data.Fields().Count(), 5);
    const TFieldDesc* street = data.Fields()[3];
    EXPECT_EQ(street->Name, "STREET");
    EXPECT_EQ(street->ActualName, "Addr.STREET");
    EXPECT_EQ(street->ParentField, data.Fields()[1]);
    EXPECT_EQ(street->Size, 0);
    EXPECT_EQ(street->FieldNo, 4);

    struct Case {
        const char* lookup;
        const char* found;  // ActualName, or nullptr
    };
    const Case cases[] = {
        {"id", "Id"},
        {"ID", "Id"},
        {"city", "city"},           // the top-level field wins over the child
        {"street", "Addr.STREET"},  // a plain name may find a child field
        {"addr.street", "Addr.STREET"},
        {"Addr.CITY", "Addr.CITY"},
        {"Id.x", nullptr},  // a path never matches a top-level name
        {"nothing", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lookup);
        const TFieldDesc* field = data.FindField(c.lookup);
        if (c.found) {
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->ActualName, c.found);
        } else {
            EXPECT_EQ(field, nullptr);
        }
    }
    // FieldByName throws where FindField returns null, naming the field in the message.
    ExpectError([&] { (void)data.FieldByName("Price"); }, "Field Price not found.");
}

TEST(TData, ArrayFieldsGetElementChildrenCappedAtMaxArrayItem)
{
    auto type = new TObjectType;
    type->Name = "NUMBERS";
    type->DataType = dcArray;
    // The type claims 250 elements, but the children stop at MaxArrayItem; the checks below show
    // it is at least 100.
    type->Size = 250;
    type->AddAttribute("ELEMENT", dcInt32, 0);
    TTestData data({{"List", dcArray, 4}});
    data.describeMore = [&](TTestData& d) { d.InitObjectFields(type, d.Fields()[0]); };
    data.InitFields();
    type->Release();
    ASSERT_EQ(data.Fields().Count(), 1 + MaxArrayItem);
    EXPECT_EQ(data.Fields()[1]->Name, "[0]");
    // Element i sits at index i + 1, named "[i]" with ActualName List[i].
    EXPECT_EQ(data.Fields()[100]->ActualName, "List[99]");
    EXPECT_EQ(data.FindField("List[5]"), data.Fields()[6]);
    TFieldDesc* root = nullptr;
    AnsiString path;
    // Returns the top-level field and the child's path below it.
    data.GetChildFieldInfo(*data.Fields()[3], root, path);
    EXPECT_EQ(root, data.Fields()[0]);
    EXPECT_EQ(path, "[2]");
}

TEST(TData, DuplicateNamesGetNumberedSuffixes)
{
    TTestData data({{"a", dcInt32, 4},
                    {"", dcInt32, 4},
                    {"A", dcInt32, 4},
                    {"", dcInt32, 4},
                    {"b", dcInt32, 4},
                    {"a_1", dcInt32, 4}});
    // Only the third field gets the flag. "A" clashes with "a" ignoring case, and A_1 would clash
    // with a_1, so it takes A_2.
    data.describeMore = [](TTestData& d) { d.Fields()[2]->RenameIfDuplicate = true; };
    data.InitFields();
    std::vector<AnsiString> names;
    for (const auto& field : data.Fields())
        names.push_back(field->Name);
    // The empty names become _0 and _1; the second "A" takes the next
    // suffix that no field bears; fields without the flag keep their names.
    EXPECT_EQ(names, (std::vector<AnsiString>{"a", "_0", "A_2", "_1", "b", "a_1"}));
}

TEST(TSharedObject, CountsReferencesAndHandsOutHandles)
{
    auto* object = new TVariantObject;
    EXPECT_EQ(object->RefCount(), 1);
    // A live object has a handle that stays the same across calls and maps back to the object.
    const TObjectHandle handle = object->GetHandle();
    EXPECT_NE(handle, NoObject);
    EXPECT_EQ(object->GetHandle(), handle);
    EXPECT_EQ(TSharedObject::FromHandle(handle), object);
    object->AddRef();
    EXPECT_EQ(object->RefCount(), 2);
    object->Release();
    EXPECT_EQ(object->RefCount(), 1);
    EXPECT_NO_THROW(object->CheckValid());
    // Free ends the object; its old handle and NoObject both resolve to null.
    object->Free();
    // The handle no longer names anything once the object is gone.
    EXPECT_EQ(TSharedObject::FromHandle(handle), nullptr);
    EXPECT_EQ(TSharedObject::FromHandle(NoObject), nullptr);
}

TEST(TObjectType, FindsAttributesByPath)
{
    auto* address = new TObjectType;
    address->Name = "ADDRESS";
    address->DataType = dcObject;
    address->AddAttribute("STREET", dcString, 30);
    auto* person = new TObjectType;
    person->Name = "PERSON";
    person->DataType = dcObject;
    person->AddAttribute("NAME", dcString, 30);
    TAttribute* home = person->AddAttribute("HOME", dcObject);
    home->SetObjectType(address);
    auto* phones = new TObjectType;
    phones->Name = "PHONES";
    phones->DataType = dcArray;
    phones->AddAttribute("ELEMENT", dcString, 20);
    person->AddAttribute("PHONES", dcArray)->SetObjectType(phones);
    // Both types stay reachable through the attributes that hold them, as the lookups through HOME
    // and PHONES below show.
    address->Release();
    phones->Release();

    EXPECT_EQ(person->FindAttribute("name")->Name, "NAME");
    EXPECT_EQ(person->FindAttribute("Home.Street")->Name, "STREET");
    // An index in the path resolves to the array's element attribute.
    EXPECT_EQ(person->FindAttribute("PHONES[3]")->Name, "ELEMENT");
    EXPECT_EQ(person->FindAttribute("NAME.X"), nullptr);  // not a structured attribute
    EXPECT_EQ(person->FindAttribute("HOME.ZIP"), nullptr);
    EXPECT_EQ(person->FindAttribute("AGE"), nullptr);
    ExpectError([&] { (void)person->AttributeByName("AGE"); }, "Attribute AGE not found.");
    // Only PERSON's own three attributes count, not those of nested types.
    EXPECT_EQ(person->GetAttributeCount(), 3);
    person->Release();
}

TEST(TFieldDesc, AssignCopiesTheLayoutValues)
{
    TFieldDesc source;
    source.Name = "n";
    source.ActualName = "t.n";
    source.DataType = dcFloat;
    source.Length = 10;
    source.Scale = 2;
    source.Size = 8;
    source.Offset = 12;
    source.Required = true;
    source.FieldNo = 3;
    source.TableName = "t";
    TFieldDesc copy;
    copy.Assign(source);
    EXPECT_EQ(copy.Name, "n");
    EXPECT_EQ(copy.ActualName, "t.n");
    EXPECT_EQ(copy.DataType, dcFloat);
    EXPECT_EQ(copy.Length, 10);
    EXPECT_EQ(copy.Scale, 2);
    EXPECT_EQ(copy.Size, 8);
    EXPECT_EQ(copy.Offset, 12);
    EXPECT_TRUE(copy.Required);
    EXPECT_EQ(copy.FieldNo, 3);
    // Assign copies the layout values but leaves TableName empty.
    EXPECT_EQ(copy.TableName, "");  // not part of the layout
}

TEST(TData, OpenCloseAndPrepareFollowTheLifecycle)
{
    struct Recorder : TTestData {
        using TTestData::TTestData;
        // Closing in the destructor runs InternalClose while the overrides still exist.
        ~Recorder() override { Close(); }
        std::vector<std::string> calls;
        bool failOpen = false;
        void InternalPrepare() override { calls.push_back("prepare"); }
        void InternalUnPrepare() override { calls.push_back("unprepare"); }
        void InternalOpen() override
        {
            calls.push_back("open");
            if (failOpen)
                throw Exception("cannot open");
        }
        void InternalClose() override { calls.push_back("close"); }
    };
    Recorder data({{"a", dcInt32, 4}});
    data.InitFields();
    data.Prepare();
    // The second Prepare does not call InternalPrepare again, so "prepare" is recorded once.
    data.Prepare();
    EXPECT_TRUE(data.Prepared());
    data.Open();
    EXPECT_TRUE(data.Active());
    // An empty open set is at BOF and EOF at once.
    EXPECT_TRUE(data.GetBOF());
    EXPECT_TRUE(data.GetEOF());
    data.Close();
    EXPECT_FALSE(data.Active());
    EXPECT_EQ(data.Fields().Count(), 1);  // prepared: the fields stay
    data.UnPrepare();
    EXPECT_EQ(data.Fields().Count(), 0);
    // Open on a prepared set does not prepare again, and Close does not unprepare.
    EXPECT_EQ(data.calls, (std::vector<std::string>{"prepare", "open", "close", "unprepare"}));

    data.failOpen = true;
    // UnPrepare cleared the fields, so they are laid out again before the failing Open.
    data.InitFields();
    // The exception from InternalOpen reaches the caller and the set stays closed.
    EXPECT_THROW(data.Open(), Exception);
    EXPECT_FALSE(data.Active());
}

TEST(MemData, UnitHooksAreUnsetAtStart)
{
    // With no hooks set, the title is empty and StartWait and StopWait do nothing.
    EXPECT_EQ(ApplicationTitle(), "");
    EXPECT_NO_THROW(StartWait());
    EXPECT_NO_THROW(StopWait());
    int waits = 0;
    StartWaitProc = [&] { ++waits; };
    ApplicationTitleProc = [] { return AnsiString("Marrowgate"); };
    StartWait();
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(ApplicationTitle(), "Marrowgate");
    // The hooks are global, so they are reset to keep later tests seeing them unset.
    StartWaitProc = nullptr;
    ApplicationTitleProc = nullptr;
    // DataError throws an exception carrying exactly the given message.
    ExpectError([] { DataError("plain"); }, "plain");
}
