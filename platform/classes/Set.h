// TSet<E>: a set of values of a small enumeration, as the platform's "set of"
// types are (TShiftState, TComponentState, font styles). Elements are the
// enumeration's ordinals 0..63; the set is a bit mask, bit n for ordinal n,
// which is also how a set property reads and writes its ordinal value.
#pragma once

#include <cstdint>
#include <initializer_list>

template <class E>
class TSet {
public:
    using Element = E;

    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> elements)
    {
        for (E e : elements)
            bits_ |= Bit(e);
    }
    [[nodiscard]] static constexpr TSet FromBits(std::uint64_t bits)
    {
        TSet s;
        s.bits_ = bits;
        return s;
    }

    [[nodiscard]] constexpr bool Contains(E e) const { return (bits_ & Bit(e)) != 0; }
    [[nodiscard]] constexpr bool Empty() const { return bits_ == 0; }
    [[nodiscard]] constexpr std::uint64_t Bits() const { return bits_; }

    constexpr TSet& Include(E e)
    {
        bits_ |= Bit(e);
        return *this;
    }
    constexpr TSet& Exclude(E e)
    {
        bits_ &= ~Bit(e);
        return *this;
    }
    constexpr TSet& operator<<(E e) { return Include(e); }
    constexpr TSet& operator>>(E e) { return Exclude(e); }

    // Union, difference and intersection, as the platform spells them.
    friend constexpr TSet operator+(TSet a, TSet b) { return FromBits(a.bits_ | b.bits_); }
    friend constexpr TSet operator-(TSet a, TSet b) { return FromBits(a.bits_ & ~b.bits_); }
    friend constexpr TSet operator*(TSet a, TSet b) { return FromBits(a.bits_ & b.bits_); }
    friend constexpr bool operator==(TSet a, TSet b) = default;

private:
    static constexpr std::uint64_t Bit(E e) { return std::uint64_t{1} << static_cast<unsigned>(e); }

    std::uint64_t bits_ = 0;
};
