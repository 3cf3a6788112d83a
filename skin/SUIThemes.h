// Theme styles, theme elements and the five built-in themes.
//
// A theme is 48 elements: pictures (horizontal strips of equal frames, cut
// by SpitBitmap), colours, integers and booleans. The built-in themes keep
// their values in tables here and their pictures in the program's bitmap
// resources (magenta 0x00FF00FF where transparent); a theme pack file
// (SUIThemeFile.h) holds the same elements under their key names and is
// served by TsuiFileThemeMgr. Which of the two a control reads is decided by
// UsingFileTheme (SUIMgr.h).
//
// Contents: the style enumeration; element kinds, key names and indexes;
// the built-in lookups; GetSUIFormStyle; TsuiFileThemeMgr.
#pragma once

#include "platform/classes/Color.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Strings.h"

#include <cstdint>
#include <memory>
#include <string_view>

class TBitmap;
class TComponent;
class TStream;
class TTypeInfo;
class TsuiThemeFileReader;

// The style a skinned component draws in. FromThemeFile draws from the
// component's FileTheme; DeepBlue stands in wherever no style is known.
enum TsuiUIStyle : std::uint8_t { FromThemeFile = 0, MacOS = 1, WinXP = 2, DeepBlue = 3, Protein = 4, BlueGlass = 5 };
const TTypeInfo& EnumTypeInfo(TsuiUIStyle);

// The kind of a theme element. A Str element of a built-in theme names a
// bitmap resource; in a theme pack it is a file entry with the picture.
enum class TsuiType : std::uint8_t { Int = 0, Color = 1, Str = 2, Bool = 3 };

// Theme element indexes, 1..48, named after their keys.
namespace SUI_THEME {
inline constexpr int ButtonImage = 1;
inline constexpr int ButtonTransparentBool = 2;
inline constexpr int CheckBoxImage = 3;
inline constexpr int RadioButtonImage = 4;
inline constexpr int TitleBarButtonImage = 5;
inline constexpr int TitleBarButtonTransparentBool = 6;
inline constexpr int TitleBarButtonLeftOffsetInt = 7;
inline constexpr int TitleBarButtonRightOffsetInt = 8;
inline constexpr int TitleBarButtonTopInt = 9;
inline constexpr int TitleBarLeftImage = 10;
inline constexpr int TitleBarClientImage = 11;
inline constexpr int TitleBarRightImage = 12;
inline constexpr int FormMinWidthInt = 13;
inline constexpr int FormRoundCornerInt = 14;
inline constexpr int FormBackgroundColor = 15;
inline constexpr int FormBorderColor = 16;
inline constexpr int FormBorderWidthInt = 17;
inline constexpr int MenuSelectedBorderColor = 18;
inline constexpr int MenuSelectedBackgroundColor = 19;
inline constexpr int MenuSelectedFontColor = 20;
inline constexpr int MenuBackgroundColor = 21;
inline constexpr int MenuFontColor = 22;
inline constexpr int MenuBarColor = 23;
inline constexpr int ProgressBarImage = 24;
inline constexpr int ControlBorderColor = 25;
inline constexpr int ControlBackgroundColor = 26;
inline constexpr int ControlFontColor = 27;
inline constexpr int TrackBarBarImage = 28;
inline constexpr int TrackBarSliderImage = 29;
inline constexpr int TrackBarSliderVImage = 30;
inline constexpr int ScrollBarBackgroundColor = 31;
inline constexpr int ScrollBarButtonImage = 32;
inline constexpr int ScrollBarSliderImage = 33;
inline constexpr int CheckListBoxImage = 34;
inline constexpr int ToolBarButtonBorderColor = 35;
inline constexpr int ToolBarButtonBackgroundColor = 36;
inline constexpr int ToolBarButtonDownBackgroundColor = 37;
inline constexpr int ScrollButtonImage = 38;
inline constexpr int TabControlTabImage = 39;
inline constexpr int TabControlBarImage = 40;
inline constexpr int SideChannelHandleImage = 41;
inline constexpr int SideChannelBarImage = 42;
inline constexpr int TitleBarMinimizedImage = 43;
inline constexpr int TitleBarFontColor = 44;
inline constexpr int FormLeftBorderImage = 45;
inline constexpr int FormBottomBorderImage = 46;
inline constexpr int FormBottomRoundCornerInt = 47;
inline constexpr int MenuMenuBarColor = 48;
inline constexpr int Count = 48;
}  // namespace SUI_THEME

