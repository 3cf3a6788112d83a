// The cursor-name table and its conversions.
#include "platform/classes/Cursor.h"

#include "platform/classes/TypInfo.h"
#include "platform/rtl/Format.h"

namespace {

// Each pair serves lookups both ways; crSize shares -22 with crSizeAll, so reading "crSize" gives
// -22, while naming -22 depends on which entry the lookup meets first.
constexpr TIdentMapEntry kCursorNames[] = {
    {crDefault, "crDefault"},
    {crNone, "crNone"},
    {crArrow, "crArrow"},
    {crCross, "crCross"},
    {crIBeam, "crIBeam"},
    {crSizeNESW, "crSizeNESW"},
    {crSizeNS, "crSizeNS"},
    {crSizeNWSE, "crSizeNWSE"},
    {crSizeWE, "crSizeWE"},
    {crUpArrow, "crUpArrow"},
    {crHourGlass, "crHourGlass"},
    {crDrag, "crDrag"},
    {crNoDrop, "crNoDrop"},
    {crHSplit, "crHSplit"},
    {crVSplit, "crVSplit"},
    {crMultiDrag, "crMultiDrag"},
    {crSQLWait, "crSQLWait"},
    {crNo, "crNo"},
    {crAppStart, "crAppStart"},
    {crHelp, "crHelp"},
    {crHandPoint, "crHandPoint"},
    {crSizeAll, "crSizeAll"},
    // Read-only synonym.
    {crSize, "crSize"},
};

}  // namespace

bool IdentToCursor(std::string_view ident, std::int32_t& cursor)
{
    return IdentToInt(ident, cursor, kCursorNames);
}

bool CursorToIdent(std::int32_t cursor, AnsiString& ident)
{
    return IntToIdent(cursor, ident, kCursorNames);
}

// Names are tried before numbers: "crHandPoint" gives -21, "2020" gives 2020 through StrToInt, and
// text that is neither is left to StrToInt to reject.
TCursor StringToCursor(std::string_view text)
{
    std::int32_t cursor = 0;
    if (IdentToCursor(text, cursor))
        return static_cast<TCursor>(cursor);
    return static_cast<TCursor>(StrToInt(text));
}

// Inverse of StringToCursor: -21 gives "crHandPoint", and 2020 has no name so gives "2020".
AnsiString CursorToString(TCursor cursor)
{
    AnsiString ident;
    if (CursorToIdent(cursor, ident))
        return ident;
    return IntToStr(cursor);
}

const TTypeInfo& CursorTypeInfo()
{
    // Built once, on the first call; otSWord matches the 16-bit TCursor, and the two converters
    // let streamed cursor properties travel as names.
    static const TTypeInfo info = MakeIntTypeInfo("TCursor", otSWord, &IdentToCursor, &CursorToIdent);
    return info;
}
