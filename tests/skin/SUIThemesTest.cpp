// The element table, the built-in themes and their pictures, the style a
// new component adopts, and the holder of a loaded theme pack.
#include <gtest/gtest.h>

#include "platform/rtl/Exception.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/DataModule.h"
#include "skin/SUIThemeFile.h"
#include "skin/SUIThemes.h"
#include "tests/skin/SkinTest.h"

TEST(SUIThemes, ElementsHaveTheirKeyAndKind)
{
    // The element table maps an index to a key name and a value kind; the valid indices checked
    // here run from 1 to 48.
    EXPECT_STREQ(GetThemeKeyName(1), "ButtonImage");
    EXPECT_STREQ(GetThemeKeyName(27), "ControlFontColor");
    EXPECT_STREQ(GetThemeKeyName(48), "MenuMenuBarColor");
    // Both neighbours of the table's ends, 0 and 49, give an empty name rather than failing.
    EXPECT_STREQ(GetThemeKeyName(0), "");
    EXPECT_STREQ(GetThemeKeyName(49), "");
    // GetThemeKind tells which typed getter an element answers to, and the next test relies on
    // these kinds: 2 boolean, 8 integer, 15 colour, 43 string.
    EXPECT_EQ(GetThemeKind(2), TsuiType::Bool);
    EXPECT_EQ(GetThemeKind(8), TsuiType::Int);
    EXPECT_EQ(GetThemeKind(15), TsuiType::Color);
    EXPECT_EQ(GetThemeKind(43), TsuiType::Str);
}

// Each typed getter returns the built-in value only when the element's kind matches the getter.
// For a kind mismatch, the file style, an out-of-range style or an out-of-range index it returns a
// neutral value: 0 from the colour and boolean getters, -1 from the integer getter.
TEST(SUIThemes, BuiltInLookupsAnswerOnlyForTheirKind)
{
    // The results are gathered first and checked in a loop, so each failure reports its case name
    // and the other cases still run.
    struct TCase {
        const char* name;
        std::int64_t got;
        std::int64_t expected;
    };
    // Every getter runs while the vector is built, before any check. The offsets of -2 and -3 show
    // the integer getter returns signed values, so got and expected are 64-bit.
    const std::vector<TCase> cases = {
        {"DeepBlue form background", GetInsideThemeColor(DeepBlue, 15), 0x00E8E8E8},
        {"WinXP round corner", GetInsideThemeInt(WinXP, 14), 13},
        {"BlueGlass transparent button", GetInsideThemeBool(BlueGlass, 2), 1},
        {"MacOS right offset", GetInsideThemeInt(MacOS, 8), -2},
        {"BlueGlass right offset", GetInsideThemeInt(BlueGlass, 8), -3},
        {"WinXP control font", GetInsideThemeColor(WinXP, 27), 0x00CF4602},
        {"Protein title button transparent", GetInsideThemeBool(Protein, 6), 1},
        {"MacOS menu background", GetInsideThemeColor(MacOS, 21), 0},
        {"BlueGlass menu background", GetInsideThemeColor(BlueGlass, 21), 0x00E7E7E7},
        {"BlueGlass form minimum width", GetInsideThemeInt(BlueGlass, 13), 270},
        {"Protein menu bar colour 48", GetInsideThemeColor(Protein, 48), 0x00FBFBFB},
        {"colour of an integer element", GetInsideThemeColor(DeepBlue, 13), 0},
        {"integer of a colour element", GetInsideThemeInt(DeepBlue, 15), -1},
        {"boolean of an integer element", GetInsideThemeBool(MacOS, 7), 0},
        {"integer from the file style", GetInsideThemeInt(FromThemeFile, 13), -1},
        {"colour from the file style", GetInsideThemeColor(FromThemeFile, 15), 0},
        {"boolean from the file style", GetInsideThemeBool(FromThemeFile, 2), 0},
        {"style out of range", GetInsideThemeInt(static_cast<TsuiUIStyle>(9), 13), -1},
        {"index out of range", GetInsideThemeInt(DeepBlue, 49), -1},
    };
    // SCOPED_TRACE attaches the case name to any failure in this iteration.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.expected);
    }
    // Picture names are kept per style. A colour element (15) and a string element with no picture
    // (43) both give an empty name.
    EXPECT_EQ(GetInsideThemePictureName(WinXP, 38), "WINXP_SCROLLBUTTON");
    EXPECT_EQ(GetInsideThemePictureName(Protein, 38), "MORE_SCROLLBUTTON");
    EXPECT_EQ(GetInsideThemePictureName(DeepBlue, 43), "");
    EXPECT_EQ(GetInsideThemePictureName(DeepBlue, 15), "");
}

