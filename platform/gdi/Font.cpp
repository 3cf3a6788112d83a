// Font handles: creation, destruction, stock fonts and the cache of realised
// fonts they share.

#include "platform/gdi/Font.h"

#include "platform/gdi/FontFace.h"
#include "platform/gdi/FontMapping.h"
#include "platform/rtl/FormatSettings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>
#include <unordered_set>

// The HFONT handle points at this struct. pins counts the device contexts holding the font.
// deleted marks a font destroyed while pinned, freed when the last pin goes. face stays empty
// until RealizedFace first needs glyphs.
struct TGdiFont {
    LOGFONTA description{};
    bool stock = false;
    int pins = 0;
    bool deleted = false;
    std::shared_ptr<TFontFace> face;
};

namespace {

// The largest height or width in either sign that RealizedFace passes on; larger requests are
// clamped to it.
constexpr int MaxFontSize = 4096;

// Realised fonts by what makes their glyphs. Handles keep theirs alive; the
// cache also keeps the most recent ones after their handles are gone, since
// chart code deletes and recreates the same rotated font for every label.
class TFontCache {
public:
    // Fonts whose requests differ only in the face name's letter case share one entry, because the
    // key holds the upper-cased name. A cache miss creates the test face or a FreeType face and
    // keeps it in the map.
    std::shared_ptr<TFontFace> Realize(const TFontRequest& request)
    {
        TKey key{request.height, request.width,  request.escapement,     request.weight >= FW_SEMIBOLD,
                 request.weight, request.italic, request.pitchAndFamily, UpperCase(request.face)};
        auto found = faces_.find(key);
        if (found != faces_.end()) {
            return found->second;
        }
        // The trim runs only when the cache is full, and only before an insert. With 64 entries of
        // which 10 are held by no handle, it drops those 10 and the new face becomes entry 55. If
        // every entry is still held, nothing is dropped and the map grows past MaxIdle.
        if (faces_.size() >= MaxIdle) {
            Trim();
        }
        std::shared_ptr<TFontFace> face =
            IsTestFontFace(request.face) ? CreateTestFace(request) : CreateFreeTypeFace(request);
        faces_.emplace(std::move(key), face);
        return face;
    }

private:
    using TKey = std::tuple<int, int, int, bool, int, bool, int, std::string>;
    static constexpr std::size_t MaxIdle = 64;

    // Drops the realised fonts no handle holds any more.
    void Trim()
    {
        for (auto it = faces_.begin(); it != faces_.end();) {
            // A use count of 1 means the map's own copy is the last owner, so no handle will miss
            // the face.
            it = it->second.use_count() == 1 ? faces_.erase(it) : std::next(it);
        }
    }

    std::map<TKey, std::shared_ptr<TFontFace>> faces_;
};

// Every live handle, so that stale and foreign handles are refused instead of
// followed.
struct TFontRegistry {
    // IsFontHandle checks this set, so a pointer counts as a handle only between Register and
    // Free.
    std::unordered_set<TGdiFont*> live;
    // Keyed by stock object number, so each stock font is created once and then handed out again.
    std::map<int, TGdiFont*> stock;
    TFontCache cache;

    // Frees every handle still registered at the end of the run, stock fonts included.
    ~TFontRegistry()
    {
        for (TGdiFont* font : live) {
            delete font;
        }
    }
};

// A function-local static, so the registry is built on its first use.
TFontRegistry& Registry()
{
    static TFontRegistry registry;
    return registry;
}

// Copies at most LF_FACESIZE - 1 characters and zero-fills the rest of the field. The name is
// therefore always terminated, and no bytes from an earlier name remain.
void CopyFace(char* target, std::string_view face)
{
    const std::size_t length = std::min<std::size_t>(face.size(), LF_FACESIZE - 1);
    std::memcpy(target, face.data(), length);
    std::memset(target + length, 0, LF_FACESIZE - length);
}

// strnlen stops at the field's end, so an unterminated field cannot be read past.
std::string_view FaceOf(const LOGFONTA& description)
{
    return {description.lfFaceName, strnlen(description.lfFaceName, LF_FACESIZE)};
}

// The raw pointer is the handle. The caller owns it until DestroyFont, and stock fonts until the
// registry goes away.
HFONT Register(const LOGFONTA& description, bool stock)
{
    auto* font = new TGdiFont;
    font->description = description;
    // A face name always ends inside its field, whatever the caller left there.
    font->description.lfFaceName[LF_FACESIZE - 1] = '\0';
    font->stock = stock;
    Registry().live.insert(font);
    return font;
}

// Every field not named here stays zero.
LOGFONTA MakeDescription(int height, int weight, std::string_view face, int charSet = DEFAULT_CHARSET,
                         int pitchAndFamily = DEFAULT_PITCH | FF_DONTCARE)
{
    LOGFONTA description{};
    description.lfHeight = height;
    description.lfWeight = weight;
    description.lfCharSet = static_cast<std::uint8_t>(charSet);
    description.lfPitchAndFamily = static_cast<std::uint8_t>(pitchAndFamily);
    CopyFace(description.lfFaceName, face);
    return description;
}

// Copies every field before the face name byte for byte, which relies on LOGFONTA and LOGFONTW
// laying out those fields alike. The wide name is cut to LF_FACESIZE characters before conversion,
// and CopyFace then limits the result to LF_FACESIZE - 1 bytes.
LOGFONTA ToAnsi(const LOGFONTW& wide)
{
    LOGFONTA ansi{};
    std::memcpy(&ansi, &wide, offsetof(LOGFONTA, lfFaceName));
    std::u16string_view face(wide.lfFaceName, std::char_traits<char16_t>::length(wide.lfFaceName));
    if (face.size() > LF_FACESIZE) {
        face = face.substr(0, LF_FACESIZE);
    }
    CopyFace(ansi.lfFaceName, WideToAnsi(face));
    return ansi;
}

// The pointer leaves the live set before deletion, so any later use of it is refused by
// IsFontHandle.
void Free(TGdiFont* font)
{
    Registry().live.erase(font);
    delete font;
}

}  // namespace

