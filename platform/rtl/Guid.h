// GUIDs: the 16-byte identifier, its registry-style text and fresh random ones.
//
// The text form is "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}": D1, D2 and D3 as
// hexadecimal numbers, then the eight D4 bytes in order. Identifiers are
// written upper case and read in either case. Interface identifiers are
// declared as constants: constexpr TGUID IID_X{0x..., 0x..., 0x..., {...}}.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

struct TGUID {
    uint32_t D1 = 0;
    uint16_t D2 = 0;
    uint16_t D3 = 0;
    uint8_t D4[8] = {};

    friend constexpr bool operator==(const TGUID&, const TGUID&) = default;
    // An arbitrary but fixed order, for sorted containers.
    friend constexpr std::strong_ordering operator<=>(const TGUID&, const TGUID&) = default;
};
static_assert(sizeof(TGUID) == 16);

inline constexpr TGUID GUID_NULL{};

[[nodiscard]] std::string GUIDToString(const TGUID& guid);
// Exactly the 38-character form (no blanks); anything else raises
// EConvertError "'<text>' is not a valid GUID value".
[[nodiscard]] TGUID StringToGUID(std::string_view text);
[[nodiscard]] bool TryStringToGUID(std::string_view text, TGUID& guid);
// A random (version 4, RFC 4122 variant) GUID from the system's entropy.
[[nodiscard]] TGUID CreateGUID();
