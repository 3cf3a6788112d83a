/*
 * Writes pictures and text into the window system's clipboard store and reads text back, through
 * one shared TClipboard that Clipboard() hands out. Assign sorts its source by runtime type: a
 * picture passes its graphic back into Assign, a bitmap goes in by its handle, and a metafile is
 * saved into a memory stream and stored as those bytes under CF_ENHMETAFILE. Every write clears
 * the store before adding the new data. Any other source, null included, raises EConvertError.
 */
#include "platform/vcl/Clipbrd.h"

#include <cstdint>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Graphic.h"
#include "platform/vcl/Metafile.h"
#include "platform/win/Clipboard.h"

void TClipboard::Assign(TPersistent* source)
{
    if (auto* picture = dynamic_cast<TPicture*>(source)) {
        Assign(picture->Graphic());
        return;
    }
    TClipboardStore& store = ClipboardStore();
    if (auto* bitmap = dynamic_cast<TBitmap*>(source)) {
        store.Clear();
        store.SetBitmap(bitmap->Handle());
        return;
    }
    if (auto* metafile = dynamic_cast<TMetafile*>(source)) {
        TMemoryStream stream;
        metafile->SaveToStream(stream);
        const auto* bytes = static_cast<const std::uint8_t*>(stream.Memory());
        store.Clear();
        store.SetData(CF_ENHMETAFILE, std::vector<std::uint8_t>(bytes, bytes + stream.Size()));
        return;
    }
    // The message names the source's class, or "nil" for a null source, so a picture without a
    // graphic also ends here.
    throw EConvertError(std::string("Cannot assign a ") + (source != nullptr ? source->ClassName() : "nil") +
                        " to a TClipboard");
}

AnsiString TClipboard::AsText() const
{
    AnsiString text;
    // GetText reports whether text was there; when it was not, the result is an empty string.
    return ClipboardStore().GetText(text) ? text : AnsiString();
}

void TClipboard::SetAsText(const AnsiString& text)
{
    TClipboardStore& store = ClipboardStore();
    store.Clear();
    store.SetText(text);
}

void TClipboard::Clear()
{
    ClipboardStore().Clear();
}

bool TClipboard::HasFormat(UINT format) const
{
    return ClipboardStore().HasFormat(format);
}

TClipboard* Clipboard()
{
    // Function-local static: built on the first call, and every later call returns the same
    // object.
    static TClipboard clipboard;
    return &clipboard;
}
