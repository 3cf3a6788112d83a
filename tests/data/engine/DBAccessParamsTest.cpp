// Statement parameters: blob and memo values kept in a shared blob, the
// value kinds, copying between parameters and from fields.
#include "data/engine/DBAccess.h"

#include "data/engine/MemData.h"
#include "platform/db/BlobField.h"
#include "platform/db/StringField.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

// A blob-typed parameter owns a blob from creation. Its value lives there and is read back the
// same way through AsString, the blob itself and Value.
TEST(TDAParam, BlobKindsKeepTheirValueInABlob)
{
    TDAParams params;
    TDAParam* p = params.CreateParam(ftBlob, "data", ptInput);
    ASSERT_NE(p->GetAsBlobRef(), nullptr);
    EXPECT_TRUE(p->IsNull());
    p->SetAsString("abc");
    EXPECT_EQ(p->AsString(), "abc");
    EXPECT_EQ(p->GetAsBlobRef()->GetAsString(), "abc");
    EXPECT_EQ(p->Value().AsString(), "abc");
    EXPECT_FALSE(p->IsNull());
    EXPECT_TRUE(p->Bound());

    // An empty blob reports null, also after an explicit empty value.
    p->SetAsBlob("");
    EXPECT_TRUE(p->IsNull());

    p->SetAsBlob("xyz");
    TBlob* blob = p->GetAsBlobRef();
    // Clear empties the blob in place rather than replacing it, so the pointer taken before stays
    // equal and the value reads as null.
    p->Clear();
    EXPECT_EQ(p->GetAsBlobRef(), blob);
    EXPECT_TRUE(p->IsNull());
}

TEST(TDAParam, TypeChangesReleaseAndRemakeTheBlob)
{
    TDAParams params;
    TDAParam* p = params.CreateParam(ftBlob, "data", ptInput);
    p->SetAsString("old");
    // Changing blob to memo gives an empty blob object, so "old" is gone. Changing to integer
    // leaves no blob object at all.
    p->SetDataType(ftMemo);
    ASSERT_NE(p->ParamObject(), nullptr);
    EXPECT_TRUE(p->IsNull());
    EXPECT_EQ(p->AsString(), "");
    p->SetDataType(ftInteger);
    EXPECT_EQ(p->ParamObject(), nullptr);
    p->SetAsInteger(5);
    EXPECT_EQ(p->AsInteger(), 5);
}

TEST(TDAParam, AssignSharesTheBlob)
{
    TDAParams params;
    TDAParam* a = params.CreateParam(ftMemo, "a", ptInput);
    TDAParam* b = params.CreateParam(ftUnknown, "b", ptUnknown);
    a->SetAsMemo("first");
    // Assign copies the name, parameter type and data type, and shares a's blob instead of copying
    // it. The reference count of 2 is why a write through a shows through b.
    b->Assign(a);
    EXPECT_EQ(b->Name(), "a");
    EXPECT_EQ(b->ParamType(), ptInput);
    EXPECT_EQ(b->DataType(), ftMemo);
    EXPECT_EQ(b->ParamObject(), a->ParamObject());
    EXPECT_EQ(b->ParamObject()->RefCount(), 2);
    a->SetAsString("changed");
    EXPECT_EQ(b->AsString(), "changed");
}

TEST(TDAParam, BlobRefsShareTheCallersBlob)
{
    // The caller's new blob starts with one reference, and SetAsMemoRef adds a second one, making
    // the parameter a memo. Destroying the parameter list drops its reference, so the count falls
    // back to 1 and the caller releases the last one.
    auto* blob = new TBlob(false);
    blob->SetAsString("shared");
    {
        TDAParams params;
        TDAParam* p = params.CreateParam(ftUnknown, "p", ptInput);
        p->SetAsMemoRef(blob);
        EXPECT_EQ(p->DataType(), ftMemo);
        EXPECT_EQ(p->AsString(), "shared");
        EXPECT_EQ(blob->RefCount(), 2);
        // Setting the same blob again keeps it alive.
        p->SetAsMemoRef(blob);
        EXPECT_EQ(blob->RefCount(), 2);
    }
    EXPECT_EQ(blob->RefCount(), 1);
    blob->Release();
}

