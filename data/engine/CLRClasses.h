// Byte arrays, raw memory, text encodings, a string builder and a growable
// byte stream, under the class names of a managed runtime's library.
//
// The dataset engine and the MySQL protocol code share this one vocabulary
// for raw bytes: `BitConverter` turns numbers into bytes and back, `Marshal`
// reads and writes raw memory, the `Encoding` classes convert text to and
// from bytes, `StringBuilder` assembles text, `Buffer` copies between byte
// arrays and `MemoryStream` is the packet buffer of the protocol code. Every
// multi-byte value is little-endian, as the processor stores it.
//
// Byte arrays and counts come from the network and from record buffers, so
// every operation that takes an index or a count into a byte array checks it
// and raises ArgumentException (from the runtime library) instead of reading
// or writing outside the array. Raw-memory operations (`Marshal`) trust their
// caller, as raw pointers must.
#pragma once

#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Strings.h"

#include <cstdint>
#include <string_view>
#include <vector>

// A dynamic array of bytes.
using TBytes = std::vector<uint8_t>;

// --- BitConverter ---------------------------------------------------------
// Numbers to little-endian bytes and back. The readers raise
// ArgumentException when the value would run past the end of the array.
class BitConverter {
public:
    BitConverter() = delete;

    [[nodiscard]] static TBytes GetBytes(uint16_t value);
    [[nodiscard]] static TBytes GetBytes(uint32_t value);
    [[nodiscard]] static TBytes GetBytes(int64_t value);
    [[nodiscard]] static TBytes GetBytes(double value);

    [[nodiscard]] static int16_t ToInt16(const TBytes& bytes, int32_t index);
    [[nodiscard]] static uint16_t ToUInt16(const TBytes& bytes, int32_t index);
    [[nodiscard]] static int32_t ToInt32(const TBytes& bytes, int32_t index);
    [[nodiscard]] static uint32_t ToUInt32(const TBytes& bytes, int32_t index);
    [[nodiscard]] static int64_t ToInt64(const TBytes& bytes, int32_t index);
    [[nodiscard]] static float ToSingle(const TBytes& bytes, int32_t index);
    [[nodiscard]] static double ToDouble(const TBytes& bytes, int32_t index);

    // The same eight bytes seen as the other type.
    [[nodiscard]] static double Int64BitsToDouble(int64_t value);
    [[nodiscard]] static int64_t DoubleToInt64Bits(double value);
};

// --- Marshal ----------------------------------------------------------------
// Raw memory: the process heap, typed reads and writes at an offset, and
// strings taken from or handed out as memory. Nothing here checks its
// pointers; the byte-array forms of Copy check the array side.
class Marshal {
public:
    Marshal() = delete;

    // The process heap. Allocated contents are not initialised. A size below
    // 1 still gives a distinct block that FreeHGlobal accepts.
    [[nodiscard]] static void* AllocHGlobal(int32_t size);
    [[nodiscard]] static void* ReallocHGlobal(void* ptr, int32_t size);
    static void FreeHGlobal(void* ptr);
    // Memory of the component object model's allocator is never handed out
    // here, so there is nothing to free.
    static void FreeCoTaskMem(void*) {}

    [[nodiscard]] static uint8_t ReadByte(const void* ptr, int32_t offset = 0);
    [[nodiscard]] static int16_t ReadInt16(const void* ptr, int32_t offset = 0);
    [[nodiscard]] static int32_t ReadInt32(const void* ptr, int32_t offset = 0);
    [[nodiscard]] static int64_t ReadInt64(const void* ptr, int32_t offset = 0);
    [[nodiscard]] static void* ReadIntPtr(const void* ptr, int32_t offset = 0);

    static void WriteByte(void* ptr, uint8_t value) { WriteByte(ptr, 0, value); }
    static void WriteByte(void* ptr, int32_t offset, uint8_t value);
    static void WriteInt16(void* ptr, int16_t value) { WriteInt16(ptr, 0, value); }
    static void WriteInt16(void* ptr, int32_t offset, int16_t value);
    static void WriteInt32(void* ptr, int32_t value) { WriteInt32(ptr, 0, value); }
    static void WriteInt32(void* ptr, int32_t offset, int32_t value);
    static void WriteInt64(void* ptr, int64_t value) { WriteInt64(ptr, 0, value); }
    static void WriteInt64(void* ptr, int32_t offset, int64_t value);
    // Stores the double's eight bytes.
    static void WriteInt64(void* ptr, int32_t offset, double value);
    static void WriteIntPtr(void* ptr, void* value) { WriteIntPtr(ptr, 0, value); }
    static void WriteIntPtr(void* ptr, int32_t offset, void* value);

