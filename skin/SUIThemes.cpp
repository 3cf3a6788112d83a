// Theme styles, theme elements, the built-in theme tables and their lookups,
// and the holder of a loaded theme pack.
#include "skin/SUIThemes.h"

#include "platform/classes/Component.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Form.h"
#include "skin/SUIThemeFile.h"
#include "skin/Suipublic.h"

#include <array>
#include <map>
#include <tuple>

// Built once on first call; the names are listed in the enumerators' order, FromThemeFile (0)
// through BlueGlass (5).
const TTypeInfo& EnumTypeInfo(TsuiUIStyle)
{
    static const TTypeInfo info =
        MakeEnumTypeInfo("TsuiUIStyle", {"FromThemeFile", "MacOS", "WinXP", "DeepBlue", "Protein", "BlueGlass"});
    return info;
}

namespace {

// ============================================================================
// The tables
// ============================================================================

struct TElement {
    // The element's key name, used as its entry name in a theme pack and returned by
    // GetThemeKeyName.
    const char* key;
    // Decides which typed lookup may return this element's value; every other lookup gives its
    // neutral value for it.
    TsuiType kind;
};

// Row i is element i + 1.
constexpr std::array<TElement, SUI_THEME::Count> kElements = {{
    {"ButtonImage", TsuiType::Str},
    {"ButtonTransparentBool", TsuiType::Bool},
    {"CheckBoxImage", TsuiType::Str},
    {"RadioButtonImage", TsuiType::Str},
    {"TitleBarButtonImage", TsuiType::Str},
    {"TitleBarButtonTransparentBool", TsuiType::Bool},
    {"TitleBarButtonLeftOffsetInt", TsuiType::Int},
    {"TitleBarButtonRightOffsetInt", TsuiType::Int},
    {"TitleBarButtonTopInt", TsuiType::Int},
    {"TitleBarLeftImage", TsuiType::Str},
    {"TitleBarClientImage", TsuiType::Str},
    {"TitleBarRightImage", TsuiType::Str},
    {"FormMinWidthInt", TsuiType::Int},
    {"FormRoundCornerInt", TsuiType::Int},
    {"FormBackgroundColor", TsuiType::Color},
    {"FormBorderColor", TsuiType::Color},
    {"FormBorderWidthInt", TsuiType::Int},
    {"MenuSelectedBorderColor", TsuiType::Color},
    {"MenuSelectedBackgroundColor", TsuiType::Color},
    {"MenuSelectedFontColor", TsuiType::Color},
    {"MenuBackgroundColor", TsuiType::Color},
    {"MenuFontColor", TsuiType::Color},
    {"MenuBarColor", TsuiType::Color},
    {"ProgressBarImage", TsuiType::Str},
    {"ControlBorderColor", TsuiType::Color},
    {"ControlBackgroundColor", TsuiType::Color},
    {"ControlFontColor", TsuiType::Color},
    {"TrackBarBarImage", TsuiType::Str},
    {"TrackBarSliderImage", TsuiType::Str},
    {"TrackBarSliderVImage", TsuiType::Str},
    {"ScrollBarBackgroundColor", TsuiType::Color},
    {"ScrollBarButtonImage", TsuiType::Str},
    {"ScrollBarSliderImage", TsuiType::Str},
    {"CheckListBoxImage", TsuiType::Str},
    {"ToolBarButtonBorderColor", TsuiType::Color},
    {"ToolBarButtonBackgroundColor", TsuiType::Color},
    {"ToolBarButtonDownBackgroundColor", TsuiType::Color},
    {"ScrollButtonImage", TsuiType::Str},
    {"TabControlTabImage", TsuiType::Str},
    {"TabControlBarImage", TsuiType::Str},
    {"SideChannelHandleImage", TsuiType::Str},
    {"SideChannelBarImage", TsuiType::Str},
    {"TitleBarMinimizedImage", TsuiType::Str},
    {"TitleBarFontColor", TsuiType::Color},
    {"FormLeftBorderImage", TsuiType::Str},
    {"FormBottomBorderImage", TsuiType::Str},
    {"FormBottomRoundCornerInt", TsuiType::Int},
    {"MenuMenuBarColor", TsuiType::Color},
}};

// One value of a built-in theme: a number (integer, colour, boolean) or the
// name of a bitmap resource, as the element's kind says.
struct TValue {
    // The integer, colour or boolean (0 or 1) of a non-picture element; 0 in picture entries.
    std::int32_t number;
    // The resource name of a Str element; null in number entries, and "" where a style has no
    // picture for that element.
    const char* picture;
};
// The 64-bit parameter lets hex colour literals be written plainly; the value is narrowed to 32
// bits, and every value in the tables fits.
constexpr TValue N(std::int64_t value)
{
    return {static_cast<std::int32_t>(value), nullptr};
}
// A picture entry by resource name, with number 0.
constexpr TValue P(const char* name)
{
    return {0, name};
}

using TTable = std::array<TValue, SUI_THEME::Count>;

// Columns: MacOS, WinXP, DeepBlue, Protein, BlueGlass.
constexpr std::array<TTable, 5> kThemes = {{
    {{P("MACOS_BUTTON"),
      N(1),
      P("MACOS_CHECKBOX"),
      P("MACOS_RADIOBUTTON"),
      P("MACOS_TITLEBTN"),
      N(0),
      N(3),
      N(-2),
      N(4),
      P("MACOS_TITLE_LEFT"),
      P("MACOS_TITLE_CLIENT"),
      P("MACOS_TITLE_RIGHT"),
      N(130),
      N(0),
      N(0x00E7E7E7),
      N(0x007F7F7F),
      N(1),
      N(0x00C47339),
      N(0x00C47339),
      N(0x00FFFFFF),
      N(0x00000000),
      N(0x00000000),
      N(0x00000000),
      P("MACOS_PROGRESSBAR"),
      N(0x007F7F7F),
      N(0x00E7E7E7),
      N(0x00000000),
      P("MACOS_TRACKBAR_BAR"),
      P("MACOS_TRACKBAR_SLIDER"),
      P("MACOS_TRACKBAR_SLIDER_V"),
      N(0x00C9C9C9),
      P("MACOS_SCROLLBAR_BUTTON"),
      P("MACOS_SCROLLBAR_TRACK"),
      P("MACOS_CHECKLIST"),
      N(0x00474747),
      N(0x00EFEFEF),
      N(0x00D8D8D8),
      P("MACOS_SCROLLBUTTON"),
      P("MACOS_TAB"),
      P("MACOS_TAB_LINE"),
      P("MACOS_SIDECHENNEL_HANDLE"),
      P("MACOS_SIDECHENNEL_BAR"),
      P(""),
      N(0x00000000),
      P(""),
      P(""),
      N(0),
      N(0x00E7E7E7)}},
    {{P("WINXP_BUTTON"),
      N(0),
      P("WINXP_CHECKBOX"),
      P("WINXP_RADIOBUTTON"),
      P("WINXP_TITLEBTN"),
      N(0),
      N(2),
      N(-2),
      N(5),
      P("WINXP_TITLE_LEFT"),
      P("WINXP_TITLE_CLIENT"),
      P("WINXP_TITLE_RIGHT"),
      N(150),
      N(13),
      N(0x00DEEBEF),
      N(0x00C82C00),
      N(3),
      N(0x00C66931),
      N(0x00EFD3C6),
      N(0x00000000),
      N(0x00FFFFFF),
      N(0x00000000),
      N(0x00CED3D6),
      P("WINXP_PROGRESSBAR"),
      N(0x00686868),
      N(0x00DEEBEF),
      N(0x00CF4602),
      P("WINXP_TRACKBAR_BAR"),
      P("WINXP_TRACKBAR_SLIDER"),
      P("WINXP_TRACKBAR_SLIDER_V"),
      N(0x00F9F9F9),
      P("WINXP_SCROLLBAR_BUTTON"),
      P("WINXP_SCROLLBAR_TRACK"),
      P("WINXP_CHECKLIST"),
      N(0x00C66931),
      N(0x00EFD3C6),
      N(0x00E1AC93),
      P("WINXP_SCROLLBUTTON"),
      P("WINXP_TAB"),
      P("WINXP_TAB_LINE"),
      P("WINXP_SIDECHENNEL_HANDLE"),
      P("WINXP_SIDECHENNEL_BAR"),
      P(""),
      N(0x00FFFFFF),
      P(""),
      P(""),
      N(0),
      N(0x00DEEBEF)}},
    {{P("DEEPBLUE_BUTTON"),
      N(0),
      P("DEEPBLUE_CHECKBOX"),
      P("DEEPBLUE_RADIOBUTTON"),
      P("DEEPBLUE_TITLEBTN"),
      N(0),
      N(0),
      N(0),
      N(2),
      P("DEEPBLUE_TITLE_LEFT"),
      P("DEEPBLUE_TITLE_CLIENT"),
      P("DEEPBLUE_TITLE_RIGHT"),
      N(130),
      N(0),
      N(0x00E8E8E8),
      N(0x00000000),
      N(1),
      N(0x00A04A44),
      N(0x00A04A44),
      N(0x00FFFFFF),
      N(0x00FFFFFF),
      N(0x00000000),
      N(0x00CED3D6),
      P("DEEPBLUE_PROGRESSBAR"),
      N(0x00000000),
      N(0x00E8E8E8),
      N(0x00000000),
      P("DEEPBLUE_TRACKBAR_BAR"),
      P("DEEPBLUE_TRACKBAR_SLIDER"),
      P("DEEPBLUE_TRACKBAR_SLIDER_V"),
      N(0x00F5F5F5),
      P("DEEPBLUE_SCROLLBAR_BUTTON"),
      P("DEEPBLUE_SCROLLBAR_TRACK"),
      P("DEEPBLUE_CHECKLIST"),
      N(0x00474747),
      N(0x00EFEFEF),
      N(0x00D8D8D8),
      P("MORE_SCROLLBUTTON"),
      P("DEEPBLUE_TAB"),
      P("DEEPBLUE_TAB_LINE"),
      P("DEEPBLUE_SIDECHENNEL_HANDLE"),
      P("DEEPBLUE_SIDECHENNEL_BAR"),
      P(""),
      N(0x00FFFFFF),
      P(""),
      P(""),
      N(0),
      N(0x00E8E8E8)}},
    {{P("PROTEIN_BUTTON"),
      N(0),
      P("PROTEIN_CHECKBOX"),
      P("PROTEIN_RADIOBUTTON"),
      P("PROTEIN_TITLEBTN"),
      N(1),
      N(0),
      N(0),
      N(2),
      P("PROTEIN_TITLE_LEFT"),
      P("PROTEIN_TITLE_CLIENT"),
      P("PROTEIN_TITLE_RIGHT"),
      N(130),
      N(0),
      N(0x00FBFBFB),
      N(0x00000000),
      N(1),
      N(0x00C4302D),
      N(0x00C4302D),
      N(0x00FFFFFF),
      N(0x00FFFFFF),
      N(0x00000000),
      N(0x00CED3D6),
      P("PROTEIN_PROGRESSBAR"),
      N(0x00000000),
      N(0x00FBFBFB),
      N(0x00000000),
      P("PROTEIN_TRACKBAR_BAR"),
      P("PROTEIN_TRACKBAR_SLIDER"),
      P("PROTEIN_TRACKBAR_SLIDER_V"),
      N(0x00F5F5F5),
      P("PROTEIN_SCROLLBAR_BUTTON"),
      P("PROTEIN_SCROLLBAR_TRACK"),
      P("PROTEIN_CHECKLIST"),
      N(0x00474747),
      N(0x00EFEFEF),
      N(0x00D8D8D8),
      P("MORE_SCROLLBUTTON"),
      P("PROTEIN_TAB"),
      P("PROTEIN_TAB_LINE"),
      P("PROTEIN_SIDECHENNEL_HANDLE"),
      P("PROTEIN_SIDECHENNEL_BAR"),
      P(""),
      N(0x00FFFFFF),
      P(""),
      P(""),
      N(0),
      N(0x00FBFBFB)}},
    {{P("BLUEGLASS_BUTTON"),
      N(1),
      P("BLUEGLASS_CHECKBOX"),
      P("BLUEGLASS_RADIOBUTTON"),
      P("BLUEGLASS_TITLEBTN"),
      N(1),
      N(4),
      N(-3),
      N(6),
      P("BLUEGLASS_TITLE_LEFT"),
      P("BLUEGLASS_TITLE_CLIENT"),
      P("BLUEGLASS_TITLE_RIGHT"),
      N(270),
      N(11),
      N(0x00E7E7E7),
      N(0x00000000),
      N(1),
      N(0x00EC5E5E),
      N(0x00EC5E5E),
      N(0x00FFFFFF),
      N(0x00E7E7E7),
      N(0x00000000),
      N(0x00CED3D6),
      P("BLUEGLASS_PROGRESSBAR"),
      N(0x00000000),
      N(0x00E7E7E7),
      N(0x00000000),
      P("BLUEGLASS_TRACKBAR_BAR"),
      P("BLUEGLASS_TRACKBAR_SLIDER"),
      P("BLUEGLASS_TRACKBAR_SLIDER_V"),
      N(0x00F4F4F4),
      P("BLUEGLASS_SCROLLBAR_BUTTON"),
      P("BLUEGLASS_SCROLLBAR_TRACK"),
      P("BLUEGLASS_CHECKLIST"),
      N(0x00474747),
      N(0x00EFEFEF),
      N(0x00D8D8D8),
      P("MORE_SCROLLBUTTON"),
      P("BLUEGLASS_TAB"),
      P("BLUEGLASS_TAB_LINE"),
      P("BLUEGLASS_SIDECHENNEL_HANDLE"),
      P("BLUEGLASS_SIDECHENNEL_BAR"),
      P(""),
      N(0x00FFFFFF),
      P(""),
      P(""),
      N(0),
      N(0x00E7E7E7)}},
}};

// Element indexes are 1-based: 1..48 pass, while 0 and 49 do not.
bool ValidIndex(int index)
{
    return index >= 1 && index <= SUI_THEME::Count;
}

// The shared lookup: the value with its kind, or -1 with kind Int for a
// style without tables or an index outside the table.
struct TLookup {
    // Together with the value below, these defaults are the not-found result: kind Int with number
    // -1 and no picture, which each typed getter turns into its neutral value.
    TsuiType kind = TsuiType::Int;
    TValue value = N(-1);
};

// Column style - 1 is read because FromThemeFile (0) has no table. Example: Lookup(WinXP, 7) reads
// kThemes[1][6], which is N(2) with kind Int, so GetInsideThemeInt(WinXP,
// SUI_THEME::TitleBarButtonLeftOffsetInt) returns 2.
TLookup Lookup(TsuiUIStyle style, int index)
{
    // FromThemeFile and any out-of-range style value are turned away before either array is
    // indexed.
    if (style < MacOS || style > BlueGlass || !ValidIndex(index))
        return {};
    const auto row = static_cast<std::size_t>(index - 1);
    return {kElements[row].kind, kThemes[static_cast<std::size_t>(style) - 1][row]};
}

}  // namespace

