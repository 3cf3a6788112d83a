// The large-object fields: every value goes through the dataset's blob
// stream.
#include "platform/db/BlobField.h"

#include "platform/db/DataSet.h"
#include "platform/rtl/Stream.h"

void TBlobField::Publish(TPublisher<TBlobField>& p)
{
    // BlobType is streamed only when it differs from the type the constructor set, so a memo field
    // left at ftMemo omits it.
    p.Property("BlobType", &TBlobField::BlobType, &TBlobField::SetBlobType).Stored([](TBlobField* f) {
        return f->DataType() != f->defaultType_;
    });
    p.Property("Size", &TBlobField::Size, &TBlobField::SetSize).Default(0);
    p.Property("Transliterate", &TBlobField::Transliterate, &TBlobField::SetTransliterate).Default(true);
}

TBlobField::TBlobField(TComponent* owner) : TBlobField(owner, ftBlob) {}

TBlobField::TBlobField(TComponent* owner, TFieldType type) : TField(owner), defaultType_(type)
{
    SetDataType(type);
}

TMemoField::TMemoField(TComponent* owner) : TBlobField(owner, ftMemo) {}

TGraphicField::TGraphicField(TComponent* owner) : TBlobField(owner, ftGraphic) {}

void TBlobField::SetBlobType(TFieldType value)
{
    CheckInactive();
    SetDataType(value);
}

bool TBlobField::Modified() const
{
    // modified_ counts only while the dataset is editing or inserting; in any other state, or with
    // no dataset, this is false.
    return modified_ && DataSet() != nullptr && (DataSet()->State() == dsEdit || DataSet()->State() == dsInsert);
}

std::int64_t TBlobField::BlobSize()
{
    if (DataSet() == nullptr)
        return 0;
    // Each call opens a fresh read stream just to take its size; no stream gives 0.
    const std::unique_ptr<TStream> stream = DataSet()->CreateBlobStream(this, bmRead);
    return stream ? stream->Size() : 0;
}

AnsiString TBlobField::GetAsString()
{
    if (DataSet() == nullptr)
        return {};
    const std::unique_ptr<TStream> stream = DataSet()->CreateBlobStream(this, bmRead);
    if (!stream)
        return {};
    // The whole value is read from position 0 into a string of the stream's size.
    AnsiString text(static_cast<size_t>(stream->Size()), '\0');
    stream->SetPosition(0);
    stream->ReadBuffer(text.data(), static_cast<std::int64_t>(text.size()));
    return text;
}

void TBlobField::SetAsString(const AnsiString& value)
{
    if (DataSet() == nullptr)
        return;
    const std::unique_ptr<TStream> stream = DataSet()->CreateBlobStream(this, bmWrite);
    // A dataset that gives no write stream raises through AccessError; modified_ is set only after
    // the write.
    if (!stream)
        AccessError("Blob");
    stream->WriteBuffer(value.data(), static_cast<std::int64_t>(value.size()));
    modified_ = true;
}

void TBlobField::Clear()
{
    // An empty write leaves the value empty, which a dataset stores as null.
    if (DataSet() != nullptr) {
        // Opening a write stream and writing nothing empties the value; only with no dataset or no
        // stream does the plain field clear run.
        if (const std::unique_ptr<TStream> stream = DataSet()->CreateBlobStream(this, bmWrite)) {
            modified_ = true;
            return;
        }
    }
    TField::Clear();
}

Variant TBlobField::GetAsVariant()
{
    // Null comes back as a null variant, otherwise the whole value as text.
    if (IsNull())
        return Variant::Null();
    return Variant(GetAsString());
}

void TBlobField::SetVarValue(const Variant& value)
{
    // A byte array is copied byte for byte into text; any other variant goes through its text
    // form.
    if (value.VarType() == (varArray | varByte)) {
        const auto& bytes = value.Bytes();
        SetAsString(AnsiString(bytes.begin(), bytes.end()));
    } else {
        SetAsString(value.AsString());
    }
}

void TBlobField::GetText(AnsiString& text, bool)
{
    // The text is the class description whether or not display text was asked for.
    text = GetClassDesc();
}

void TBlobField::Bind(bool binding)
{
    modified_ = false;
    TField::Bind(binding);
}

void TBlobField::LoadFromStream(TStream& stream)
{
    if (DataSet() == nullptr)
        return;
    const std::unique_ptr<TStream> blob = DataSet()->CreateBlobStream(this, bmWrite);
    if (!blob)
        AccessError("Blob");
    // The source is copied into a new write stream on the blob; a missing stream raises as in
    // SetAsString.
    blob->CopyFrom(stream, 0);
    modified_ = true;
}

void TBlobField::SaveToStream(TStream& stream)
{
    if (DataSet() == nullptr)
        return;
    const std::unique_ptr<TStream> blob = DataSet()->CreateBlobStream(this, bmRead);
    // Nothing is copied when the blob has no stream or is empty.
    if (blob && blob->Size() > 0)
        stream.CopyFrom(*blob, 0);
}

void TBlobField::LoadFromFile(const AnsiString& fileName)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

void TBlobField::SaveToFile(const AnsiString& fileName)
{
    TFileStream file(fileName, fmCreate);
    SaveToStream(file);
}

WideString TMemoField::GetAsWideString()
{
    // The memo's text is read as a whole and converted with AnsiToWide.
    return AnsiToWide(GetAsString());
}
