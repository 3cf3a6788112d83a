// Font handles, stock fonts, descriptions, face mapping and the metrics of the
// test face and of the installed Liberation faces.

#include "platform/gdi/Font.h"
#include "platform/gdi/FontMapping.h"
#include "platform/gdi/Text.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/platform/gdi/TextTestSurface.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

LOGFONTA Description(const char* face, int height)
{
    // Value-initialised, so every byte is zero, including padding and the rest of the face name.
    // That lets the round trip below compare the whole record with memcmp.
    LOGFONTA description{};
    description.lfHeight = height;
    description.lfWeight = FW_BOLD;
    // Every field gets a non-default value, so a copy that dropped or mixed up a field would fail
    // the comparison.
    description.lfEscapement = 900;
    description.lfOrientation = 900;
    description.lfItalic = 1;
    description.lfUnderline = 1;
    description.lfCharSet = DEFAULT_CHARSET;
    description.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    description.lfQuality = NONANTIALIASED_QUALITY;
    description.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    // Copying at most LF_FACESIZE - 1 characters leaves the zeroed last byte as a terminator.
    std::strncpy(description.lfFaceName, face, LF_FACESIZE - 1);
    return description;
}

}  // namespace

TEST(TGdiFont, CreatedFontLivesUntilDestroyed)
{
    const LOGFONTA description = Description("Arial", -11);
    HFONT font = CreateFontIndirectA(&description);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(IsFontHandle(font));
    // After a successful destroy the handle is no longer a font, so a second destroy fails, as
    // does destroying null.
    EXPECT_TRUE(DestroyFont(font));
    EXPECT_FALSE(IsFontHandle(font));
    EXPECT_FALSE(DestroyFont(font));
    EXPECT_FALSE(DestroyFont(nullptr));
    // A null description yields no font.
    EXPECT_EQ(CreateFontIndirectA(nullptr), nullptr);
}

TEST(TGdiFont, DeletingAPinnedFontWaitsForTheLastHolder)
{
    HFONT font = MakeTestFont();
    // Each pin counts one holder. Destroying a pinned font succeeds once but only marks it.
    PinFont(font);
    PinFont(font);
    EXPECT_TRUE(DestroyFont(font));
    EXPECT_TRUE(IsFontHandle(font));
    // A second destroy of the marked font fails even though its handle is still valid.
    EXPECT_FALSE(DestroyFont(font));
    UnpinFont(font);
    EXPECT_TRUE(IsFontHandle(font));
    // The last unpin is what frees the font marked for deletion.
    UnpinFont(font);
    EXPECT_FALSE(IsFontHandle(font));
}

TEST(TGdiFont, GetObjectGivesTheDescriptionBack)
{
    const LOGFONTA description = Description("Courier New", -13);
    TScopedFont font(CreateFontIndirectA(&description));
    // A null buffer asks for the record size: 60 bytes, 28 of numeric fields and 32 of face name.
    EXPECT_EQ(GetFontObjectA(font, 0, nullptr), 60);
    LOGFONTA copy{};
    ASSERT_EQ(GetFontObjectA(font, sizeof copy, &copy), 60);
    EXPECT_EQ(std::memcmp(&copy, &description, sizeof copy), 0);

    // A short buffer gets the head of the record.
    std::int32_t height = 0;
    // A buffer smaller than the record gets just its first bytes, here lfHeight, and the call
    // returns the bytes copied.
    EXPECT_EQ(GetFontObjectA(font, sizeof height, &height), 4);
    EXPECT_EQ(height, -13);

    LOGFONTW wide{};
    // The wide record is 92 bytes, the same 28 bytes of fields plus 64 for the UTF-16 face name.
    ASSERT_EQ(GetFontObjectW(font, sizeof wide, &wide), 92);
    EXPECT_EQ(wide.lfEscapement, 900);
    EXPECT_EQ(std::u16string(wide.lfFaceName), u"Courier New");
    // A null font copies nothing and returns 0.
    EXPECT_EQ(GetFontObjectA(nullptr, sizeof copy, &copy), 0);
}