// ============================================================================
// Lookups
// ============================================================================

const char* GetThemeKeyName(int index)
{
    // Index 1 reads row 0, so GetThemeKeyName(1) is "ButtonImage".
    return ValidIndex(index) ? kElements[static_cast<std::size_t>(index - 1)].key : "";
}

TsuiType GetThemeKind(int index)
{
    return ValidIndex(index) ? kElements[static_cast<std::size_t>(index - 1)].kind : TsuiType::Int;
}

TColor GetInsideThemeColor(TsuiUIStyle style, int index)
{
    const TLookup found = Lookup(style, index);
    // The kind check stops an element of another kind being read as a colour:
    // GetInsideThemeColor(MacOS, SUI_THEME::FormMinWidthInt) gives 0, not 130.
    return found.kind == TsuiType::Color ? found.value.number : 0;
}

int GetInsideThemeInt(TsuiUIStyle style, int index)
{
    const TLookup found = Lookup(style, index);
    // The not-found lookup also reaches this point with kind Int and number -1, so
    // GetInsideThemeInt(FromThemeFile, 13) returns -1.
    return found.kind == TsuiType::Int ? found.value.number : -1;
}

bool GetInsideThemeBool(TsuiUIStyle style, int index)
{
    const TLookup found = Lookup(style, index);
    // Only the low byte of the stored number is tested; the tables store booleans as 0 or 1.
    return found.kind == TsuiType::Bool && (found.value.number & 0xFF) != 0;
}