// For each of the five built-in styles, the whole picture loaded for an element must have the
// listed width and height.
TEST(SUIThemes, EveryBuiltInPictureHasItsSize)
{
    TSkinScope skin;
    struct TSize {
        int w, h;
    };
    struct TRow {
        int index;
        // Column s holds the size for style s + 1, so the column order must follow the style
        // numbering used in the loop below.
        TSize sizes[5];  // MacOS, WinXP, DeepBlue, Protein, BlueGlass
    };
    // Only picture elements are listed. Element 5 is the 18-frame title-bar button strip, for
    // example DeepBlue's 342 x 19, which is 18 frames of 19.
    const TRow rows[] = {
        {1, {{252, 23}, {54, 21}, {222, 21}, {222, 21}, {231, 27}}},
        {3, {{60, 17}, {52, 13}, {52, 13}, {52, 13}, {52, 13}}},
        {4, {{64, 17}, {52, 13}, {52, 13}, {52, 13}, {52, 13}}},
        {5, {{306, 17}, {378, 21}, {342, 19}, {342, 19}, {342, 19}}},
        {10, {{48, 23}, {35, 29}, {97, 32}, {441, 23}, {162, 33}}},
        {11, {{49, 23}, {37, 29}, {98, 32}, {1, 23}, {179, 33}}},
        {12, {{48, 23}, {35, 29}, {97, 32}, {1, 23}, {101, 33}}},
        {24, {{13, 10}, {6, 10}, {1, 10}, {1, 10}, {1, 10}}},
        {28, {{45, 5}, {45, 8}, {45, 4}, {45, 4}, {45, 4}}},
        {29, {{11, 20}, {11, 21}, {11, 20}, {11, 20}, {11, 20}}},
        {30, {{19, 11}, {22, 11}, {18, 11}, {18, 11}, {18, 11}}},
        {32, {{96, 22}, {96, 17}, {96, 16}, {96, 16}, {102, 16}}},
        {33, {{33, 16}, {21, 16}, {21, 16}, {21, 16}, {21, 16}}},
        {34, {{40, 11}, {44, 11}, {44, 11}, {44, 11}, {44, 11}}},
        {38, {{72, 18}, {72, 18}, {72, 17}, {72, 17}, {72, 17}}},
        {39, {{36, 27}, {18, 18}, {12, 17}, {18, 17}, {18, 17}}},
        {40, {{17, 7}, {8, 1}, {5, 5}, {10, 5}, {10, 5}}},
        {41, {{7, 84}, {8, 86}, {8, 83}, {8, 83}, {8, 86}}},
        {42, {{1, 21}, {1, 21}, {1, 20}, {1, 21}, {1, 21}}},
    };
    for (const TRow& row : rows) {
        for (int s = 0; s < 5; ++s) {
            // The cast relies on MacOS, WinXP, DeepBlue, Protein and BlueGlass being numbered 1 to
            // 5 in that order.
            const auto style = static_cast<TsuiUIStyle>(s + 1);
            // Tracing by picture name points at the failing style and element at once.
            SCOPED_TRACE(GetInsideThemePictureName(style, row.index));
            TBitmap bitmap;
            // With no frame arguments the whole strip is loaded, so these are full picture sizes.
            GetInsideThemeBitmap(style, row.index, &bitmap);
            EXPECT_EQ(bitmap.Width(), row.sizes[s].w);
            EXPECT_EQ(bitmap.Height(), row.sizes[s].h);
        }
    }
}