// The element's key name ("ButtonImage"), the entry name in a theme pack.
// Indexes outside 1..48 give "".
[[nodiscard]] const char* GetThemeKeyName(int index);
// The element's kind; Int for an index outside 1..48.
[[nodiscard]] TsuiType GetThemeKind(int index);

// --- Built-in lookups ---------------------------------------------------------
// A style outside MacOS..BlueGlass (FromThemeFile among them), an index
// outside 1..48 or an element of another kind gives the neutral value:
// 0 for colours, -1 for integers, false for booleans.
[[nodiscard]] TColor GetInsideThemeColor(TsuiUIStyle style, int index);
[[nodiscard]] int GetInsideThemeInt(TsuiUIStyle style, int index);
[[nodiscard]] bool GetInsideThemeBool(TsuiUIStyle style, int index);
// The resource name of a picture element ("" for an element without a
// picture or a style without tables).
[[nodiscard]] AnsiString GetInsideThemePictureName(TsuiUIStyle style, int index);
// Fills `bitmap` with the element's picture from the program's resources:
// the whole strip when `frameCount` is 0 (or `frameNumber` is 0), else frame
// `frameNumber` (1-based) of `frameCount` equal frames. A null bitmap, a
// style without tables or an element of another kind does nothing. An
// element without a picture in that style raises EResNotFound, like any
// missing resource.
void GetInsideThemeBitmap(TsuiUIStyle style, int index, TBitmap* bitmap, int frameCount = 0, int frameNumber = 0);

// True when the object's class or one of its ancestors has that name. The
// theme code knows forms, frames and the skinned frames by their class
// names, so it needs none of the units that define them.
[[nodiscard]] bool SUIInheritsFromName(const TObject* object, std::string_view className);

// The style a new skinned component adopts: that of the first TsuiForm among
// the child controls of its owner form; DeepBlue when the owner is null, no
// form or has none.
[[nodiscard]] TsuiUIStyle GetSUIFormStyle(TComponent* owner);

// ============================================================================
// TsuiFileThemeMgr: a loaded theme pack, served by element index
// ============================================================================

// Ownership: owns its reader; a new pack replaces the reader only once it
// has loaded, so a failed load keeps the previous theme.
class TsuiFileThemeMgr : public TObject {
public:
    TsuiFileThemeMgr();
    ~TsuiFileThemeMgr() override;
    TsuiFileThemeMgr(const TsuiFileThemeMgr&) = delete;
    TsuiFileThemeMgr& operator=(const TsuiFileThemeMgr&) = delete;

    // False (nothing changes) when the file does not exist; true once it is
    // loaded. Errors of the reader reach the caller and change nothing.
    bool LoadFromFile(const AnsiString& path);
    // Loads a pack held in a stream; errors reach the caller and change nothing.
    void LoadFromStream(TStream& stream);

    [[nodiscard]] TsuiThemeFileReader* Reader() const { return reader_.get(); }

    // The element's picture into `bitmap`; untouched when there is no reader
    // or the pack has no such entry.
    void GetBitmap(int index, TBitmap* bitmap) const;
    // Frame `frameNumber` of `frameCount` of the element's picture into
    // `bitmap`, as SpitBitmap cuts it (empty when the pack has no such
    // picture). Each frame is cut once for each pack loaded: a control asks
    // for its frames each time it is themed.
    void GetFrame(int index, int frameCount, int frameNumber, TBitmap* bitmap) const;
    // 0 without a reader; -1 when the pack lacks the key.
    [[nodiscard]] TColor GetColor(int index) const;
    [[nodiscard]] int GetInt(int index) const;
    // False without a reader or when the pack lacks the key.
    [[nodiscard]] bool GetBool(int index) const;

private:
    struct TFrames;
    std::unique_ptr<TsuiThemeFileReader> reader_;
    std::unique_ptr<TFrames> frames_;  // the frames cut from the loaded pack
};
