// The platform's font and text records and numbers: LOGFONT, TEXTMETRIC, ABC,
// the weight, character-set, pitch and family values, the stock font ids, and
// the flags of TextOut, ExtTextOut and DrawText.
//
// Records keep the platform's field names, order and sizes so that code that
// fills a LOGFONT field by field, or copies one with GetObject, reads as it was
// written. Every value is the platform's own number.
//
// The small point, size and rectangle records the text functions take
// (`TTextPoint`, `TTextSize`, `TTextRect`) are laid out like POINT, SIZE and
// RECT, so the drawing layer can pass its own records through unchanged.
#pragma once

#include <cstdint>

// COLORREF, the stock object numbers, the background modes and the text
// alignment flags are the drawing layer's common numbers.
#include "platform/gdi/WinTypes.h"

struct TTextPoint {
    int x = 0;
    int y = 0;
};

struct TTextSize {
    int cx = 0;
    int cy = 0;
};

// Right and bottom edges are exclusive, as everywhere in the drawing layer.
struct TTextRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// --- LOGFONT ---------------------------------------------------------------------
constexpr int LF_FACESIZE = 32;

struct LOGFONTA {
    std::int32_t lfHeight;      // < 0: character (em) height; > 0: cell height; 0: default
    std::int32_t lfWidth;       // average character width; 0: natural width
    std::int32_t lfEscapement;  // tenths of a degree, counter-clockwise
    std::int32_t lfOrientation;
    std::int32_t lfWeight;  // FW_*; 0 means normal
    std::uint8_t lfItalic;
    std::uint8_t lfUnderline;
    std::uint8_t lfStrikeOut;
    std::uint8_t lfCharSet;
    std::uint8_t lfOutPrecision;
    std::uint8_t lfClipPrecision;
    std::uint8_t lfQuality;
    std::uint8_t lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];  // Windows-1252, zero-terminated
};
static_assert(sizeof(LOGFONTA) == 60);

struct LOGFONTW {
    std::int32_t lfHeight;
    std::int32_t lfWidth;
    std::int32_t lfEscapement;
    std::int32_t lfOrientation;
    std::int32_t lfWeight;
    std::uint8_t lfItalic;
    std::uint8_t lfUnderline;
    std::uint8_t lfStrikeOut;
    std::uint8_t lfCharSet;
    std::uint8_t lfOutPrecision;
    std::uint8_t lfClipPrecision;
    std::uint8_t lfQuality;
    std::uint8_t lfPitchAndFamily;
    char16_t lfFaceName[LF_FACESIZE];
};
static_assert(sizeof(LOGFONTW) == 92);

using LOGFONT = LOGFONTA;

// Weights.
constexpr int FW_DONTCARE = 0;
constexpr int FW_THIN = 100;
constexpr int FW_EXTRALIGHT = 200;
constexpr int FW_LIGHT = 300;
constexpr int FW_NORMAL = 400;
constexpr int FW_MEDIUM = 500;
constexpr int FW_SEMIBOLD = 600;
constexpr int FW_BOLD = 700;
constexpr int FW_EXTRABOLD = 800;
constexpr int FW_HEAVY = 900;

// Character sets.
constexpr int ANSI_CHARSET = 0;
constexpr int DEFAULT_CHARSET = 1;
constexpr int SYMBOL_CHARSET = 2;
constexpr int SHIFTJIS_CHARSET = 128;
constexpr int OEM_CHARSET = 255;

// Output precision, clip precision, quality.
constexpr int OUT_DEFAULT_PRECIS = 0;
constexpr int OUT_TT_PRECIS = 4;
constexpr int OUT_TT_ONLY_PRECIS = 7;
constexpr int CLIP_DEFAULT_PRECIS = 0;
constexpr int DEFAULT_QUALITY = 0;
constexpr int DRAFT_QUALITY = 1;
constexpr int PROOF_QUALITY = 2;
constexpr int NONANTIALIASED_QUALITY = 3;
constexpr int ANTIALIASED_QUALITY = 4;

// Pitch (low two bits) and family (high nibble).
constexpr int DEFAULT_PITCH = 0;
constexpr int FIXED_PITCH = 1;
constexpr int VARIABLE_PITCH = 2;
constexpr int FF_DONTCARE = 0x00;
constexpr int FF_ROMAN = 0x10;
constexpr int FF_SWISS = 0x20;
constexpr int FF_MODERN = 0x30;
constexpr int FF_SCRIPT = 0x40;
constexpr int FF_DECORATIVE = 0x50;