TEST(TGdiFont, WideFaceNamesBecomeWindows1252)
{
    TScopedFont font(CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Caf\u00e9 \u20ac"));
    // U+00E9 maps to 0xE9 and U+20AC maps to 0x80, its Windows-1252 byte.
    EXPECT_STREQ(FontDescription(font).lfFaceName, "Caf\xE9 \x80");

    LOGFONTW wide{};
    wide.lfHeight = -12;
    std::u16string name = u"Arial";
    // The rest of the value-initialised lfFaceName stays zero, which terminates the copied name.
    std::copy(name.begin(), name.end(), wide.lfFaceName);
    TScopedFont indirect(CreateFontIndirectW(&wide));
    EXPECT_STREQ(FontDescription(indirect).lfFaceName, "Arial");
}

TEST(TGdiFont, AnUnterminatedFaceNameIsCutInsideItsField)
{
    LOGFONTA description{};
    std::memset(description.lfFaceName, 'x', LF_FACESIZE);
    TScopedFont font(CreateFontIndirectA(&description));
    // A face field with no terminator keeps 31 characters, which leaves room for a terminator in
    // the 32-byte field.
    EXPECT_EQ(std::strlen(FontDescription(font).lfFaceName), 31u);
}

TEST(TGdiFont, StockFontsAreSharedAndNeverDestroyed)
{
    for (int id : {OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT, DEVICE_DEFAULT_FONT, SYSTEM_FIXED_FONT,
                   DEFAULT_GUI_FONT}) {
        SCOPED_TRACE(id);
        HFONT font = GetStockFont(id);
        ASSERT_NE(font, nullptr);
        // Every request for the same id returns the same handle, and DestroyFont refuses it and
        // leaves it valid.
        EXPECT_EQ(GetStockFont(id), font);
        EXPECT_FALSE(DestroyFont(font));
        EXPECT_TRUE(IsFontHandle(font));
        TEXTMETRICA metrics{};
        EXPECT_TRUE(GetFontTextMetrics(font, &metrics));
        EXPECT_GT(metrics.tmHeight, 0);
    }
    // 0, 18 and 15 (which sits between the listed font ids) name no stock font and return null.
    EXPECT_EQ(GetStockFont(0), nullptr);
    EXPECT_EQ(GetStockFont(15), nullptr);
    EXPECT_EQ(GetStockFont(18), nullptr);
}

TEST(TGdiFont, DefaultGuiFontFollowsTheSettings)
{
    const LOGFONTA gui = FontDescription(GetStockFont(DEFAULT_GUI_FONT));
    // The default GUI font's face and height come from FormatSettings rather than being fixed.
    EXPECT_STREQ(gui.lfFaceName, FormatSettings().DefaultFontName.c_str());
    EXPECT_EQ(gui.lfHeight, FormatSettings().DefaultFontHeight);
    const LOGFONTA menu = NonClientFontDescription(TNonClientFont::Menu);
    EXPECT_STREQ(menu.lfFaceName, "Tahoma");
    // The menu font is fixed at Tahoma -11, normal weight. The caption font differs from it by
    // being bold.
    EXPECT_EQ(menu.lfHeight, -11);
    EXPECT_EQ(menu.lfWeight, FW_NORMAL);
    EXPECT_EQ(NonClientFontDescription(TNonClientFont::Caption).lfWeight, FW_BOLD);
}

TEST(TGdiFont, TestFaceMetricsDependOnlyOnTheRequest)
{
    struct TCase {
        const char* name;
        int height;
        int weight;
        int width;
        int cell, ascent, descent, average;
    };
    // In every row ascent + descent equals the cell (10 + 3 = 13, 15 + 5 = 20, 12 + 4 = 16, 1 + 0
    // = 1). Since internal leading is 0, a negative height and a positive one both give that
    // number as the cell. Bold adds one pixel to the advance, and an explicit width replaces the
    // derived one.
    const TCase cases[] = {
        {"default size", 0, FW_NORMAL, 0, 13, 10, 3, 6},     {"character height", -20, FW_NORMAL, 0, 20, 15, 5, 10},
        {"cell height", 16, FW_NORMAL, 0, 16, 12, 4, 8},     {"bold advances one more", -13, FW_BOLD, 0, 13, 10, 3, 7},
        {"explicit width", -13, FW_NORMAL, 9, 13, 10, 3, 9}, {"tiny", -1, FW_NORMAL, 0, 1, 1, 0, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The same face name with different requests must give these metrics with no font file
        // involved.
        TScopedFont font(MakeFont(TestFontFaceName, c.height, c.weight, 0, false, false, false, c.width));
        TEXTMETRICA m{};
        ASSERT_TRUE(GetFontTextMetrics(font, &m));
        EXPECT_EQ(m.tmHeight, c.cell);
        EXPECT_EQ(m.tmAscent, c.ascent);
        EXPECT_EQ(m.tmDescent, c.descent);
        EXPECT_EQ(m.tmInternalLeading, 0);
        EXPECT_EQ(m.tmExternalLeading, 0);
        EXPECT_EQ(m.tmAveCharWidth, c.average);
        // The maximum width equals the average in each case, so every character of this face
        // advances the same.
        EXPECT_EQ(m.tmMaxCharWidth, c.average);
        EXPECT_EQ(m.tmWeight, c.weight);
        EXPECT_EQ(m.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);  // the bit means variable pitch
        EXPECT_EQ(m.tmCharSet, ANSI_CHARSET);
    }
}

TEST(TGdiFont, TestFaceCharacterWidths)
{
    TScopedFont font(MakeTestFont());
    int widths[3] = {};
    ASSERT_TRUE(GetFontCharWidthsA(font, 'a', 'c', widths));
    EXPECT_EQ(widths[0], 6);
    EXPECT_EQ(widths[2], 6);
    ABC abc[2] = {};
    // The space has no ink (B 0) and advances all 6 pixels through C. '!' is 5 pixels of ink plus
    // 1 after it, the same 6-pixel advance.
    ASSERT_TRUE(GetFontCharABCWidthsA(font, ' ', '!', abc));
    EXPECT_EQ(abc[0].abcA, 0);
    EXPECT_EQ(abc[0].abcB, 0u);
    EXPECT_EQ(abc[0].abcC, 6);
    EXPECT_EQ(abc[1].abcA, 0);
    EXPECT_EQ(abc[1].abcB, 5u);
    EXPECT_EQ(abc[1].abcC, 1);
    // A reversed range fails. So does a range reaching past 0xFF in the 8-bit call.
    EXPECT_FALSE(GetFontCharWidthsA(font, 'c', 'a', widths));
    EXPECT_FALSE(GetFontCharWidthsA(font, 0xFF, 0x100, widths));
}

TEST(FontMapping, SubstitutionTable)
{
    struct TCase {
        const char* face;
        int pitchAndFamily;
        const char* family;
    };
    // Face names match regardless of case. With an empty face the pitch and family bits decide:
    // FF_ROMAN gives serif, FF_MODERN or FIXED_PITCH gives mono, anything else gives sans. A face
    // that is itself an installed family passes through unchanged.
    const TCase cases[] = {
        {"MS Sans Serif", 0, "Liberation Sans"},
        {"ms sans serif", 0, "Liberation Sans"},
        {"Tahoma", 0, "Liberation Sans"},
        {"Arial", 0, "Liberation Sans"},
        {"System", 0, "Liberation Sans"},
        {"Verdana", 0, "DejaVu Sans"},
        {"Courier New", 0, "Liberation Mono"},
        {"Courier", 0, "Liberation Mono"},
        {"Times New Roman", 0, "Liberation Serif"},
        {"", FF_ROMAN, "Liberation Serif"},
        {"", FF_MODERN, "Liberation Mono"},
        {"", FIXED_PITCH, "Liberation Mono"},
        {"", 0, "Liberation Sans"},
        {"DejaVu Serif", 0, "DejaVu Serif"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.face);
        EXPECT_EQ(SubstituteFontFamily(c.face, c.pitchAndFamily), c.family);
    }
}

TEST(FontMapping, NamedFacesFindMetricCompatibleFiles)
{
    struct TCase {
        const char* face;
        int weight;
        bool italic;
        const char* family;
    };
    const TCase cases[] = {
        {"Arial", FW_NORMAL, false, "Liberation Sans"},
        {"MS Sans Serif", FW_NORMAL, false, "Liberation Sans"},
        {"Tahoma", FW_BOLD, false, "Liberation Sans"},
        {"Courier New", FW_NORMAL, false, "Liberation Mono"},
        {"Times New Roman", FW_NORMAL, true, "Liberation Serif"},
        {"Verdana", FW_NORMAL, false, "DejaVu Sans"},
        {"No Such Face Anywhere", FW_NORMAL, false, "Liberation Sans"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.face);
        // Each known face must resolve to an existing font file. A face found nowhere falls back
        // to Liberation Sans.
        const TFontMatch& match = MatchFontFace(c.face, c.weight, c.italic, 0);
        EXPECT_FALSE(match.testFace);
        EXPECT_EQ(match.family, c.family);
        EXPECT_TRUE(std::filesystem::exists(match.file)) << match.file;
        // The Liberation families come in all four styles: nothing synthesised.
        if (std::string(c.family).rfind("Liberation", 0) == 0) {
            EXPECT_FALSE(match.syntheticBold);
            EXPECT_FALSE(match.syntheticItalic);
        }
    }
    // This name yields the built-in test face instead of a file.
    EXPECT_TRUE(MatchFontFace("mg test fixed", FW_NORMAL, false, 0).testFace);
}

TEST(FontMapping, MissingStylesAreSynthesisedOnlyWhenTheFileLacksThem)
{
    // Bold italic Verdana maps to DejaVu Sans. Each style is synthesised exactly when the chosen
    // file's name lacks the matching word.
    const TFontMatch& match = MatchFontFace("Verdana", FW_BOLD, true, 0);
    const std::string file = std::filesystem::path(match.file).filename().string();
    EXPECT_EQ(match.syntheticItalic, file.find("Oblique") == std::string::npos) << file;
    EXPECT_EQ(match.syntheticBold, file.find("Bold") == std::string::npos) << file;
}

TEST(FontMapping, FontconfigNeverRescansWhileTheProgramRuns)
{
    // A rescan would load a second configuration and leave the first one's
    // blocks to the leak check at exit, once a run passes 30 s.
    (void)MatchFontFace("Arial", FW_NORMAL, false, 0);
    FcConfig* config = FcConfigGetCurrent();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(FcConfigGetRescanInterval(config), 0);
}

TEST(TGdiFont, LiberationMetricsArePlausible)
{
    // "Arial" 8 point at 96 ppi, the chart's default font.
    TScopedFont arial(MakeFont("Arial", -11));
    TEXTMETRICA m{};
    ASSERT_TRUE(GetFontTextMetrics(arial, &m));
    EXPECT_GE(m.tmHeight, 12);
    EXPECT_LE(m.tmHeight, 14);
    EXPECT_EQ(m.tmHeight, m.tmAscent + m.tmDescent);
    // The -11 request fixes the character height at 11 pixels, so whatever the cell comes to, the
    // rest is internal leading.
    EXPECT_EQ(m.tmInternalLeading, m.tmHeight - 11);
    EXPECT_GE(m.tmAveCharWidth, 4);
    EXPECT_LE(m.tmAveCharWidth, 6);
    EXPECT_NE(m.tmPitchAndFamily & TMPF_TRUETYPE, 0);
    // The inverted meaning of this bit mirrors the test face above: set means variable pitch,
    // clear means fixed.
    EXPECT_NE(m.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);  // variable pitch

    TTextState state = InkState(arial);
    const TTextSize w = MeasureText(state, "W");
    const TTextSize i = MeasureText(state, "i");
    // The measured height of a single line is the font's cell height.
    EXPECT_EQ(w.cy, m.tmHeight);
    EXPECT_GT(w.cx, i.cx);
    EXPECT_GT(i.cx, 0);

    // A positive height is the cell height exactly.
    TScopedFont cell(MakeFont("Arial", 16));
    ASSERT_TRUE(GetFontTextMetrics(cell, &m));
    EXPECT_EQ(m.tmHeight, 16);

    // The mono face is fixed pitch.
    TScopedFont courier(MakeFont("Courier New", -13));
    ASSERT_TRUE(GetFontTextMetrics(courier, &m));
    EXPECT_EQ(m.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);
    int widths[2] = {};
    ASSERT_TRUE(GetFontCharWidthsA(courier, 'i', 'i', widths));
    ASSERT_TRUE(GetFontCharWidthsA(courier, 'W', 'W', widths + 1));
    EXPECT_EQ(widths[0], widths[1]);
    // Fixed pitch shows as 'i' and 'W' sharing one width equal to the average width.
    EXPECT_EQ(widths[0], m.tmAveCharWidth);

    // The euro sign of Windows-1252 is looked up as U+20AC.
    int euro[2] = {};
    // Byte 0x80 in the 8-bit call must measure the same glyph as U+20AC in the wide call.
    ASSERT_TRUE(GetFontCharWidthsA(arial, 0x80, 0x80, euro));
    ASSERT_TRUE(GetFontCharWidthsW(arial, 0x20AC, 0x20AC, euro + 1));
    EXPECT_EQ(euro[0], euro[1]);
}

TEST(TGdiFont, BoldIsWiderThanRegular)
{
    TScopedFont regular(MakeFont("Arial", -13));
    TScopedFont bold(MakeFont("Arial", -13, FW_BOLD));
    EXPECT_GT(MeasureText(InkState(bold), "Marrowgate").cx, MeasureText(InkState(regular), "Marrowgate").cx);
}

TEST(TGdiFont, TextFaceIsTheNameAskedFor)
{
    TScopedFont arial(MakeFont("Arial", -11));
    // The reported face is the name that was asked for, not the Liberation family it maps to.
    EXPECT_EQ(FontTextFace(arial), "Arial");
    char buffer[4] = {};
    // A 4-byte buffer receives "Ari" and its terminator, and the call returns the 4 bytes written.
    // With no buffer it returns the full need of 6, which is "Arial" plus the terminator.
    EXPECT_EQ(GetFontTextFace(arial, sizeof buffer, buffer), 4);
    EXPECT_STREQ(buffer, "Ari");
    EXPECT_EQ(GetFontTextFace(arial, 0, nullptr), 6);
    TScopedFont unnamed(MakeFont("", -11));
    // An empty face reports the family it was substituted by.
    EXPECT_EQ(FontTextFace(unnamed), "Liberation Sans");
    // A pointer that is not a font handle yields 0.
    EXPECT_EQ(GetFontTextFace(reinterpret_cast<HFONT>(&buffer), sizeof buffer, buffer), 0);
}