HFONT CreateFontIndirectA(const LOGFONTA* description)
{
    return description ? Register(*description, false) : nullptr;
}

HFONT CreateFontIndirectW(const LOGFONTW* description)
{
    return description ? Register(ToAnsi(*description), false) : nullptr;
}

// A null face name gives an empty name. Every other argument is stored unchanged, narrowed to the
// byte fields of LOGFONTA.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, unsigned italic,
                  unsigned underline, unsigned strikeOut, unsigned charSet, unsigned outPrecision,
                  unsigned clipPrecision, unsigned quality, unsigned pitchAndFamily, const char* faceName)
{
    LOGFONTA description{};
    description.lfHeight = height;
    description.lfWidth = width;
    description.lfEscapement = escapement;
    description.lfOrientation = orientation;
    description.lfWeight = weight;
    description.lfItalic = static_cast<std::uint8_t>(italic);
    description.lfUnderline = static_cast<std::uint8_t>(underline);
    description.lfStrikeOut = static_cast<std::uint8_t>(strikeOut);
    description.lfCharSet = static_cast<std::uint8_t>(charSet);
    description.lfOutPrecision = static_cast<std::uint8_t>(outPrecision);
    description.lfClipPrecision = static_cast<std::uint8_t>(clipPrecision);
    description.lfQuality = static_cast<std::uint8_t>(quality);
    description.lfPitchAndFamily = static_cast<std::uint8_t>(pitchAndFamily);
    CopyFace(description.lfFaceName, faceName ? std::string_view(faceName) : std::string_view());
    return Register(description, false);
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, unsigned italic,
                  unsigned underline, unsigned strikeOut, unsigned charSet, unsigned outPrecision,
                  unsigned clipPrecision, unsigned quality, unsigned pitchAndFamily, const char16_t* faceName)
{
    // Converts the name to ANSI and builds the font through CreateFontA, so both paths store the
    // same description.
    const AnsiString face = faceName ? WideToAnsi(faceName) : AnsiString();
    return CreateFontA(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                       outPrecision, clipPrecision, quality, pitchAndFamily, face.c_str());
}

bool DestroyFont(HFONT font)
{
    // A second DestroyFont on a pinned font returns false, because deleted is already set.
    if (!IsFontHandle(font) || font->stock || font->deleted) {
        return false;
    }
    if (font->pins > 0) {
        font->deleted = true;
        return true;
    }
    Free(font);
    return true;
}

void PinFont(HFONT font)
{
    if (IsFontHandle(font)) {
        ++font->pins;
    }
}

void UnpinFont(HFONT font)
{
    // Unpinning an unpinned or unknown handle does nothing, so pins never goes below zero.
    if (!IsFontHandle(font) || font->pins == 0) {
        return;
    }
    // The font is freed only when its last pin is released after a DestroyFont.
    if (--font->pins == 0 && font->deleted) {
        Free(font);
    }
}

bool IsFontHandle(HFONT font)
{
    return font && Registry().live.count(font) != 0;
}

