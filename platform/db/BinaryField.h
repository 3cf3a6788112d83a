// The byte fields: TBinaryField and its two kinds, TBytesField (exactly Size
// bytes) and TVarBytesField (up to Size bytes after a 2-byte length). As a
// variant the value is a byte array; as text, the bytes themselves.
#pragma once

#include "platform/db/Field.h"

#include <vector>

class TBinaryField : public TField {
    MG_CLASS(TBinaryField, TField)

    explicit TBinaryField(TComponent* owner);
    static void Publish(TPublisher<TBinaryField>& p);

    // The bytes; false when null.
    virtual bool GetBytes(std::vector<std::uint8_t>& bytes);
    // Stores the bytes (a byte array of the wrong size for a TBytesField, or
    // too long for a TVarBytesField, raises "Invalid variant type or size for
    // field 'x'").
    virtual void SetBytes(const std::vector<std::uint8_t>& bytes);

    void SetAsString(const AnsiString& value) override;

protected:
    AnsiString GetAsString() override;
    Variant GetAsVariant() override;
    void SetVarValue(const Variant& value) override;
};

class TBytesField : public TBinaryField {
    MG_CLASS(TBytesField, TBinaryField)

    // Size 16.
    explicit TBytesField(TComponent* owner);

protected:
    int GetDataSize() const override { return size_; }
};

class TVarBytesField : public TBinaryField {
    MG_CLASS(TVarBytesField, TBinaryField)

    // Size 16.
    explicit TVarBytesField(TComponent* owner);
    bool GetBytes(std::vector<std::uint8_t>& bytes) override;
    void SetBytes(const std::vector<std::uint8_t>& bytes) override;

protected:
    int GetDataSize() const override { return size_ + 2; }
};