// These bitmaps are not in the element table and are loaded by resource name from the module; only
// their sizes are checked.
TEST(SUIThemes, TheOtherSkinBitmapsAreThere)
{
    TSkinScope skin;
    struct TCase {
        const char* name;
        int w, h;
    };
    const TCase cases[] = {{"MENU_CHECKED", 16, 16},          {"MACOS_MENU_BAR", 16, 22},
                           {"MACOS_MENU_SELECT", 16, 22},     {"MACOS_FORM_BACKGROUND", 8, 8},
                           {"PROTEIN_FORM_BACKGROUND", 8, 8}, {"MDI_CONTROL_BUTTON", 48, 14},
                           {"MSNPOPFORM", 200, 120},          {"MSGDLG", 128, 32},
                           {"PANEL_BUTTON", 60, 15},          {"MACOS_COMBOBOX_BUTTON", 17, 19},
                           {"WINXP_COMBOBOX_BUTTON", 17, 19}, {"DBNAV_BUTTON", 160, 16}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap bitmap;
        bitmap.LoadFromResourceName(HInstance, c.name);
        EXPECT_EQ(bitmap.Width(), c.w);
        EXPECT_EQ(bitmap.Height(), c.h);
    }
}

// Passing a frame count and a frame number cuts one frame out of the strip. DeepBlue's strip is
// 342 wide with 18 frames, so each frame is 342 / 18 = 19 wide. Frame 17 starts at x = 16 * 19 =
// 304, which shows that frame numbers count from 1.
TEST(SUIThemes, BuiltInPicturesAreCutIntoFrames)
{
    TSkinScope skin;
    TBitmap strip;
    GetInsideThemeBitmap(DeepBlue, SUI_THEME::TitleBarButtonImage, &strip);
    TBitmap frame;
    GetInsideThemeBitmap(DeepBlue, SUI_THEME::TitleBarButtonImage, &frame, 18, 17);
    ASSERT_EQ(frame.Width(), 19);
    ASSERT_EQ(frame.Height(), 19);
    // Every pixel is compared, so a wrong frame offset shows up at the failing coordinate.
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 19; ++x)
            ASSERT_EQ(frame.Canvas()->Pixels(x, y), strip.Canvas()->Pixels(16 * 19 + x, y)) << x << "," << y;
    // Frame number 0 asks for no frame: the whole strip.
    GetInsideThemeBitmap(DeepBlue, SUI_THEME::TitleBarButtonImage, &frame, 18, 0);
    // 342 is the full DeepBlue strip width from the size table.
    EXPECT_EQ(frame.Width(), 342);
}

// A picture element that has no picture in the style raises EResNotFound. The other refusals below
// are silent.
TEST(SUIThemes, ElementsWithoutAPictureRaiseLikeAMissingResource)
{
    TSkinScope skin;
    TBitmap bitmap;
    EXPECT_THROW(GetInsideThemeBitmap(DeepBlue, SUI_THEME::TitleBarMinimizedImage, &bitmap), EResNotFound);
    // Nothing for another kind, the file style or a null bitmap.
    GetInsideThemeBitmap(DeepBlue, SUI_THEME::FormBackgroundColor, &bitmap);
    GetInsideThemeBitmap(FromThemeFile, SUI_THEME::ButtonImage, &bitmap);
    GetInsideThemeBitmap(DeepBlue, SUI_THEME::ButtonImage, nullptr);
    // None of the three silent calls may touch the default bitmap, so it is still empty after all
    // of them.
    EXPECT_TRUE(bitmap.Empty());
}

// Without a skinned frame the style is DeepBlue. A component owned by the form counts only if it
// is a frame and is also parented to the form. Of two such frames, the one created first decides.
TEST(GetSUIFormStyle, TakesTheStyleOfTheFormsSkinnedFrame)
{
    // Null and a data module both fall back to DeepBlue.
    EXPECT_EQ(GetSUIFormStyle(nullptr), DeepBlue);
    auto* dataModule = New<TDataModule>(nullptr);
    EXPECT_EQ(GetSUIFormStyle(dataModule), DeepBlue);
    delete dataModule;
    auto* form = New<TForm>(nullptr);
    EXPECT_EQ(GetSUIFormStyle(form), DeepBlue);
    // A skinned control that is not a frame is parented, yet it is ignored.
    auto* widget = New<skintest::TsuiWidget>(form);  // not a frame
    widget->style = Protein;
    widget->SetParent(form);
    // This frame is owned but never parented, so it does not decide the style.
    auto* owned = New<skintest::TsuiForm>(form);  // a frame, but no child control
    owned->style = BlueGlass;
    EXPECT_EQ(GetSUIFormStyle(form), DeepBlue);
    auto* frame = New<skintest::TsuiForm>(form);
    frame->style = WinXP;
    frame->SetParent(form);
    // A second frame parented later does not override the first.
    auto* second = New<skintest::TsuiForm>(form);
    second->style = MacOS;
    second->SetParent(form);
    EXPECT_EQ(GetSUIFormStyle(form), WinXP);
    // Deleting the form also frees every component it owns, including the widget and all three
    // frames.
    delete form;
}

