// Byte arrays, raw memory, encodings, the string builder and the memory
// stream; see CLRClasses.h.
#include "data/engine/CLRClasses.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

// Throws ArgumentException, using the given prefix plus a fixed range message. Being noreturn lets
// callers put it in an if-branch with no return after it.
[[noreturn]] void RangeError(const char* what)
{
    throw ArgumentException(std::string(what) + ": index or count out of range");
}

// True when [index, index + count) lies within 0..size.
bool InRange(int64_t size, int64_t index, int64_t count)
{
    // Works in 64 bits and compares count against size - index rather than summing index and
    // count, so nothing overflows. For example, size 10, index 8 and count 3 give 3 <= 2, which is
    // false. A count of 0 is accepted at index == size.
    return index >= 0 && count >= 0 && index <= size && count <= size - index;
}

// Copies the value's bytes in host byte order into a new array of exactly sizeof(T) bytes.
template <typename T>
TBytes ToBytes(T value)
{
    TBytes bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

// Checks that sizeof(T) bytes exist from index before reading. With 4 bytes, reading an int32 from
// index 1 needs 4 <= 3, which fails and throws.
template <typename T>
T FromBytes(const TBytes& bytes, int32_t index)
{
    if (!InRange(static_cast<int64_t>(bytes.size()), index, sizeof(T)))
        RangeError("BitConverter");
    // memcpy reads the bytes without requiring index to be aligned for T.
    T value;
    std::memcpy(&value, bytes.data() + index, sizeof(T));
    return value;
}

// Performs no bounds check, so the caller must make sure that offset through offset + sizeof(T)
// lies within the memory at ptr.
template <typename T>
T ReadAt(const void* ptr, int32_t offset)
{
    T value;
    std::memcpy(&value, static_cast<const uint8_t*>(ptr) + offset, sizeof(T));
    return value;
}

// Like ReadAt, it does no checking, and memcpy lets the target offset be unaligned.
template <typename T>
void WriteAt(void* ptr, int32_t offset, T value)
{
    std::memcpy(static_cast<uint8_t*>(ptr) + offset, &value, sizeof(T));
}

// Copies each char as one byte, with no conversion.
TBytes BytesOf(std::string_view text)
{
    return TBytes(text.begin(), text.end());
}

// Always writes the low byte first, whatever the host's byte order. For example, u'A' (0x0041)
// becomes 0x41 followed by 0x00.
TBytes Utf16LeBytes(std::u16string_view text)
{
    TBytes bytes(text.size() * 2);
    for (size_t i = 0; i < text.size(); ++i) {
        bytes[2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
    }
    return bytes;
}

// Reads 2 * charCount bytes, low byte first, and does no bounds check of its own.
WideString Utf16LeChars(const uint8_t* bytes, size_t charCount)
{
    WideString text(charCount, u'\0');
    for (size_t i = 0; i < charCount; ++i)
        text[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return text;
}

// Builds a view without any check, so each caller must have validated index and count beforehand.
std::string_view View(const TBytes& bytes, int32_t index, int32_t count)
{
    return {reinterpret_cast<const char*>(bytes.data()) + index, static_cast<size_t>(count)};
}

// Writes `encoded` into `bytes` at `byteIndex` and answers its length.
int32_t Store(const TBytes& encoded, TBytes& bytes, int32_t byteIndex)
{
    // Checks that the whole encoded result fits in bytes from byteIndex. Otherwise it throws,
    // leaving bytes untouched.
    if (!InRange(static_cast<int64_t>(bytes.size()), byteIndex, static_cast<int64_t>(encoded.size())))
        RangeError("Encoding.GetBytes");
    std::copy(encoded.begin(), encoded.end(), bytes.begin() + byteIndex);
    return static_cast<int32_t>(encoded.size());
}

// Encodes `charCount` characters of `text` from `charIndex` into `bytes` at
// `byteIndex`, answering the bytes written; a count below 1 writes nothing.
template <typename Char, typename Encode>
int32_t EncodeSlice(std::basic_string_view<Char> text, int32_t charIndex, int32_t charCount, TBytes& bytes,
                    int32_t byteIndex, Encode encode)
{
    // Returns before any range check, so a count of 0 or less writes nothing and never throws,
    // even with a bad charIndex.
    if (charCount < 1)
        return 0;
    if (!InRange(static_cast<int64_t>(text.size()), charIndex, charCount))
        RangeError("Encoding.GetBytes");
    // Only the selected slice is encoded, and its byte length is what gets reported. That length
    // can differ from charCount when the encoder expands characters.
    return Store(encode(text.substr(static_cast<size_t>(charIndex), static_cast<size_t>(charCount))), bytes, byteIndex);
}

// Decodes `count` bytes from `index`; a count of 0 gives the empty text.
template <typename Decode>
auto DecodeSlice(const TBytes& bytes, int32_t index, int32_t count, Decode decode)
    -> decltype(decode(View(bytes, 0, 0)))
{
    // A zero count returns empty before the index is checked. A negative count falls through and
    // is rejected by InRange.
    if (count == 0)
        return {};
    if (!InRange(static_cast<int64_t>(bytes.size()), index, count))
        RangeError("Encoding");
    return decode(View(bytes, index, count));
}

// Integer division drops a trailing odd byte, so 5 bytes decode to 2 characters.
WideString Utf16LeView(std::string_view bytes)
{
    return Utf16LeChars(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() / 2);
}

// Built on first use as a function-local static, so every caller shares the same plain Encoding
// object.
const Encoding& DefaultEncoding()
{
    static const Encoding instance;
    return instance;
}

}  // namespace

// --- BitConverter -------------------------------------------------------------

TBytes BitConverter::GetBytes(uint16_t value)
{
    // Each overload returns sizeof(value) bytes in host byte order: 2, 4, 8 and 8 bytes
    // respectively.
    return ToBytes(value);
}
TBytes BitConverter::GetBytes(uint32_t value)
{
    return ToBytes(value);
}
TBytes BitConverter::GetBytes(int64_t value)
{
    return ToBytes(value);
}
TBytes BitConverter::GetBytes(double value)
{
    return ToBytes(value);
}

// Every To... method reads through FromBytes and therefore throws when fewer than sizeof(T) bytes
// remain from index.
int16_t BitConverter::ToInt16(const TBytes& bytes, int32_t index)
{
    return FromBytes<int16_t>(bytes, index);
}
uint16_t BitConverter::ToUInt16(const TBytes& bytes, int32_t index)
{
    return FromBytes<uint16_t>(bytes, index);
}
int32_t BitConverter::ToInt32(const TBytes& bytes, int32_t index)
{
    return FromBytes<int32_t>(bytes, index);
}
uint32_t BitConverter::ToUInt32(const TBytes& bytes, int32_t index)
{
    return FromBytes<uint32_t>(bytes, index);
}
int64_t BitConverter::ToInt64(const TBytes& bytes, int32_t index)
{
    return FromBytes<int64_t>(bytes, index);
}
float BitConverter::ToSingle(const TBytes& bytes, int32_t index)
{
    return FromBytes<float>(bytes, index);
}
double BitConverter::ToDouble(const TBytes& bytes, int32_t index)
{
    return FromBytes<double>(bytes, index);
}

// Reinterprets the raw bits rather than converting the number. This method and DoubleToInt64Bits
// are exact inverses of each other.
double BitConverter::Int64BitsToDouble(int64_t value)
{
    double result;
    std::memcpy(&result, &value, sizeof result);
    return result;
}

int64_t BitConverter::DoubleToInt64Bits(double value)
{
    int64_t result;
    std::memcpy(&result, &value, sizeof result);
    return result;
}

// --- Marshal ------------------------------------------------------------------

void* Marshal::AllocHGlobal(int32_t size)
{
    // A size of 0 or less is raised to 1, so malloc never receives 0 and a real block always comes
    // back. The block is uninitialised, and a failure throws std::bad_alloc instead of returning
    // null.
    void* block = std::malloc(static_cast<size_t>(std::max<int32_t>(size, 1)));
    if (!block)
        throw std::bad_alloc();
    return block;
}

void* Marshal::ReallocHGlobal(void* ptr, int32_t size)
{
    // Uses the same clamp to at least 1 byte. If realloc fails it throws, and the original block
    // stays allocated and still belongs to the caller.
    void* block = std::realloc(ptr, static_cast<size_t>(std::max<int32_t>(size, 1)));
    if (!block)
        throw std::bad_alloc();
    return block;
}

void Marshal::FreeHGlobal(void* ptr)
{
    // Pairs with the malloc and realloc above, and passing null does nothing.
    std::free(ptr);
}

// The Read methods check no bounds; each one copies through memcpy, so unaligned offsets inside a
// record buffer work.
uint8_t Marshal::ReadByte(const void* ptr, int32_t offset)
{
    return ReadAt<uint8_t>(ptr, offset);
}
int16_t Marshal::ReadInt16(const void* ptr, int32_t offset)
{
    return ReadAt<int16_t>(ptr, offset);
}
int32_t Marshal::ReadInt32(const void* ptr, int32_t offset)
{
    return ReadAt<int32_t>(ptr, offset);
}
int64_t Marshal::ReadInt64(const void* ptr, int32_t offset)
{
    return ReadAt<int64_t>(ptr, offset);
}
void* Marshal::ReadIntPtr(const void* ptr, int32_t offset)
{
    return ReadAt<void*>(ptr, offset);
}

void Marshal::WriteByte(void* ptr, int32_t offset, uint8_t value)
{
    WriteAt(ptr, offset, value);
}
void Marshal::WriteInt16(void* ptr, int32_t offset, int16_t value)
{
    WriteAt(ptr, offset, value);
}
void Marshal::WriteInt32(void* ptr, int32_t offset, int32_t value)
{
    WriteAt(ptr, offset, value);
}
void Marshal::WriteInt64(void* ptr, int32_t offset, int64_t value)
{
    WriteAt(ptr, offset, value);
}
// This overload takes a double and writes its 8-byte representation at offset, not an integer
// conversion of the value.
void Marshal::WriteInt64(void* ptr, int32_t offset, double value)
{
    WriteAt(ptr, offset, value);
}
void Marshal::WriteIntPtr(void* ptr, int32_t offset, void* value)
{
    WriteAt(ptr, offset, value);
}

// A null pointer gives an empty string. A length below 1 reads up to the first NUL. Otherwise
// exactly length bytes are taken, and any embedded NULs are kept.
AnsiString Marshal::PtrToStringAnsi(const void* ptr, int32_t length)
{
    if (!ptr)
        return {};
    const char* text = static_cast<const char*>(ptr);
    if (length < 1)
        return AnsiString(text);
    return AnsiString(text, static_cast<size_t>(length));
}

WideString Marshal::PtrToStringUni(const void* ptr, int32_t length)
{
    if (!ptr)
        return {};
    // The characters may be unaligned in a record buffer, so they are read
    // byte by byte.
    const auto* bytes = static_cast<const uint8_t*>(ptr);
    // A length below 1 means the string is NUL-terminated. For bytes 41 00 42 00 00 00 the scan
    // stops at the third pair, giving a length of 2.
    if (length < 1) {
        length = 0;
        while (bytes[2 * length] != 0 || bytes[2 * length + 1] != 0)
            ++length;
    }
    return Utf16LeChars(bytes, static_cast<size_t>(length));
}

void Marshal::Copy(const TBytes& bytes, int32_t index, void* ptr, int32_t length)
{
    // A zero length returns before the index is checked. A negative length is rejected by InRange.
    if (length == 0)
        return;
    if (!InRange(static_cast<int64_t>(bytes.size()), index, length))
        RangeError("Marshal.Copy");
    // memmove copes with the source and target overlapping.
    std::memmove(ptr, bytes.data() + index, static_cast<size_t>(length));
}

void Marshal::Copy(const void* ptr, TBytes& bytes, int32_t index, int32_t length)
{
    if (length == 0)
        return;
    if (!InRange(static_cast<int64_t>(bytes.size()), index, length))
        RangeError("Marshal.Copy");
    // Only the array side is range-checked; ptr must supply length readable bytes.
    std::memmove(bytes.data() + index, ptr, static_cast<size_t>(length));
}

// --- Encoding -------------------------------------------------------------------

const Encoding& Encoding::Default()
{
    return DefaultEncoding();
}

const Encoding& Encoding::Unicode()
{
    // A function-local static, created once on first use and shared by all callers.
    static const UnicodeEncoding instance;
    return instance;
}

const Encoding& Encoding::UTF8()
{
    static const UTF8Encoding instance;
    return instance;
}

TBytes Encoding::GetBytes(const AnsiString& s) const
{
    return BytesOf(s);
}

int32_t Encoding::GetBytes(const AnsiString& s, int32_t charIndex, int32_t charCount, TBytes& bytes,
                           int32_t byteIndex) const
{
    // Slices the ANSI text by character position and copies those bytes unchanged.
    return EncodeSlice(std::string_view(s), charIndex, charCount, bytes, byteIndex, BytesOf);
}

TBytes Encoding::GetBytes(const WideString& s) const
{
    // The base Encoding writes wide text as UTF-16LE, but decodes bytes as ANSI and widens the
    // result through AnsiToWide.
    return Utf16LeBytes(s);
}

int32_t Encoding::GetBytes(const WideString& s, int32_t charIndex, int32_t charCount, TBytes& bytes,
                           int32_t byteIndex) const
{
    return EncodeSlice(std::u16string_view(s), charIndex, charCount, bytes, byteIndex, Utf16LeBytes);
}

AnsiString Encoding::GetString(const TBytes& bytes) const
{
    return AnsiString(bytes.begin(), bytes.end());
}

AnsiString Encoding::GetString(const TBytes& bytes, int32_t index, int32_t count) const
{
    // The lambda copies the viewed bytes into a new AnsiString.
    return DecodeSlice(bytes, index, count, [](std::string_view v) { return AnsiString(v); });
}

WideString Encoding::GetWideString(const TBytes& bytes) const
{
    return AnsiToWide(GetString(bytes));
}

WideString Encoding::GetWideString(const TBytes& bytes, int32_t index, int32_t count) const
{
    return AnsiToWide(GetString(bytes, index, count));
}

// --- UnicodeEncoding ----------------------------------------------------------------

AnsiString UnicodeEncoding::GetString(const TBytes& bytes) const
{
    // Decodes UTF-16LE and then narrows the result with WideToAnsi.
    return WideToAnsi(GetWideString(bytes));
}

AnsiString UnicodeEncoding::GetString(const TBytes& bytes, int32_t index, int32_t count) const
{
    return WideToAnsi(GetWideString(bytes, index, count));
}

WideString UnicodeEncoding::GetWideString(const TBytes& bytes) const
{
    // Ignores a trailing odd byte.
    return Utf16LeChars(bytes.data(), bytes.size() / 2);
}

WideString UnicodeEncoding::GetWideString(const TBytes& bytes, int32_t index, int32_t count) const
{
    return DecodeSlice(bytes, index, count, Utf16LeView);
}

// --- UTF8Encoding ---------------------------------------------------------------------

TBytes UTF8Encoding::GetBytes(const AnsiString& s) const
{
    // Converts ANSI to UTF-8 first. In the sliced overload, charCount counts ANSI characters,
    // while the number of bytes written can be larger.
    return BytesOf(AnsiToUtf8(s));
}

int32_t UTF8Encoding::GetBytes(const AnsiString& s, int32_t charIndex, int32_t charCount, TBytes& bytes,
                               int32_t byteIndex) const
{
    return EncodeSlice(std::string_view(s), charIndex, charCount, bytes, byteIndex,
                       [](std::string_view v) { return BytesOf(AnsiToUtf8(v)); });
}

TBytes UTF8Encoding::GetBytes(const WideString& s) const
{
    return BytesOf(WideToUtf8(s));
}

int32_t UTF8Encoding::GetBytes(const WideString& s, int32_t charIndex, int32_t charCount, TBytes& bytes,
                               int32_t byteIndex) const
{
    return EncodeSlice(std::u16string_view(s), charIndex, charCount, bytes, byteIndex,
                       [](std::u16string_view v) { return BytesOf(WideToUtf8(v)); });
}

AnsiString UTF8Encoding::GetString(const TBytes& bytes) const
{
    // Decodes the whole array from index 0, so no range check is needed.
    return Utf8ToAnsi(View(bytes, 0, static_cast<int32_t>(bytes.size())));
}

AnsiString UTF8Encoding::GetString(const TBytes& bytes, int32_t index, int32_t count) const
{
    return DecodeSlice(bytes, index, count, Utf8ToAnsi);
}

WideString UTF8Encoding::GetWideString(const TBytes& bytes) const
{
    return Utf8ToWide(View(bytes, 0, static_cast<int32_t>(bytes.size())));
}

WideString UTF8Encoding::GetWideString(const TBytes& bytes, int32_t index, int32_t count) const
{
    return DecodeSlice(bytes, index, count, Utf8ToWide);
}

// --- StringBuilder -----------------------------------------------------------------------

StringBuilder::StringBuilder(int32_t capacity)
{
    // Pre-fills the buffer with NULs for the requested capacity. The text length is tracked
    // separately in used_, not by the buffer's size.
    if (capacity < 0)
        throw ArgumentException("StringBuilder: negative capacity");
    buffer_.assign(static_cast<size_t>(capacity), '\0');
}

StringBuilder::StringBuilder(std::string_view value, int32_t capacity) : StringBuilder(capacity)
{
    Append(value);
}

void StringBuilder::Reserve(int32_t added)
{
    // Adds in 64 bits so that used_ + added cannot overflow int32.
    const int64_t needed = static_cast<int64_t>(used_) + added;
    if (needed <= Capacity())
        return;
    // Grows to what is needed plus half the current capacity. For example, with capacity 16 and
    // used 16, adding 1 gives 17 + 8 = 25.
    const int64_t capacity = needed + Capacity() / 2;
    // Throws rather than let the capacity go past the int32 range that used_ and Capacity work in.
    if (capacity > INT32_MAX)
        throw ArgumentException("StringBuilder: capacity out of range");
    buffer_.resize(static_cast<size_t>(capacity), '\0');
}

StringBuilder& StringBuilder::Append(std::string_view s)
{
    // Checked before the narrowing cast, which would otherwise wrap a huge size.
    if (s.size() > static_cast<size_t>(INT32_MAX))
        throw ArgumentException("StringBuilder: text too long");
    Reserve(static_cast<int32_t>(s.size()));
    std::copy(s.begin(), s.end(), buffer_.begin() + used_);
    used_ += static_cast<int32_t>(s.size());
    return *this;
}

StringBuilder& StringBuilder::Append(char c)
{
    Reserve(1);
    buffer_[static_cast<size_t>(used_++)] = c;
    return *this;
}

StringBuilder& StringBuilder::Append(char c, int32_t repeatCount)
{
    // A repeat count of zero or less is a no-op.
    if (repeatCount <= 0)
        return *this;
    Reserve(repeatCount);
    std::fill_n(buffer_.begin() + used_, repeatCount, c);
    used_ += repeatCount;
    return *this;
}

StringBuilder& StringBuilder::Append(const StringBuilder& other)
{
    // Copied first, so that a builder can append itself.
    const AnsiString text = other.ToString();
    return Append(text);
}

StringBuilder& StringBuilder::Insert(int32_t index, std::string_view s)
{
    // An index equal to used_ is allowed and appends at the end.
    if (index < 0 || index > used_)
        throw ArgumentException("StringBuilder: index out of range");
    if (s.size() > static_cast<size_t>(INT32_MAX))
        throw ArgumentException("StringBuilder: text too long");
    const AnsiString text(s);  // `s` may point into this builder
    const auto added = static_cast<int32_t>(text.size());
    Reserve(added);
    // Shifts the tail right by added, starting from the back so it does not overwrite itself. For
    // "abcd" with "XY" inserted at 1, "bcd" moves to positions 3 to 5, then XY fills 1 and 2,
    // giving "aXYbcd".
    std::copy_backward(buffer_.begin() + index, buffer_.begin() + used_, buffer_.begin() + used_ + added);
    std::copy(text.begin(), text.end(), buffer_.begin() + index);
    used_ += added;
    return *this;
}

// --- Buffer --------------------------------------------------------------------------------

void Buffer::BlockCopy(const TBytes& src, int32_t srcOffset, TBytes& dst, int32_t dstOffset, int32_t count)
{
    // Both ranges are checked before anything is copied, so a failure leaves dst unchanged.
    if (!InRange(static_cast<int64_t>(src.size()), srcOffset, count) ||
        !InRange(static_cast<int64_t>(dst.size()), dstOffset, count))
        RangeError("Buffer.BlockCopy");
    // Uses memmove so that src and dst may be the same array with overlapping ranges.
    if (count > 0)
        std::memmove(dst.data() + dstOffset, src.data() + srcOffset, static_cast<size_t>(count));
}

// --- MemoryStream ----------------------------------------------------------------------------

MemoryStream::MemoryStream(int32_t capacity)
{
    if (capacity < 0)
        throw ArgumentException("MemoryStream: negative capacity");
    // Pre-allocates capacity zero bytes; the length still counts only the bytes actually written.
    data_.assign(static_cast<size_t>(capacity), 0);
}

void MemoryStream::Close()
{
    // Swapping with an empty array releases the storage, which clear would keep.
    TBytes().swap(data_);
    position_ = 0;
    length_ = 0;
}

// end is the new last byte plus one. Bytes from the old length up to zeroUpTo are zeroed, so a gap
// left by writing past the end reads as zeros. For example, length 4 with a 2-byte write at
// position 10 zeroes bytes 4 to 9 and sets the length to 12.
void MemoryStream::Grow(int64_t end, int64_t zeroUpTo)
{
    if (end > INT32_MAX)
        throw ArgumentException("MemoryStream: length out of range");
    if (end > Capacity())
        data_.resize(static_cast<size_t>(end), 0);
    if (zeroUpTo > length_)
        std::fill(data_.begin() + length_, data_.begin() + zeroUpTo, 0);
    if (end > length_)
        length_ = static_cast<int32_t>(end);
}

void MemoryStream::SetLength(int32_t value)
{
    if (value < 0)
        throw ArgumentException("MemoryStream: negative length");
    // Keeps the array when it is already big enough and smaller than 65536 bytes. Otherwise it
    // resizes to exactly value. For example, capacity 1000 with value 10 keeps the array, while
    // capacity 100000 with value 10 shrinks it to 10.
    if (!(Capacity() >= value && Capacity() < 65536)) {
        const bool shrinking = value < Capacity();
        data_.resize(static_cast<size_t>(value), 0);
        if (shrinking)
            data_.shrink_to_fit();
    }
    // The extension is zeroed because bytes from earlier, longer content may still sit in the
    // array.
    if (value > length_)
        std::fill(data_.begin() + length_, data_.begin() + value, 0);
    length_ = value;
}

void MemoryStream::SetPosition(int32_t value)
{
    if (value < 0)
        throw ArgumentException("MemoryStream: negative position");
    // Setting the position past the end grows the stream at once, with zeros filling the gap.
    if (value > length_)
        SetLength(value);
    position_ = value;
}

int32_t MemoryStream::Read(TBytes& bytes, int32_t offset, int32_t count)
{
    if (count < 0)
        RangeError("MemoryStream.Read");
    // Clamped at 0, so a position past the length reads nothing instead of giving a negative
    // count.
    const int32_t available = std::max(length_ - position_, 0);
    const int32_t n = std::min(count, available);
    // Only the n bytes actually read must fit. A short read near the end of the stream can
    // therefore use a smaller target.
    if (!InRange(static_cast<int64_t>(bytes.size()), offset, n))
        RangeError("MemoryStream.Read");
    if (n > 0)
        std::memcpy(bytes.data() + offset, data_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

uint8_t MemoryStream::ReadByte()
{
    // Throws rather than returning a sentinel value when no byte is left.
    if (position_ >= length_)
        throw ArgumentException("MemoryStream: read past the end of the data");
    return data_[static_cast<size_t>(position_++)];
}

void MemoryStream::Write(const TBytes& bytes, int32_t offset, int32_t count)
{
    if (!InRange(static_cast<int64_t>(bytes.size()), offset, count))
        RangeError("MemoryStream.Write");
    // The pointer overload applies the same offset to bytes.data().
    Write(bytes.data(), offset, count);
}

void MemoryStream::Write(const void* memory, int32_t offset, int32_t count)
{
    if (count <= 0)
        return;
    const int64_t end = static_cast<int64_t>(position_) + count;
    // The source may lie inside this stream's own array, which growing can
    // move, so it is copied out first in that case.
    const auto* source = static_cast<const uint8_t*>(memory) + offset;
    TBytes own;
    // Copies the source aside when it lies inside data_, because Grow may reallocate the array and
    // leave the source dangling.
    if (!data_.empty() && source >= data_.data() && source < data_.data() + data_.size()) {
        own.assign(source, source + count);
        source = own.data();
    }
    // Passing the position as zeroUpTo zeroes any gap between the old length and where this write
    // starts.
    Grow(end, position_);
    std::memcpy(data_.data() + position_, source, static_cast<size_t>(count));
    position_ = static_cast<int32_t>(end);
}

void MemoryStream::WriteByte(uint8_t value)
{
    Grow(static_cast<int64_t>(position_) + 1, position_);
    data_[static_cast<size_t>(position_++)] = value;
}

int32_t MemoryStream::Seek(int32_t offset, TSeekOrigin origin)
{
    int64_t target = offset;
    // soEnd subtracts the offset, so a positive offset moves back from the end. For example,
    // length 100 and Seek(10, soEnd) give 90. Any other origin counts from the start.
    if (origin == soCurrent)
        target = static_cast<int64_t>(position_) + offset;
    else if (origin == soEnd)
        target = static_cast<int64_t>(length_) - offset;
    // Clamped to the range 0 to Capacity(). A target beyond the length but within the capacity
    // therefore extends the length through SetPosition.
    target = std::clamp<int64_t>(target, 0, Capacity());
    SetPosition(static_cast<int32_t>(target));
    return position_;
}
