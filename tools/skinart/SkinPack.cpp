// Writes the program's theme pack, "brantor.sui", with the skin library's
// own pack writer: the pictures mg_skinart drew for it (one BMP per image
// element, named after the element's key) and the values below.
//
//   mg_skinpack <target.sui> <picture folder>
#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"
#include "skin/SUIThemeFile.h"
#include "skin/SUIThemes.h"

#include <cstdio>

namespace {

struct TValue {
    int index;
    int value;
};

// Slate and teal; colours are 0x00BBGGRR.
constexpr TValue kValues[] = {
    {SUI_THEME::ButtonTransparentBool, 0},
    {SUI_THEME::TitleBarButtonTransparentBool, 0},
    {SUI_THEME::TitleBarButtonLeftOffsetInt, 0},
    {SUI_THEME::TitleBarButtonRightOffsetInt, 0},
    {SUI_THEME::TitleBarButtonTopInt, 9},
    {SUI_THEME::FormMinWidthInt, 130},
    {SUI_THEME::FormRoundCornerInt, 0},
    {SUI_THEME::FormBackgroundColor, 0x00F0EFEC},
    {SUI_THEME::FormBorderColor, 0x003E3422},
    {SUI_THEME::FormBorderWidthInt, 1},
    {SUI_THEME::MenuSelectedBorderColor, 0x007C701A},
    {SUI_THEME::MenuSelectedBackgroundColor, 0x007C701A},
    {SUI_THEME::MenuSelectedFontColor, 0x00FFFFFF},
    {SUI_THEME::MenuBackgroundColor, 0x00FFFFFF},
    {SUI_THEME::MenuFontColor, 0x00000000},
    {SUI_THEME::MenuBarColor, 0x00E4E2DA},
    {SUI_THEME::ControlBorderColor, 0x00464034},
    {SUI_THEME::ControlBackgroundColor, 0x00F0EFEC},
    {SUI_THEME::ControlFontColor, 0x00000000},
    {SUI_THEME::ScrollBarBackgroundColor, 0x00F2F2F0},
    {SUI_THEME::ToolBarButtonBorderColor, 0x00464034},
    {SUI_THEME::ToolBarButtonBackgroundColor, 0x00EFEFEF},
    {SUI_THEME::ToolBarButtonDownBackgroundColor, 0x00D8D8D8},
    {SUI_THEME::TitleBarFontColor, 0x00FFFFFF},
    {SUI_THEME::FormBottomRoundCornerInt, 0},
    {SUI_THEME::MenuMenuBarColor, 0x00F0EFEC},
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mg_skinpack <target.sui> <picture folder>\n");
        return 2;
    }
    try {
        TsuiThemeFileWriter writer(argv[1]);
        const AnsiString folder = IncludeTrailingPathDelimiter(argv[2]);
        for (int index = 1; index <= SUI_THEME::Count; ++index) {
            if (GetThemeKind(index) != TsuiType::Str)
                continue;
            const AnsiString picture = folder + GetThemeKeyName(index) + ".bmp";
            // Elements the theme leaves without a picture have no file.
            if (FileExists(picture))
                writer.AddFile(GetThemeKeyName(index), picture);
        }
        for (const TValue& v : kValues) {
            if (GetThemeKind(v.index) == TsuiType::Bool)
                writer.AddBool(GetThemeKeyName(v.index), v.value != 0);
            else
                writer.AddInteger(GetThemeKeyName(v.index), v.value);
        }
        writer.Save();
    } catch (const Exception& e) {
        std::fprintf(stderr, "mg_skinpack: %s\n", e.what());
        return 1;
    }
    return 0;
}