    // `length` characters from memory; a length below 1 reads up to the
    // terminating 0. A null pointer gives the empty string.
    [[nodiscard]] static AnsiString PtrToStringAnsi(const void* ptr, int32_t length = 0);
    [[nodiscard]] static WideString PtrToStringUni(const void* ptr, int32_t length = 0);
    // The string's own characters, not a copy: valid while the string lives
    // unchanged, and nothing to free.
    [[nodiscard]] static const char* StringToHGlobalAnsi(const AnsiString& s) { return s.c_str(); }
    [[nodiscard]] static const char16_t* StringToHGlobalUni(const WideString& s) { return s.c_str(); }

    // `length` bytes from the array at `index` to memory, or from memory into
    // the array at `index`. A length of 0 copies nothing; an index or length
    // outside the array raises ArgumentException.
    static void Copy(const TBytes& bytes, int32_t index, void* ptr, int32_t length);
    static void Copy(const void* ptr, TBytes& bytes, int32_t index, int32_t length);
};

// --- Encodings --------------------------------------------------------------
// Text to bytes and back. `Encoding::Default()` is the ANSI code page
// (Windows-1252, one byte per character), `Encoding::Unicode()` UTF-16LE and
// `Encoding::UTF8()` UTF-8. The objects are stateless; callers keep a
// reference to one of the three and call it, as they would a class.
//
// The base class gives the ANSI behaviour for 8-bit strings and UTF-16LE
// bytes for wide strings; the two descendants override what differs. Index
// and count arguments must lie inside their string or array, else
// ArgumentException.
class Encoding {
public:
    Encoding() = default;
    virtual ~Encoding() = default;
    Encoding(const Encoding&) = delete;
    Encoding& operator=(const Encoding&) = delete;

    [[nodiscard]] static const Encoding& Default();
    [[nodiscard]] static const Encoding& Unicode();
    [[nodiscard]] static const Encoding& UTF8();

    // The characters as bytes.
    [[nodiscard]] virtual TBytes GetBytes(const AnsiString& s) const;
    // Copies the bytes of `charCount` characters from `charIndex` into
    // `bytes` at `byteIndex` and answers the number of bytes written; a count
    // below 1 copies nothing.
    virtual int32_t GetBytes(const AnsiString& s, int32_t charIndex, int32_t charCount, TBytes& bytes,
                             int32_t byteIndex) const;
    // UTF-16LE, two bytes per character.
    [[nodiscard]] virtual TBytes GetBytes(const WideString& s) const;
    virtual int32_t GetBytes(const WideString& s, int32_t charIndex, int32_t charCount, TBytes& bytes,
                             int32_t byteIndex) const;

    // The bytes as an ANSI string (empty for a count of 0).
    [[nodiscard]] virtual AnsiString GetString(const TBytes& bytes) const;
    [[nodiscard]] virtual AnsiString GetString(const TBytes& bytes, int32_t index, int32_t count) const;
    // GetString, then widened from the ANSI code page.
    [[nodiscard]] virtual WideString GetWideString(const TBytes& bytes) const;
    [[nodiscard]] virtual WideString GetWideString(const TBytes& bytes, int32_t index, int32_t count) const;
};

// UTF-16LE. Decoding to an 8-bit string narrows to the ANSI code page; a
// trailing odd byte is ignored.
class UnicodeEncoding : public Encoding {
public:
    using Encoding::GetString;
    using Encoding::GetWideString;

    [[nodiscard]] AnsiString GetString(const TBytes& bytes) const override;
    [[nodiscard]] AnsiString GetString(const TBytes& bytes, int32_t index, int32_t count) const override;
    [[nodiscard]] WideString GetWideString(const TBytes& bytes) const override;
    // count / 2 characters.
    [[nodiscard]] WideString GetWideString(const TBytes& bytes, int32_t index, int32_t count) const override;
};

// UTF-8. Every overload encodes or decodes UTF-8; in particular the indexed
// GetBytes answers the number of UTF-8 bytes written, which may exceed the
// character count, and raises ArgumentException when they do not fit.
class UTF8Encoding : public Encoding {
public:
    using Encoding::GetBytes;

    [[nodiscard]] TBytes GetBytes(const AnsiString& s) const override;
    int32_t GetBytes(const AnsiString& s, int32_t charIndex, int32_t charCount, TBytes& bytes,
                     int32_t byteIndex) const override;
    [[nodiscard]] TBytes GetBytes(const WideString& s) const override;
    int32_t GetBytes(const WideString& s, int32_t charIndex, int32_t charCount, TBytes& bytes,
                     int32_t byteIndex) const override;

