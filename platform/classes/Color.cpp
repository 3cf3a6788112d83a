// The colour-name table and its conversions.
#include "platform/classes/Color.h"

#include "platform/classes/TypInfo.h"
#include "platform/rtl/Format.h"

namespace {

// The order decides which name a value gets back.
constexpr TIdentMapEntry kColorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
    // Read-only synonyms: found by name, never chosen for a value.
    {clLtGray, "clLtGray"},
    {clDkGray, "clDkGray"},
};

}  // namespace

bool IdentToColor(std::string_view ident, std::int32_t& color)
{
    // Scans kColorNames for the name, as IdentToInt matches it; false when no entry matches.
    return IdentToInt(ident, color, kColorNames);
}

bool ColorToIdent(std::int32_t color, AnsiString& ident)
{
    return IntToIdent(color, ident, kColorNames);
}

TColor StringToColor(std::string_view text)
{
    std::int32_t color = 0;
    // Names are tried before numbers: "clRed" gives 0x0000FF, and so does "255".
    if (IdentToColor(text, color))
        return color;
    // Any text that is neither a table name nor a number is left to StrToInt's error.
    return static_cast<TColor>(StrToInt(text));
}

AnsiString ColorToString(TColor color)
{
    AnsiString ident;
    if (ColorToIdent(color, ident))
        return ident;
    // The unsigned cast keeps system colours free of a minus sign. ColorOf(0x80000019u), which has
    // no table entry, becomes "$80000019", and 0x123456 becomes "$00123456".
    return "$" + IntToHex(static_cast<std::uint32_t>(color), 8);
}

const TTypeInfo& ColorTypeInfo()
{
    // Hands this file's name conversions to TColor's type information, so colour properties can
    // use the names rather than bare numbers.
    static const TTypeInfo info = MakeIntTypeInfo("TColor", otSLong, &IdentToColor, &ColorToIdent);
    return info;
}