AnsiString GetInsideThemePictureName(TsuiUIStyle style, int index)
{
    const TLookup found = Lookup(style, index);
    // A picture entry holding "" gives an empty string, the same result as an element of another
    // kind.
    return found.kind == TsuiType::Str ? AnsiString(found.value.picture) : AnsiString();
}

namespace {

// The frame a key names (its picture, frame count and number last), cut from
// the strip `load` reads the first time it is asked for and kept in `kept`.
template <class Key, class Load>
TBitmap* KeptFrame(std::map<Key, std::unique_ptr<TBitmap>>& kept, const Key& key, Load load)
{
    // Frames are kept by (picture, count, number), so controls asking for the same frame share one
    // cut. The returned pointer stays owned by the map.
    auto it = kept.find(key);
    if (it == kept.end()) {
        TBitmap strip;
        // The strip is loaded only on a miss and is dropped once the frame is cut from it;
        // CutFrame gets the frame count (tuple field 1) and the 1-based frame number (field 2).
        load(strip);
        it = kept.emplace(key, CutFrame(strip, std::get<1>(key), std::get<2>(key))).first;
    }
    return it->second.get();
}

}  // namespace

void GetInsideThemeBitmap(TsuiUIStyle style, int index, TBitmap* bitmap, int frameCount, int frameNumber)
{
    if (bitmap == nullptr)
        return;
    const TLookup found = Lookup(style, index);
    if (found.kind != TsuiType::Str)
        return;
    // A zero count or a zero number means the whole strip, which is loaded straight from the
    // resources and is not kept.
    if (frameCount == 0 || frameNumber == 0) {
        bitmap->LoadFromResourceName(HInstance, found.value.picture);
        return;
    }
    // The built-in pictures never change: each frame is cut once.
    static auto* const frames = new std::map<std::tuple<const char*, int, int>, std::unique_ptr<TBitmap>>();
    PutFrame(KeptFrame(*frames, std::make_tuple(found.value.picture, frameCount, frameNumber),
                       [&](TBitmap& strip) { strip.LoadFromResourceName(HInstance, found.value.picture); }),
             *bitmap);
}

