// Helpers of the skin tests: the library started for a scope, bitmaps made
// from and read back as rows of letters, theme packs written to temporary
// files, and stand-ins for the form classes the theme code recognises by name.
#pragma once

#include "platform/classes/Component.h"
#include "platform/classes/TypInfo.h"
#include "platform/gdi/WinTypes.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Paths.h"
#include "platform/vcl/Control.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/WinControl.h"
#include "platform/win/UserTypes.h"
#include "skin/SUIMgr.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

class TBitmap;

// SkinInit for the scope (resources and classes), SkinShutdown after.
class TSkinScope {
public:
    TSkinScope();
    ~TSkinScope();
    TSkinScope(const TSkinScope&) = delete;
    TSkinScope& operator=(const TSkinScope&) = delete;
};

// Letters for colours: '.' white, '#' black, 'm' magenta, 'r' red, 'g' green,
// 'b' blue, 'y' yellow, 'c' cyan; '?' for anything else.
std::vector<std::string> Rows(TBitmap& bitmap);
// A bitmap drawn from such rows (every row as long as the first).
void FromRows(TBitmap& bitmap, const std::vector<std::string>& rows);
// A w x h bitmap whose pixel (x, y) has the colour Code(x, y).
void MakeCoded(TBitmap& bitmap, int width, int height);
// A colour that names its pixel: red 6x, green 12y, blue 7 (never magenta).
[[nodiscard]] TColor Code(int x, int y);
// The pixel the colour names, or (-1, -1) for any other colour.
[[nodiscard]] POINT Decode(TColor color);

// The pixel at a control's client point (x, y) in a screenshot of `window`
// (the window's whole rectangle, as the SDL fixture takes it).
[[nodiscard]] COLORREF ShotPixel(HDC shot, TCustomForm* window, TControl* control, int x, int y);

// The program's theme pack, which the build writes beside the program (its path
// differs from clone to clone, so only SkinTest.cpp names it).
[[nodiscard]] const char* BrantorThemeFile();

// The bytes of a file.
[[nodiscard]] std::string ReadAll(const AnsiString& path);
void WriteAll(const AnsiString& path, const std::string& bytes);

// Each test on a fresh headless window system and a manual clock.
class SkinWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    ManualClock clock;
    ScopedClock scopedClock{clock};
};

// A theme pack for the tests: pictures drawn from rows of letters, colours
// and integers, booleans, under the elements' key names.
struct TTestPack {
    std::map<std::string, std::vector<std::string>> pictures;
    std::map<std::string, int> integers;
    std::map<std::string, bool> booleans;
};
void WriteTestPack(const AnsiString& path, const TTestPack& pack);

// Skinned controls on forms: the skin library, a fresh window system and
// the application for each test, with the loop pumped and input injected
// by hand.
class SkinControlTest : public SkinWindowTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Dispatches everything pending now (translating keys).
    static void Pump();
    static void Key(BYTE vk, bool up);
    // Down and up, pumping after each.
    static void Press(BYTE vk);
    static void MouseDown(TControl* control, int x, int y);
    static void MouseUp(TControl* control, int x, int y);
    static void MouseMove(TControl* control, int x, int y);
    // Presses a menu-bar button, closes the drop-down it opened with Escape
    // and leaves the bar with a second one before letting go.
    static void DropAndEscape(TControl* button);
    // The control painted now into a bitmap of its size, as rows of letters.
    static std::vector<std::string> Paint(TControl* control);
    static TColor PixelOf(TControl* control, int x, int y);
    // The parent repainted over the control's bottom margin alone (the rows
    // of its BorderWidth), as the last band of a panel growing over it is,
    // and the loop pumped: the control gets WM_NCPAINT without WM_PAINT.
    static void RepaintMarginAlone(TWinControl* control);

    TSkinScope skin;
};

// Stand-ins for skinned controls and the skinned form frame, which the
// theme code knows by its class name.
namespace skintest {

// A skinned control: counts how often it is themed.
class TsuiWidget : public TControl {
    MG_CLASS(TsuiWidget, TControl)

    using TControl::TControl;
    static void Publish(TPublisher<TsuiWidget>& p)
    {
        p.Property("UIStyle", &TsuiWidget::UIStyle, &TsuiWidget::SetUIStyle);
        p.Property("FileTheme", &TsuiWidget::FileTheme, &TsuiWidget::SetFileTheme);
    }
    [[nodiscard]] TsuiUIStyle UIStyle() const { return style; }
    void SetUIStyle(TsuiUIStyle value)
    {
        style = value;
        ++styleWrites;
    }
    [[nodiscard]] TsuiFileTheme* FileTheme() const { return fileTheme; }
    void SetFileTheme(TsuiFileTheme* value)
    {
        fileTheme = value;
        ++themeWrites;
    }

    TsuiUIStyle style = DeepBlue;
    TsuiFileTheme* fileTheme = nullptr;
    int styleWrites = 0;
    int themeWrites = 0;
};

// The skinned form frame as GetSUIFormStyle and the file theme see it.
class TsuiForm : public TsuiWidget {
    MG_CLASS(TsuiForm, TsuiWidget)
    using TsuiWidget::TsuiWidget;
};

}  // namespace skintest