// --- TEXTMETRIC ----------------------------------------------------------------
struct TEXTMETRICA {
    std::int32_t tmHeight;
    std::int32_t tmAscent;
    std::int32_t tmDescent;
    std::int32_t tmInternalLeading;
    std::int32_t tmExternalLeading;
    std::int32_t tmAveCharWidth;
    std::int32_t tmMaxCharWidth;
    std::int32_t tmWeight;
    std::int32_t tmOverhang;
    std::int32_t tmDigitizedAspectX;
    std::int32_t tmDigitizedAspectY;
    std::uint8_t tmFirstChar;
    std::uint8_t tmLastChar;
    std::uint8_t tmDefaultChar;
    std::uint8_t tmBreakChar;
    std::uint8_t tmItalic;
    std::uint8_t tmUnderlined;
    std::uint8_t tmStruckOut;
    std::uint8_t tmPitchAndFamily;
    std::uint8_t tmCharSet;
};

struct TEXTMETRICW {
    std::int32_t tmHeight;
    std::int32_t tmAscent;
    std::int32_t tmDescent;
    std::int32_t tmInternalLeading;
    std::int32_t tmExternalLeading;
    std::int32_t tmAveCharWidth;
    std::int32_t tmMaxCharWidth;
    std::int32_t tmWeight;
    std::int32_t tmOverhang;
    std::int32_t tmDigitizedAspectX;
    std::int32_t tmDigitizedAspectY;
    char16_t tmFirstChar;
    char16_t tmLastChar;
    char16_t tmDefaultChar;
    char16_t tmBreakChar;
    std::uint8_t tmItalic;
    std::uint8_t tmUnderlined;
    std::uint8_t tmStruckOut;
    std::uint8_t tmPitchAndFamily;
    std::uint8_t tmCharSet;
};

using TEXTMETRIC = TEXTMETRICA;

// tmPitchAndFamily bits. TMPF_FIXED_PITCH set means the font is *variable*
// pitch: the platform's name for the bit says the opposite of what it means.
constexpr int TMPF_FIXED_PITCH = 0x01;
constexpr int TMPF_VECTOR = 0x02;
constexpr int TMPF_TRUETYPE = 0x04;
constexpr int TMPF_DEVICE = 0x08;

// A character's left bearing (A), ink width (B) and right bearing (C).
struct ABC {
    int abcA;
    unsigned abcB;
    int abcC;
};

// --- ExtTextOut options ----------------------------------------------------------
constexpr unsigned ETO_OPAQUE = 0x0002;
constexpr unsigned ETO_CLIPPED = 0x0004;

// --- DrawText format flags ----------------------------------------------------------
constexpr unsigned DT_TOP = 0x00000000;
constexpr unsigned DT_LEFT = 0x00000000;
constexpr unsigned DT_CENTER = 0x00000001;
constexpr unsigned DT_RIGHT = 0x00000002;
constexpr unsigned DT_VCENTER = 0x00000004;
constexpr unsigned DT_BOTTOM = 0x00000008;
constexpr unsigned DT_WORDBREAK = 0x00000010;
constexpr unsigned DT_SINGLELINE = 0x00000020;
constexpr unsigned DT_EXPANDTABS = 0x00000040;
constexpr unsigned DT_TABSTOP = 0x00000080;
constexpr unsigned DT_NOCLIP = 0x00000100;
constexpr unsigned DT_EXTERNALLEADING = 0x00000200;
constexpr unsigned DT_CALCRECT = 0x00000400;
constexpr unsigned DT_NOPREFIX = 0x00000800;
constexpr unsigned DT_INTERNAL = 0x00001000;
constexpr unsigned DT_EDITCONTROL = 0x00002000;
constexpr unsigned DT_PATH_ELLIPSIS = 0x00004000;
constexpr unsigned DT_END_ELLIPSIS = 0x00008000;
constexpr unsigned DT_MODIFYSTRING = 0x00010000;
constexpr unsigned DT_RTLREADING = 0x00020000;
constexpr unsigned DT_WORD_ELLIPSIS = 0x00040000;
constexpr unsigned DT_NOFULLWIDTHCHARBREAK = 0x00080000;
constexpr unsigned DT_HIDEPREFIX = 0x00100000;
constexpr unsigned DT_PREFIXONLY = 0x00200000;