// A null object gives false; otherwise the loop walks from the object's own class up through each
// parent until ClassParent returns null.
bool SUIInheritsFromName(const TObject* object, std::string_view className)
{
    if (object == nullptr)
        return false;
    for (TClass c = object->ClassType(); c != nullptr; c = c->ClassParent())
        if (c->ClassName() == className)
            return true;
    return false;
}

TsuiUIStyle GetSUIFormStyle(TComponent* owner)
{
    // A null owner, or one that is not a form, casts to null and falls back to DeepBlue.
    auto* form = dynamic_cast<TCustomForm*>(owner);
    if (form == nullptr)
        return DeepBlue;
    // Only direct child controls are searched, in control order. The first TsuiForm that has a
    // UIStyle property decides, and its ordinal value is cast straight to the style.
    for (int i = 0; i < form->ControlCount(); ++i) {
        TControl* control = form->Controls(i);
        if (SUIInheritsFromName(control, "TsuiForm") && IsHasProperty(control, "UIStyle"))
            return static_cast<TsuiUIStyle>(GetOrdProp(control, "UIStyle"));
    }
    return DeepBlue;
}

// ============================================================================
// TsuiFileThemeMgr
// ============================================================================

struct TsuiFileThemeMgr::TFrames {
    // Frames cut from the current pack, keyed by (element index, frame count, frame number).
    std::map<std::tuple<int, int, int>, std::unique_ptr<TBitmap>> cut;
};

