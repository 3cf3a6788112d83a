// The large-object fields: TBlobField (bytes), TMemoField (text) and
// TGraphicField (a picture's bytes). Their values live outside the record
// buffer: every read and write goes through the dataset's blob stream
// (TDataSet::CreateBlobStream), so AsString of a memo is the whole text and
// setting it replaces the whole text. Shown in a control, a blob reads
// "(MEMO)", "(BLOB)", "(GRAPHIC)", in capitals when it holds a value.
#pragma once

#include "platform/db/Field.h"

class TStream;

class TBlobField : public TField {
    MG_CLASS(TBlobField, TField)

    explicit TBlobField(TComponent* owner);
    static void Publish(TPublisher<TBlobField>& p);

    // The kind of large object (ftBlob, ftMemo, ftGraphic, ftFmtMemo, ...).
    [[nodiscard]] TFieldType BlobType() const { return DataType(); }
    void SetBlobType(TFieldType value);
    // Set when the value was written through a blob stream since the record
    // was read; only meaningful while editing.
    [[nodiscard]] bool Modified() const;
    void SetModified(bool value) { modified_ = value; }
    // Bytes of the value (0 for null).
    [[nodiscard]] std::int64_t BlobSize();
    [[nodiscard]] bool Transliterate() const { return transliterate_; }
    void SetTransliterate(bool value) { transliterate_ = value; }
    [[nodiscard]] bool IsBlob() const override { return true; }

    void LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream);
    void LoadFromFile(const AnsiString& fileName);
    void SaveToFile(const AnsiString& fileName);
    void SetAsString(const AnsiString& value) override;
    void Clear() override;

protected:
    // A memo, graphic and the others reuse the blob behaviour with their type.
    TBlobField(TComponent* owner, TFieldType type);
    AnsiString GetAsString() override;
    Variant GetAsVariant() override;
    void SetVarValue(const Variant& value) override;
    void GetText(AnsiString& text, bool displayText) override;
    void FreeBuffers() override { modified_ = false; }
    void Bind(bool binding) override;

private:
    TFieldType defaultType_;
    bool modified_ = false;
    bool transliterate_ = true;
};

class TMemoField : public TBlobField {
    MG_CLASS(TMemoField, TBlobField)

    explicit TMemoField(TComponent* owner);

protected:
    WideString GetAsWideString() override;
};

class TGraphicField : public TBlobField {
    MG_CLASS(TGraphicField, TBlobField)

    explicit TGraphicField(TComponent* owner);
};
