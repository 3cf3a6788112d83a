// Feeds arbitrary bytes to the byte, encoding and memory-stream readers.
//
// The first bytes steer the calls: indexes and counts taken from the input
// are passed to the readers as they are, so out-of-range requests must give
// ArgumentException and never touch memory outside the arrays. The rest of
// the input is the data read. Decoding must never fail for any bytes, and a
// memory stream driven by a script of reads, writes, seeks and length
// changes must keep Position, Length and Capacity consistent.
#include "data/engine/CLRClasses.h"

#include "platform/rtl/Exception.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Empty() const { return pos_ >= size_; }
    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    int32_t Int()
    {
        int32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = static_cast<int32_t>(static_cast<uint32_t>(value) << 8 | Byte());
        return value;
    }
    // Small values most of the time, anything now and then.
    int32_t Count() { return Byte() < 224 ? Byte() : Int(); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

void Readers(Input& in, const TBytes& bytes)
{
    const int32_t index = in.Count();
    try {
        (void)BitConverter::ToInt16(bytes, index);
    } catch (const ArgumentException&) {
        // Refused input is an expected answer here; only a crash is a finding.
    }
    try {
        (void)BitConverter::ToUInt32(bytes, index);
    } catch (const ArgumentException&) {
        // Refused input is an expected answer here; only a crash is a finding.
    }
    try {
        (void)BitConverter::ToInt64(bytes, index);
    } catch (const ArgumentException&) {
        // Refused input is an expected answer here; only a crash is a finding.
    }
    try {
        (void)BitConverter::ToDouble(bytes, index);
    } catch (const ArgumentException&) {
        // Refused input is an expected answer here; only a crash is a finding.
    }

    const Encoding* encodings[] = {&Encoding::Default(), &Encoding::Unicode(), &Encoding::UTF8()};
    const int32_t count = in.Count();
    for (const Encoding* encoding : encodings) {
        (void)encoding->GetString(bytes);
        (void)encoding->GetWideString(bytes);
        try {
            const AnsiString text = encoding->GetString(bytes, index, count);
            // Whatever came out encodes again without failing.
            (void)encoding->GetBytes(text);
        } catch (const ArgumentException&) {
            // Refused input is an expected answer here; only a crash is a finding.
        }
        try {
            (void)encoding->GetWideString(bytes, index, count);
        } catch (const ArgumentException&) {
            // Refused input is an expected answer here; only a crash is a finding.
        }
        TBytes target(static_cast<size_t>(in.Byte()));
        const AnsiString ansi(bytes.begin(), bytes.end());
        try {
            const int32_t written = encoding->GetBytes(ansi, index, count, target, in.Count());
            Check(written >= 0 && static_cast<size_t>(written) <= target.size());
        } catch (const ArgumentException&) {
            // Refused input is an expected answer here; only a crash is a finding.
        }
    }

    char memory[64];
    try {
        Marshal::Copy(bytes, index, memory, count & 63);
    } catch (const ArgumentException&) {
        // Refused input is an expected answer here; only a crash is a finding.
    }
}

void StreamScript(Input& in, const TBytes& bytes)
{
    MemoryStream stream(in.Byte());
    TBytes scratch(32);
    for (int step = 0; step < 64 && !in.Empty(); ++step) {
        try {
            switch (in.Byte() % 8) {
            case 0: stream.Write(bytes, in.Count(), in.Count()); break;
            case 1: stream.Read(scratch, in.Count(), in.Count()); break;
            case 2: (void)stream.ReadByte(); break;
            case 3: stream.WriteByte(in.Byte()); break;
            case 4: stream.SetLength(in.Count() & 0x1FFFF); break;
            case 5: stream.SetPosition(in.Count() & 0x1FFFF); break;
            case 6: stream.Seek(in.Count(), static_cast<TSeekOrigin>(in.Byte() % 3)); break;
            default: stream.Close(); break;
            }
        } catch (const ArgumentException&) {
            // Refused input is an expected answer here; only a crash is a finding.
        }
        Check(stream.Length() >= 0 && stream.Length() <= stream.Capacity());
        Check(stream.Position() >= 0);
        Check(static_cast<size_t>(stream.Capacity()) == stream.GetBuffer().size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t split = size / 2;
    const TBytes bytes(data + split, data + size);
    Input steering(data, split);
    Readers(steering, bytes);
    StreamScript(steering, bytes);
    return 0;
}
