// Face names to installed font files: the substitution table for the faces the
// program names, then fontconfig.

#include "platform/gdi/FontMapping.h"

#include "platform/gdi/FontTypes.h"
#include "platform/rtl/Strings.h"

#include "platform/rtl/LeakCheck.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <memory>
#include <tuple>

namespace {

constexpr const char* SansFamily = "Liberation Sans";
constexpr const char* SerifFamily = "Liberation Serif";
constexpr const char* MonoFamily = "Liberation Mono";
constexpr const char* WideSansFamily = "DejaVu Sans";

struct TSubstitution {
    const char* face;
    const char* family;
};

// The faces the forms, the skins and the chart library name, and the ones the
// platform's own stock fonts use. Compared without regard to case.
constexpr TSubstitution Substitutions[] = {
    {"MS Sans Serif", SansFamily},    {"Microsoft Sans Serif", SansFamily},
    {"MS Shell Dlg", SansFamily},     {"MS Shell Dlg 2", SansFamily},
    {"Tahoma", SansFamily},           {"Arial", SansFamily},
    {"Helvetica", SansFamily},        {"System", SansFamily},
    {"Small Fonts", SansFamily},      {"Verdana", WideSansFamily},
    {"Times New Roman", SerifFamily}, {"Times", SerifFamily},
    {"MS Serif", SerifFamily},        {"Courier New", MonoFamily},
    {"Courier", MonoFamily},          {"Fixedsys", MonoFamily},
    {"Terminal", MonoFamily},         {"Lucida Console", MonoFamily},
};

std::string FamilyOf(FcPattern* pattern)
{
    FcChar8* family = nullptr;
    if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) == FcResultMatch && family) {
        return reinterpret_cast<const char*>(family);
    }
    return {};
}

// The process's fontconfig configuration, loaded on the first font looked up.
// Its rescan is off: the fonts installed do not change while the program runs,
// and a rescan (every 30 s by default) would load a second configuration and
// leave the blocks of the first one behind.
FcConfig* FontConfig()
{
    static FcConfig* const config = [] {
        // fontconfig loses two small blocks of its own while it parses the
        // system's configuration files. The leak check leaves out what is
        // allocated here rather than match those blocks against a
        // suppression at every exit: matching a stack starts a symbolizer
        // on the whole program, half a second for every test program that
        // draws text.
        const TLeakCheckOff leaksOfFontconfig;
        FcConfig* current = FcConfigGetCurrent();
        if (current) {
            FcConfigSetRescanInterval(current, 0);
        }
        return current;
    }();
    return config;
}

struct TPatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using TPattern = std::unique_ptr<FcPattern, TPatternDeleter>;

// fontconfig's best match for a family in the given style; the result may be
// another family when the asked one is not installed.
TPattern QueryFontconfig(const std::string& family, bool bold, bool italic)
{
    FcConfig* config = FontConfig();
    TPattern pattern(FcPatternCreate());
    if (!config || !pattern) {
        return nullptr;
    }
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    TPattern match(FcFontMatch(config, pattern.get(), &result));
    if (!match || result != FcResultMatch) {
        return nullptr;
    }
    FcChar8* file = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file) {
        return nullptr;
    }
    return match;
}

TFontMatch MatchFromPattern(FcPattern* pattern, bool bold, bool italic)
{
    TFontMatch match;
    FcChar8* file = nullptr;
    FcPatternGetString(pattern, FC_FILE, 0, &file);
    match.file = reinterpret_cast<const char*>(file);
    int index = 0;
    if (FcPatternGetInteger(pattern, FC_INDEX, 0, &index) == FcResultMatch) {
        match.faceIndex = index;
    }
    match.family = FamilyOf(pattern);
    int weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(pattern, FC_WEIGHT, 0, &weight);
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(pattern, FC_SLANT, 0, &slant);
    match.syntheticBold = bold && weight < FC_WEIGHT_DEMIBOLD;
    match.syntheticItalic = italic && slant == FC_SLANT_ROMAN;
    return match;
}

TFontMatch Resolve(std::string_view faceName, int weight, bool italic, int pitchAndFamily)
{
    if (IsTestFontFace(faceName)) {
        TFontMatch match;
        match.testFace = true;
        return match;
    }
    const bool bold = weight >= FW_SEMIBOLD;
    const std::string family = SubstituteFontFamily(faceName, pitchAndFamily);
    // The family itself, then the default sans families, then whatever
    // fontconfig offers for the family; a family fontconfig merely guessed at
    // is not taken while a default one is installed.
    if (TPattern found = QueryFontconfig(family, bold, italic); found && SameText(FamilyOf(found.get()), family)) {
        return MatchFromPattern(found.get(), bold, italic);
    }
    for (const char* fallback : {SansFamily, WideSansFamily}) {
        if (TPattern found = QueryFontconfig(fallback, bold, italic);
            found && SameText(FamilyOf(found.get()), fallback)) {
            return MatchFromPattern(found.get(), bold, italic);
        }
    }
    if (TPattern found = QueryFontconfig(family, bold, italic)) {
        return MatchFromPattern(found.get(), bold, italic);
    }
    TFontMatch match;
    match.testFace = true;
    return match;
}

}  // namespace

bool IsTestFontFace(std::string_view faceName)
{
    return SameText(faceName, "MG Test Fixed");
}

std::string SubstituteFontFamily(std::string_view faceName, int pitchAndFamily)
{
    if (faceName.empty()) {
        const int family = pitchAndFamily & 0xF0;
        if (family == FF_ROMAN) {
            return SerifFamily;
        }
        if (family == FF_MODERN || (pitchAndFamily & 3) == FIXED_PITCH) {
            return MonoFamily;
        }
        return SansFamily;
    }
    for (const TSubstitution& substitution : Substitutions) {
        if (SameText(faceName, substitution.face)) {
            return substitution.family;
        }
    }
    return AnsiToUtf8(faceName);
}

const TFontMatch& MatchFontFace(std::string_view faceName, int weight, bool italic, int pitchAndFamily)
{
    using TKey = std::tuple<std::string, bool, bool, int>;
    static std::map<TKey, TFontMatch> cache;
    TKey key{UpperCase(faceName), weight >= FW_SEMIBOLD, italic, faceName.empty() ? pitchAndFamily : 0};
    auto found = cache.find(key);
    if (found == cache.end()) {
        found = cache.emplace(std::move(key), Resolve(faceName, weight, italic, pitchAndFamily)).first;
    }
    return found->second;
}
