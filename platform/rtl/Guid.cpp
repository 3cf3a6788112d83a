// GUID text and creation.
#include "platform/rtl/Guid.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace {

// Upper-case digits, so GUIDToString always writes the upper-case form.
constexpr char kHex[] = "0123456789ABCDEF";

// Writes the low `digits` nibbles of `value`, most significant first: D2 = 0x1A with 4 digits
// gives "001A".
void AppendHex(std::string& out, uint64_t value, int digits)
{
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out.push_back(kHex[(value >> shift) & 0x0F]);
}

// Reads `digits` hex digits at `text[at]`.
bool ReadHex(std::string_view text, size_t at, int digits, uint64_t& value)
{
    // The caller has already checked the length, so `at + digits` stays inside `text`.
    value = 0;
    for (int i = 0; i < digits; ++i) {
        const int v = HexDigitValue(text[at + static_cast<size_t>(i)]);
        if (v < 0)
            return false;
        value = value << 4 | static_cast<uint64_t>(v);
    }
    return true;
}

}  // namespace

std::string GUIDToString(const TGUID& guid)
{
    std::string out;
    // 32 hex digits, 4 hyphens and 2 braces make 38 characters.
    out.reserve(38);
    out.push_back('{');
    AppendHex(out, guid.D1, 8);
    out.push_back('-');
    AppendHex(out, guid.D2, 4);
    out.push_back('-');
    AppendHex(out, guid.D3, 4);
    out.push_back('-');
    // The first two D4 bytes form the fourth group and the other six the last group.
    AppendHex(out, guid.D4[0], 2);
    AppendHex(out, guid.D4[1], 2);
    out.push_back('-');
    for (int i = 2; i < 8; ++i)
        AppendHex(out, guid.D4[i], 2);
    out.push_back('}');
    return out;
}

bool TryStringToGUID(std::string_view text, TGUID& guid)
{
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    // 0         10   15   20   25          37
    if (text.size() != 38 || text[0] != '{' || text[9] != '-' || text[14] != '-' || text[19] != '-' ||
        text[24] != '-' || text[37] != '}')
        return false;
    // Built apart from `guid` so that a failed parse leaves the caller's value untouched.
    TGUID result;
    uint64_t value = 0;
    if (!ReadHex(text, 1, 8, value))
        return false;
    result.D1 = static_cast<uint32_t>(value);
    if (!ReadHex(text, 10, 4, value))
        return false;
    result.D2 = static_cast<uint16_t>(value);
    if (!ReadHex(text, 15, 4, value))
        return false;
    result.D3 = static_cast<uint16_t>(value);
    // The position 24 is skipped because it holds the hyphen between the fourth and fifth groups.
    static constexpr size_t kBytePositions[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!ReadHex(text, kBytePositions[i], 2, value))
            return false;
        result.D4[i] = static_cast<uint8_t>(value);
    }
    guid = result;
    return true;
}

TGUID StringToGUID(std::string_view text)
{
    TGUID guid;
    if (!TryStringToGUID(text, guid))
        throw EConvertError("'" + std::string(text) + "' is not a valid GUID value");
    return guid;
}

TGUID CreateGUID()
{
    unsigned char bytes[16];
    size_t filled = 0;
    // getrandom may return fewer bytes than asked or be interrupted, so it is called until all 16
    // bytes are filled.
    while (filled < sizeof bytes) {
        const ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            RaiseLastOSError(errno);
        }
        filled += static_cast<size_t>(got);
    }
    TGUID guid;
    std::memcpy(&guid.D1, bytes, 4);
    std::memcpy(&guid.D2, bytes + 4, 2);
    std::memcpy(&guid.D3, bytes + 6, 2);
    std::memcpy(guid.D4, bytes + 8, 8);
    // Puts the version 4 in the top nibble of D3 and the variant bits 10 in the top of D4[0].
    guid.D3 = static_cast<uint16_t>((guid.D3 & 0x0FFF) | 0x4000);
    guid.D4[0] = static_cast<uint8_t>((guid.D4[0] & 0x3F) | 0x80);
    return guid;
}