HFONT GetStockFont(int stockObject)
{
    TFontRegistry& registry = Registry();
    auto found = registry.stock.find(stockObject);
    if (found != registry.stock.end()) {
        return found->second;
    }
    LOGFONTA description{};
    // SYSTEM_FONT and DEVICE_DEFAULT_FONT have the same description but get separate handles,
    // since the cache is keyed by number. DEFAULT_GUI_FONT reads the settings only on its first
    // request.
    switch (stockObject) {
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
        description = MakeDescription(16, FW_BOLD, "System", ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS);
        break;
    case DEFAULT_GUI_FONT:
        description = MakeDescription(FormatSettings().DefaultFontHeight, FW_NORMAL, FormatSettings().DefaultFontName,
                                      DEFAULT_CHARSET, VARIABLE_PITCH | FF_SWISS);
        break;
    case ANSI_VAR_FONT:
        description = MakeDescription(13, FW_NORMAL, "MS Sans Serif", ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS);
        break;
    case ANSI_FIXED_FONT:
        description = MakeDescription(13, FW_NORMAL, "Courier", ANSI_CHARSET, FIXED_PITCH | FF_MODERN);
        break;
    case OEM_FIXED_FONT:
        description = MakeDescription(12, FW_NORMAL, "Terminal", OEM_CHARSET, FIXED_PITCH | FF_MODERN);
        break;
    case SYSTEM_FIXED_FONT:
        description = MakeDescription(15, FW_NORMAL, "Fixedsys", ANSI_CHARSET, FIXED_PITCH | FF_MODERN);
        break;
    default: return nullptr;
    }
    HFONT font = Register(description, true);
    registry.stock.emplace(stockObject, font);
    return font;
}

LOGFONTA NonClientFontDescription(TNonClientFont which)
{
    // Only Caption is bold; SmallCaption and the other kinds use the normal weight. The settings
    // are read on every call.
    const bool bold = which == TNonClientFont::Caption;
    return MakeDescription(FormatSettings().DefaultFontHeight, bold ? FW_BOLD : FW_NORMAL,
                           FormatSettings().DefaultFontName);
}

int GetFontObjectA(HFONT font, int size, void* buffer)
{
    if (!IsFontHandle(font) || size < 0) {
        return 0;
    }
    if (!buffer) {
        return static_cast<int>(sizeof(LOGFONTA));
    }
    // A short buffer gets a prefix: with size 10, the first 10 bytes are copied and 10 is
    // returned.
    const int count = std::min<int>(size, sizeof(LOGFONTA));
    std::memcpy(buffer, &font->description, static_cast<std::size_t>(count));
    return count;
}

int GetFontObjectW(HFONT font, int size, void* buffer)
{
    if (!IsFontHandle(font) || size < 0) {
        return 0;
    }
    if (!buffer) {
        return static_cast<int>(sizeof(LOGFONTW));
    }
    // Value-initialised, so the wide face name after the copied characters is all zeros and always
    // terminated.
    LOGFONTW wide{};
    std::memcpy(&wide, &font->description, offsetof(LOGFONTW, lfFaceName));
    const WideString face = AnsiToWide(FaceOf(font->description));
    std::copy_n(face.begin(), std::min<std::size_t>(face.size(), LF_FACESIZE - 1), wide.lfFaceName);
    const int count = std::min<int>(size, sizeof(LOGFONTW));
    std::memcpy(buffer, &wide, static_cast<std::size_t>(count));
    return count;
}

LOGFONTA FontDescription(HFONT font)
{
    // An invalid handle yields an all-zero description.
    return IsFontHandle(font) ? font->description : LOGFONTA{};
}

TFontFace* RealizedFace(HFONT font)
{
    if (!IsFontHandle(font)) {
        return nullptr;
    }
    // The face is realised once per handle and then kept. Handles with equal requests get the same
    // shared face from the cache.
    if (!font->face) {
        const LOGFONTA& d = font->description;
        TFontRequest request;
        // Sizes beyond any screen are cut down before anything negates them.
        request.height = std::clamp(d.lfHeight, -MaxFontSize, MaxFontSize);
        request.width = std::abs(std::clamp(d.lfWidth, -MaxFontSize, MaxFontSize));
        // Normalises to 0..3599 tenths of a degree. For example, -900 gives (-900 + 3600) % 3600 =
        // 2700, and 3700 gives (100 + 3600) % 3600 = 100.
        request.escapement = ((d.lfEscapement % 3600) + 3600) % 3600;
        // FW_DONTCARE (0) becomes FW_NORMAL; other weights are clamped to 1..1000.
        request.weight = d.lfWeight == FW_DONTCARE ? FW_NORMAL : std::clamp(d.lfWeight, 1, 1000);
        request.italic = d.lfItalic != 0;
        request.pitchAndFamily = d.lfPitchAndFamily;
        request.face = std::string(FaceOf(d));
        font->face = Registry().cache.Realize(request);
    }
    // The pointer stays valid while the handle lives, since the handle holds a share of the face.
    return font->face.get();
}
