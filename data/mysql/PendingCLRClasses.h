// FIXME: stand-in for data/engine/CLRClasses.h until the engine's byte
// helpers arrive; same names and contracts for the parts used here. Delete
// this file and include the engine's header when they do.
#pragma once

#include "platform/rtl/Exception.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

using TBytes = std::vector<uint8_t>;

// A growable byte buffer. The size of data_ is the capacity, length_ is the logical end, and
// position_ is where the next Write lands.
class MemoryStream {
public:
    // All capacity bytes are allocated and zeroed, while the length starts at 0.
    explicit MemoryStream(int32_t capacity) : data_(static_cast<std::size_t>(capacity)) {}
    void Close()
    {
        data_.clear();
        data_.shrink_to_fit();
        position_ = length_ = 0;
    }
    // The buffer exposes all of the storage, including bytes past Length.
    [[nodiscard]] TBytes& GetBuffer() { return data_; }
    [[nodiscard]] const TBytes& GetBuffer() const { return data_; }
    [[nodiscard]] int32_t Capacity() const { return static_cast<int32_t>(data_.size()); }
    [[nodiscard]] int32_t Length() const { return length_; }
    void SetLength(int32_t value)
    {
        if (value < 0)
            throw ArgumentException("negative length");
        // Storage is kept when the value fits the capacity and is below 65536. Otherwise it is
        // resized to exactly the value, so capacity 100000 with SetLength(70000) leaves 70000
        // bytes.
        if (!(Capacity() >= value && value < 65536))
            data_.resize(static_cast<std::size_t>(value));
        // Growing zero-fills from the old length to the new one. Shrinking leaves the bytes in
        // place.
        if (value > length_)
            std::fill(data_.begin() + length_, data_.begin() + value, 0);
        length_ = value;
    }
    [[nodiscard]] int32_t Position() const { return position_; }
    void SetPosition(int32_t value)
    {
        if (value < 0)
            throw ArgumentException("negative position");
        // A position past the end extends the length and zero-fills the gap. With length 4,
        // SetPosition(10) makes the length 10 with bytes 4 to 9 zero.
        if (value > length_)
            Grow(value, value);
        position_ = value;
    }
    void Write(const void* memory, int32_t offset, int32_t count)
    {
        if (count <= 0)
            return;
        // The end is computed in 64 bits so that position plus count cannot overflow before the
        // comparison.
        const int64_t end = static_cast<int64_t>(position_) + count;
        if (end > length_)
            Grow(end, position_);
        std::memcpy(data_.data() + position_, static_cast<const uint8_t*>(memory) + offset,
                    static_cast<std::size_t>(count));
        position_ = static_cast<int32_t>(end);
    }
    void WriteByte(uint8_t value) { Write(&value, 0, 1); }

private:
    // Storage is resized only when end exceeds the capacity, and the length never decreases.
    void Grow(int64_t end, int64_t zeroUpTo)
    {
        if (end > Capacity())
            data_.resize(static_cast<std::size_t>(end));
        if (zeroUpTo > length_)
            std::fill(data_.begin() + length_, data_.begin() + zeroUpTo, 0);
        length_ = static_cast<int32_t>(std::max<int64_t>(length_, end));
    }

    TBytes data_;
    int32_t position_ = 0;
    int32_t length_ = 0;
};
