// Measuring text in a font without a window: controls that lay themselves
// out from their captions (tabs, tool buttons, list columns) measure before
// their window exists.
#pragma once

#include "platform/gdi/WinTypes.h"
#include "platform/rtl/Strings.h"

class TFont;

// The extent of the text on one line in the font (no prefix processing).
[[nodiscard]] SIZE TextExtentInFont(TFont* font, const AnsiString& text);
