// The text markup painter: texts with simple tags for bold, italic, sizes,
// colours, sub- and superscripts, centred lines, rules and images, measured
// and drawn on a chart canvas.
//
// The tag and font stacks are process-wide, so the painter is neither
// thread-safe nor re-entrant; both are emptied at the start of every call.
#pragma once

#include <cstdint>

#include "platform/gdi/WinTypes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Strings.h"

class TStream;
class TTeeCanvas;

// A tag without its closing ">".
class HtmlParserException : public Exception {
    using Exception::Exception;
};

// Hooks for "<IMG " tags, unset by default. The first answers the graphic
// class of an upper-cased file extension (with its dot), or nullptr; the
// second fills the stream with the source's data and answers 0 on success.
using TGraphicFileExtensionHook = TClass (*)(const AnsiString& extension);
using TGraphicDownloadHook = int (*)(const AnsiString& source, TStream& stream);
extern TGraphicFileExtensionHook GraphicFileExtension;
extern TGraphicDownloadHook GraphicDownload;

// Draws the text with its top-left at (x, y) in the canvas's current font,
// which the markup changes as it goes.
void HtmlTextOut(TTeeCanvas* canvas, int x, int y, const AnsiString& text);
// The size the text takes, parsed from (0, 0); images and rules are drawn.
[[nodiscard]] SIZE HtmlTextExtent(TTeeCanvas* canvas, const AnsiString& text);

// Unit start-up and shutdown: the canvas's markup text output.
void TeeMarkupInit();
void TeeMarkupDone();
