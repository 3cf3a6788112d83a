// TClipboard: the framework's clipboard over the window system's clipboard
// store (platform/win/Clipboard.h). Assigning a picture replaces what the
// clipboard held.
#pragma once

#include "platform/rtl/Strings.h"
#include "platform/win/UserTypes.h"

class TPersistent;

class TClipboard {
public:
    // A bitmap (CF_BITMAP), a metafile (CF_ENHMETAFILE, its saved bytes) or
    // a picture's graphic; raises EConvertError for anything else.
    void Assign(TPersistent* source);
    [[nodiscard]] AnsiString AsText() const;
    void SetAsText(const AnsiString& text);
    void Clear();
    [[nodiscard]] bool HasFormat(UINT format) const;
};

// The program's clipboard.
[[nodiscard]] TClipboard* Clipboard();