// frames_ exists from construction on, so GetFrame can use it before any pack is loaded.
TsuiFileThemeMgr::TsuiFileThemeMgr() : frames_(std::make_unique<TFrames>()) {}
TsuiFileThemeMgr::~TsuiFileThemeMgr() = default;

bool TsuiFileThemeMgr::LoadFromFile(const AnsiString& path)
{
    // A missing file returns false before the reader or the kept frames are touched.
    if (!FileExists(path))
        return false;
    // If the reader's constructor throws, it does so before the assignment, so reader_ and the
    // kept frames stay with the previous pack.
    reader_ = std::make_unique<TsuiThemeFileReader>(path);
    // Frames kept from the old pack would otherwise go on being served for the same indexes.
    frames_->cut.clear();
    return true;
}

void TsuiFileThemeMgr::LoadFromStream(TStream& stream)
{
    // As in LoadFromFile, a throwing reader leaves both the reader and the kept frames unchanged.
    reader_ = std::make_unique<TsuiThemeFileReader>(stream);
    frames_->cut.clear();
}

void TsuiFileThemeMgr::GetBitmap(int index, TBitmap* bitmap) const
{
    if (!reader_ || bitmap == nullptr)
        return;
    // The entry is found by key name. An index outside 1..48 asks for "", and a missing entry
    // leaves the bitmap as it was.
    if (TMemoryStream* data = reader_->GetFile(GetThemeKeyName(index)))
        bitmap->LoadFromStream(*data);
}

void TsuiFileThemeMgr::GetFrame(int index, int frameCount, int frameNumber, TBitmap* bitmap) const
{
    if (bitmap == nullptr)
        return;
    // The method is const yet fills the cache, which lives behind frames_. On a miss the strip
    // comes from GetBitmap; with no reader or no entry the strip stays empty, and that empty cut
    // is kept until the next load.
    PutFrame(KeptFrame(frames_->cut, std::make_tuple(index, frameCount, frameNumber),
                       [&](TBitmap& strip) { GetBitmap(index, &strip); }),
             *bitmap);
}

TColor TsuiFileThemeMgr::GetColor(int index) const
{
    // Colours and integers are both read with GetInteger; the two getters differ only in their
    // return type.
    return reader_ ? reader_->GetInteger(GetThemeKeyName(index)) : 0;
}

int TsuiFileThemeMgr::GetInt(int index) const
{
    return reader_ ? reader_->GetInteger(GetThemeKeyName(index)) : 0;
}

bool TsuiFileThemeMgr::GetBool(int index) const
{
    // Booleans use the reader's own GetBool on the same key name.
    return reader_ ? reader_->GetBool(GetThemeKeyName(index)) : false;
}