TEST(TDAParam, UnknownTypeBecomesBlobOrMemoOnFirstReference)
{
    TDAParams params;
    // An unknown type is fixed by the first reference asked for: ftBlob for GetAsBlobRef and
    // ftMemo for GetAsMemoRef. A non-blob type such as integer gives null instead.
    TDAParam* b = params.CreateParam(ftUnknown, "b", ptInput);
    TDAParam* m = params.CreateParam(ftUnknown, "m", ptInput);
    EXPECT_NE(b->GetAsBlobRef(), nullptr);
    EXPECT_EQ(b->DataType(), ftBlob);
    EXPECT_NE(m->GetAsMemoRef(), nullptr);
    EXPECT_EQ(m->DataType(), ftMemo);
    TDAParam* i = params.CreateParam(ftInteger, "i", ptInput);
    EXPECT_EQ(i->GetAsBlobRef(), nullptr);
}

TEST(TDAParam, DateTimeTextIsTheDateAlone)
{
    // Fixed format settings make the expected text day/month/year. The time part 15:09:26 does not
    // appear in the parameter's text.
    ScopedFormatSettings settings;
    TDAParams params;
    TDAParam* p = params.CreateParam(ftDateTime, "d", ptInput);
    p->SetAsDateTime(EncodeDate(2026, 3, 14) + EncodeTime(15, 9, 26, 0));
    EXPECT_EQ(p->AsString(), "14/03/2026");
}

TEST(TDAParam, StreamsStringListsAndBytes)
{
    TDAParams params;
    TDAParam* p = params.CreateParam(ftUnknown, "p", ptInput);
    TStringStream stream("streamed bytes");
    // The stream is positioned at 5, yet the whole "streamed bytes" is loaded, not the text from
    // that offset onward.
    stream.SetPosition(5);
    p->LoadFromStream(stream, ftBlob);
    EXPECT_EQ(p->AsString(), "streamed bytes");

    TStringList lines;
    lines.Add("one");
    lines.Add("two");
    p->Assign(lines);
    EXPECT_EQ(p->DataType(), ftMemo);
    EXPECT_EQ(p->AsString(), lines.Text());

    const uint8_t bytes[] = {0, 1, 0xFF};
    p->SetBlobData(bytes, 3);
    EXPECT_EQ(p->DataType(), ftBlob);
    // The explicit length keeps the embedded zero bytes, so all three raw bytes are compared.
    EXPECT_EQ(p->AsString(), AnsiString("\0\1\xFF", 3));
}

TEST(TDAParam, MemoFieldSizeDecidesTheParameterType)
{
    // A memo field of size 255 gives a memo parameter, and size 256 gives a string parameter. The
    // value stays "text" in both cases.
    for (const auto& [size, type] : {std::pair{255, ftMemo}, std::pair{256, ftString}}) {
        SCOPED_TRACE(size);
        TMemoField field(nullptr);
        field.SetSize(size);
        TDAParams params;
        TDAParam* p = params.CreateParam(ftUnknown, "p", ptInput);
        p->AssignFieldValue(&field, Variant(AnsiString("text")));
        EXPECT_EQ(p->DataType(), type);
        EXPECT_EQ(p->AsString(), "text");
    }
}

TEST(TDAParams, FindsParametersByNameInAnyCase)
{
    TDAParams params;
    // Lookup ignores case. FindParam returns null for a missing name, while ParamByName throws
    // EDatabaseError.
    params.CreateParam(ftInteger, "Id", ptInput);
    ASSERT_NE(params.FindParam("ID"), nullptr);
    EXPECT_EQ(params.FindParam("nope"), nullptr);
    EXPECT_THROW((void)params.ParamByName("nope"), EDatabaseError);
    EXPECT_EQ(params.ParamByName("id")->DataType(), ftInteger);
}
