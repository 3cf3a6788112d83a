// Which installed face draws a font the program names.
//
// The forms and the chart library ask for the faces of the platform they were
// written for. Those are never shipped; each is mapped to a free family with
// the same metrics where one exists (Liberation Sans for Arial and the sans
// dialog faces, Liberation Serif for Times New Roman, Liberation Mono for the
// Courier faces) and to DejaVu Sans for Verdana, whose widths it follows. Any
// other name is looked up through fontconfig as it stands; a name fontconfig
// does not know gives the default sans family. Styles the chosen file lacks
// are synthesised when drawing (bold by widening, italic by shearing).
//
// The reserved test face name selects the built-in fixed-metric face (Font.h),
// which is also the last resort when fontconfig finds no font at all.
#pragma once

#include <string>
#include <string_view>

struct TFontMatch {
    bool testFace = false;  // the built-in face; the fields below are then empty
    std::string file;       // font file to open
    int faceIndex = 0;      // face inside that file
    std::string family;     // family name of the chosen face
    bool syntheticBold = false;
    bool syntheticItalic = false;
};

// The family a face name maps to before fontconfig is asked: the table above,
// or the name itself when it is not in the table. An empty name picks by the
// LOGFONT pitch and family byte: roman -> serif, modern or fixed -> mono, else sans.
[[nodiscard]] std::string SubstituteFontFamily(std::string_view faceName, int pitchAndFamily);

// The face that draws `faceName` with the given weight and slant. Results are
// cached per (name, bold, italic, pitch and family).
[[nodiscard]] const TFontMatch& MatchFontFace(std::string_view faceName, int weight, bool italic, int pitchAndFamily);

// True when `faceName` names the built-in test face (case-insensitive).
[[nodiscard]] bool IsTestFontFace(std::string_view faceName);