    [[nodiscard]] AnsiString GetString(const TBytes& bytes) const override;
    [[nodiscard]] AnsiString GetString(const TBytes& bytes, int32_t index, int32_t count) const override;
    [[nodiscard]] WideString GetWideString(const TBytes& bytes) const override;
    [[nodiscard]] WideString GetWideString(const TBytes& bytes, int32_t index, int32_t count) const override;
};

// --- StringBuilder -------------------------------------------------------------
// An 8-bit character buffer of a given capacity and the length in use. When
// text does not fit, the capacity becomes the used length plus the added
// length plus half the old capacity, so that appending stays linear.
class StringBuilder {
public:
    explicit StringBuilder(int32_t capacity = 16);
    // Then appends `value`.
    StringBuilder(std::string_view value, int32_t capacity);

    StringBuilder& Append(std::string_view s);
    StringBuilder& Append(char c);
    StringBuilder& Append(char c, int32_t repeatCount);
    StringBuilder& Append(const StringBuilder& other);
    // `index` counts from 0 and may equal Length(); the tail moves right. An
    // index outside 0..Length() raises ArgumentException.
    StringBuilder& Insert(int32_t index, std::string_view s);

    [[nodiscard]] AnsiString ToString() const { return buffer_.substr(0, used_); }
    [[nodiscard]] int32_t Length() const { return used_; }
    [[nodiscard]] int32_t Capacity() const { return static_cast<int32_t>(buffer_.size()); }

private:
    void Reserve(int32_t added);

    AnsiString buffer_;  // its length is the capacity
    int32_t used_ = 0;
};

// --- Buffer --------------------------------------------------------------------
class Buffer {
public:
    Buffer() = delete;
    // Copies `count` bytes; the arrays may be the same one, and the ranges
    // may overlap. Ranges outside the arrays raise ArgumentException.
    static void BlockCopy(const TBytes& src, int32_t srcOffset, TBytes& dst, int32_t dstOffset, int32_t count);
};

// --- MemoryStream ----------------------------------------------------------------
// A byte array with a position and a length. The array's size is the
// stream's capacity; `Length` counts the bytes of data in it. Writing past
// the capacity grows the array to exactly what is needed (the allocation
// underneath grows geometrically, so appending stays linear).
//
// Reads never go past `Length`. Bytes that come into the data by a longer
// length or a position beyond it read as zeros, never as the remains of
// earlier data.
class MemoryStream {
public:
    // A byte array of that size, with no data in it.
    explicit MemoryStream(int32_t capacity);

    // Empties the stream: no data, no capacity.
    void Close();

    // The array itself; its size is the capacity.
    [[nodiscard]] TBytes& GetBuffer() { return data_; }
    [[nodiscard]] const TBytes& GetBuffer() const { return data_; }
    [[nodiscard]] int32_t Capacity() const { return static_cast<int32_t>(data_.size()); }

    [[nodiscard]] int32_t Length() const { return length_; }
    // When the capacity is at least `value` and below 65536 only the length
    // changes; otherwise the array is resized to exactly `value`, so that a
    // large buffer is given back once it is no longer needed. A negative
    // value raises ArgumentException.
    void SetLength(int32_t value);
    [[nodiscard]] int32_t Position() const { return position_; }
    // A position beyond the length extends the length. A negative position
    // raises ArgumentException.
    void SetPosition(int32_t value);

    // Copies the smaller of `count` and Length - Position bytes into `bytes`
    // at `offset`, advances the position and answers the count. The target
    // range must lie in the array (else ArgumentException).
    int32_t Read(TBytes& bytes, int32_t offset, int32_t count);
    // The byte at the position, which advances. At or past the length it
    // raises ArgumentException.
    uint8_t ReadByte();

    // Writes `count` bytes at the position (the source range is checked for
    // a byte array); the length grows to Position + count when needed and
    // the position advances.
    void Write(const TBytes& bytes, int32_t offset, int32_t count);
    void Write(const void* memory, int32_t offset, int32_t count);
    void WriteByte(uint8_t value);

    // From the beginning sets the position, from the current position adds,
    // from the end gives Length - offset. The result is clamped to
    // 0..Capacity, becomes the position (extending the length as
    // SetPosition does) and is answered.
    int32_t Seek(int32_t offset, TSeekOrigin origin);

private:
    // Makes room for data up to `end` and zeroes what lies between the old
    // length and `zeroUpTo`.
    void Grow(int64_t end, int64_t zeroUpTo);

    TBytes data_;
    int32_t position_ = 0;
    int32_t length_ = 0;
};