// --- TsuiFileThemeMgr ---------------------------------------------------------------

namespace {

// A pack with one integer, FormRoundCornerInt = `corner`.
void WriteCornerPack(const AnsiString& path, int corner)
{
    TsuiThemeFileWriter writer(path);
    writer.AddInteger("FormRoundCornerInt", corner);
    // The boolean entry lets the test check a second value kind after the load.
    writer.AddBool("ButtonTransparentBool", true);
    writer.Save();
}

}  // namespace

// Before any load, integer and colour give 0, boolean gives false, and GetBitmap leaves the bitmap
// unchanged. After a load, a key missing from the pack gives -1 for integer and colour instead.
TEST(TsuiFileThemeMgr, AnswersNeutrallyBeforeALoadAndForMissingKeys)
{
    TsuiFileThemeMgr mgr;
    EXPECT_EQ(mgr.GetInt(SUI_THEME::FormRoundCornerInt), 0);
    EXPECT_EQ(mgr.GetColor(SUI_THEME::FormBackgroundColor), 0);
    EXPECT_FALSE(mgr.GetBool(SUI_THEME::ButtonTransparentBool));
    TBitmap bitmap;
    // A 2 x 2 bitmap is set up so an untouched bitmap can be told apart from one that was cleared
    // or loaded.
    bitmap.SetSize(2, 2);
    mgr.GetBitmap(SUI_THEME::ButtonImage, &bitmap);
    EXPECT_EQ(bitmap.Width(), 2);

    TTempFile pack("sui");
    WriteCornerPack(pack.Name(), 13);
    // LoadFromFile reports success by returning true.
    ASSERT_TRUE(mgr.LoadFromFile(pack.Name()));
    EXPECT_EQ(mgr.GetInt(SUI_THEME::FormRoundCornerInt), 13);
    EXPECT_TRUE(mgr.GetBool(SUI_THEME::ButtonTransparentBool));
    // FormMinWidthInt is not in the pack, so the loaded theme answers -1 rather than the 0 it gave
    // before the load.
    EXPECT_EQ(mgr.GetInt(SUI_THEME::FormMinWidthInt), -1);
    EXPECT_EQ(mgr.GetColor(SUI_THEME::FormBackgroundColor), -1);
    mgr.GetBitmap(SUI_THEME::ButtonImage, &bitmap);  // no entry: untouched
    EXPECT_EQ(bitmap.Width(), 2);
}

// A missing file (false) and a damaged file (EReadError) must both leave the previous reader and
// its values in place. A later good load still replaces them.
TEST(TsuiFileThemeMgr, AFailedLoadKeepsThePreviousTheme)
{
    TsuiFileThemeMgr mgr;
    TTempFile pack("sui");
    WriteCornerPack(pack.Name(), 13);
    ASSERT_TRUE(mgr.LoadFromFile(pack.Name()));
    // The reader pointer is kept so the test can check by identity that the failed loads did not
    // replace it.
    TsuiThemeFileReader* reader = mgr.Reader();

    // A missing file is reported by returning false, not by raising.
    EXPECT_FALSE(mgr.LoadFromFile(TempFolder() + "no-such-theme.sui"));
    EXPECT_EQ(mgr.Reader(), reader);

    TTempFile damaged("sui");
    // The explicit length of 12 keeps the embedded zero bytes, which a plain literal would cut at
    // the first zero. The twelve 0xFF bytes after them make reading fail.
    WriteAll(damaged.Name(), std::string("Tessrow_TB\0\0", 12) + std::string(12, '\xFF'));
    EXPECT_THROW(mgr.LoadFromFile(damaged.Name()), EReadError);
    EXPECT_EQ(mgr.Reader(), reader);
    EXPECT_EQ(mgr.GetInt(SUI_THEME::FormRoundCornerInt), 13);

    TTempFile other("sui");
    WriteCornerPack(other.Name(), 5);
    // A good load after the failures replaces the theme: 13 becomes 5.
    ASSERT_TRUE(mgr.LoadFromFile(other.Name()));
    EXPECT_EQ(mgr.GetInt(SUI_THEME::FormRoundCornerInt), 5);
}
