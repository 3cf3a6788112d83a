// A program of ours that asks fontconfig for a pattern and the fonts that
// suit it, and frees them or forgets one. Run under the leak check with the
// project's suppressions (tests/platform/gdi/leak/ExpectLeak.cmake), a block it
// forgets must be reported although fontconfig allocated it: the
// suppressions cover fontconfig's own lasting blocks only.
//
//   mg_fontconfig_leak freed|pattern|font-set
#include "platform/gdi/FontMapping.h"
#include "platform/gdi/FontTypes.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <string_view>

namespace {

// Kept out of main so that no pointer to what is forgotten stays in its
// frame when the leak check looks at exit.
[[gnu::noinline]] bool AskFontconfig(std::string_view forget)
{
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Liberation Sans:bold"));
    if (pattern == nullptr)
        return false;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* fonts = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
    const bool found = fonts != nullptr && fonts->nfont > 0;
    if (forget != "font-set" && fonts != nullptr)
        FcFontSetDestroy(fonts);
    if (forget != "pattern")
        FcPatternDestroy(pattern);
    return found;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string_view forget = argc > 1 ? argv[1] : "";
    if (forget != "freed" && forget != "pattern" && forget != "font-set") {
        std::fprintf(stderr, "usage: mg_fontconfig_leak freed|pattern|font-set\n");
        return 2;
    }
    // fontconfig's configuration is loaded as the program loads it, by the
    // font mapping's first look-up.
    (void)MatchFontFace("Arial", FW_NORMAL, false, 0);
    if (!AskFontconfig(forget)) {
        std::fprintf(stderr, "mg_fontconfig_leak: fontconfig found no font for Liberation Sans\n");
        return 3;
    }
    return 0;
}
