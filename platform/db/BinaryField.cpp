// The byte fields: fixed and variable-length byte values.
#include "platform/db/BinaryField.h"

#include "platform/db/DBConsts.h"
#include "platform/db/DatabaseError.h"

#include <algorithm>
#include <cstring>

// ============================================================================
// TBinaryField
// ============================================================================

void TBinaryField::Publish(TPublisher<TBinaryField>& p)
{
    // Size defaults to 16, matching the constructor, so a field left at 16 is not streamed.
    p.Property("Size", &TBinaryField::Size, &TBinaryField::SetSize).Default(16);
}

TBinaryField::TBinaryField(TComponent* owner) : TField(owner)
{
    size_ = 16;
}

bool TBinaryField::GetBytes(std::vector<std::uint8_t>& bytes)
{
    // The buffer is DataSize bytes, clamped at zero; when GetData reports null, bytes is left as
    // it was and false comes back.
    std::vector<std::uint8_t> buffer(static_cast<size_t>(std::max(DataSize(), 0)));
    if (!GetData(buffer.data()))
        return false;
    bytes = std::move(buffer);
    return true;
}

void TBinaryField::SetBytes(const std::vector<std::uint8_t>& bytes)
{
    // Only a longer value raises; a shorter one is padded with zeros to DataSize, so 3 bytes in a
    // 16-byte field store those 3 and 13 zeros.
    if (bytes.size() > static_cast<size_t>(std::max(size_, 0)))
        DatabaseErrorFmt(SInvalidVarByteArray, {DisplayName()});
    std::vector<std::uint8_t> buffer(static_cast<size_t>(std::max(DataSize(), 0)), 0);
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    SetData(buffer.data());
}

AnsiString TBinaryField::GetAsString()
{
    std::vector<std::uint8_t> bytes;
    if (!GetBytes(bytes))
        return {};
    // Each byte becomes one character, unconverted.
    return AnsiString(bytes.begin(), bytes.end());
}

Variant TBinaryField::GetAsVariant()
{
    std::vector<std::uint8_t> bytes;
    if (!GetBytes(bytes))
        return Variant::Null();
    return Variant::FromBytes(std::move(bytes));
}

void TBinaryField::SetAsString(const AnsiString& value)
{
    // Text longer than the field is cut, as text fields cut it.
    const size_t count = std::min(value.size(), static_cast<size_t>(std::max(size_, 0)));
    SetBytes(std::vector<std::uint8_t>(value.begin(), value.begin() + static_cast<std::ptrdiff_t>(count)));
}

void TBinaryField::SetVarValue(const Variant& value)
{
    // A byte array is stored as is, text goes through SetAsString and is cut to Size, and any
    // other variant type raises.
    if (value.VarType() == (varArray | varByte))
        SetBytes(value.Bytes());
    else if (value.VarType() == varString || value.VarType() == varOleStr)
        SetAsString(value.AsString());
    else
        DatabaseErrorFmt(SInvalidVarByteArray, {DisplayName()});
}

// ============================================================================
// TBytesField, TVarBytesField
// ============================================================================

TBytesField::TBytesField(TComponent* owner) : TBinaryField(owner)
{
    SetDataType(ftBytes);
}

TVarBytesField::TVarBytesField(TComponent* owner) : TBinaryField(owner)
{
    SetDataType(ftVarBytes);
}

bool TVarBytesField::GetBytes(std::vector<std::uint8_t>& bytes)
{
    std::vector<std::uint8_t> buffer(static_cast<size_t>(DataSize()), 0);
    if (!GetData(buffer.data()))
        return false;
    std::uint16_t length = 0;
    // The first two bytes hold the length in host byte order; it is clamped to Size, so a stored
    // length of 20 in a 16-byte field yields 16 bytes.
    std::memcpy(&length, buffer.data(), sizeof length);
    const size_t count = std::min<size_t>(length, static_cast<size_t>(std::max(size_, 0)));
    bytes.assign(buffer.begin() + 2, buffer.begin() + 2 + static_cast<std::ptrdiff_t>(count));
    return true;
}

void TVarBytesField::SetBytes(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.size() > static_cast<size_t>(std::max(size_, 0)))
        DatabaseErrorFmt(SInvalidVarByteArray, {DisplayName()});
    // The buffer is Size plus 2 zeroed bytes, the length word first and the data after it, so
    // unused tail bytes stay zero.
    std::vector<std::uint8_t> buffer(static_cast<size_t>(DataSize()), 0);
    const auto length = static_cast<std::uint16_t>(bytes.size());
    std::memcpy(buffer.data(), &length, sizeof length);
    std::copy(bytes.begin(), bytes.end(), buffer.begin() + 2);
    SetData(buffer.data());
}
