// The clipboard seam: the in-memory store, the default store that bridges
// text to the display, and the installed store.
#include "platform/win/Clipboard.h"

#include "platform/gdi/Gdi.h"
#include "platform/win/WinInternal.h"

namespace {

// Text goes to the display's system clipboard when it has one.
class TDisplayClipboard final : public TMemoryClipboard {
public:
    // Clears the in-memory formats and the display's text together, so the two stores stay in
    // step.
    void Clear() override
    {
        TMemoryClipboard::Clear();
        if (TDisplay* d = Display(); d != nullptr)
            d->SetClipboardText("");
    }
    void SetText(const AnsiString& text) override
    {
        TMemoryClipboard::SetText(text);
        if (TDisplay* d = Display(); d != nullptr)
            d->SetClipboardText(text.c_str());
    }
    // With a display, only the system clipboard answers for text; a failed read and empty text
    // both count as no text.
    bool GetText(AnsiString& text) override
    {
        if (TDisplay* d = Display(); d != nullptr) {
            std::string s;
            if (!d->GetClipboardText(s) || s.empty())
                return false;
            text = s;
            return true;
        }
        return TMemoryClipboard::GetText(text);
    }
    // Text formats are answered by actually reading the text, so with a display they follow its
    // clipboard rather than the in-memory map.
    bool HasFormat(UINT format) override
    {
        if (format == CF_TEXT || format == CF_UNICODETEXT) {
            AnsiString t;
            return GetText(t);
        }
        return TMemoryClipboard::HasFormat(format);
    }

private:
    // Null before the window system starts, without a display, or when the display has no system
    // clipboard; in those cases this class behaves exactly like TMemoryClipboard.
    static TDisplay* Display()
    {
        if (!win::Started() || !win::State().display || !win::State().display->HasSystemClipboard())
            return nullptr;
        return win::State().display.get();
    }
};

// Function-local static; win::ResetClipboard empties it, so the next ClipboardStore call makes a
// fresh default store.
std::unique_ptr<TClipboardStore>& Store()
{
    static std::unique_ptr<TClipboardStore> store;
    return store;
}

}  // namespace

namespace win {

void ResetClipboard()
{
    Store().reset();
}

}  // namespace win

TMemoryClipboard::~TMemoryClipboard()
{
    if (bitmap_ != nullptr)
        DeleteObject(bitmap_);
}

// Also deletes the owned bitmap; counts as one change even when the store was already empty.
void TMemoryClipboard::Clear()
{
    formats_.clear();
    if (bitmap_ != nullptr)
        DeleteObject(bitmap_);
    bitmap_ = nullptr;
    ++changes_;
}

void TMemoryClipboard::SetText(const AnsiString& text)
{
    formats_[CF_TEXT].assign(text.begin(), text.end());
    ++changes_;
}

bool TMemoryClipboard::GetText(AnsiString& text)
{
    auto it = formats_.find(CF_TEXT);
    if (it == formats_.end())
        return false;
    text.assign(it->second.begin(), it->second.end());
    return true;
}

void TMemoryClipboard::SetBitmap(HBITMAP bitmap)
{
    if (bitmap_ != nullptr)
        DeleteObject(bitmap_);
    // The store owns its own copy, so the caller keeps and deletes the bitmap it passed.
    bitmap_ = CopyBitmap32(bitmap);
    ++changes_;
}

HBITMAP TMemoryClipboard::GetBitmap()
{
    // A new copy on every call, so a caller deleting it leaves the stored bitmap intact.
    return bitmap_ != nullptr ? CopyBitmap32(bitmap_) : nullptr;
}

void TMemoryClipboard::SetData(UINT format, std::vector<std::uint8_t> bytes)
{
    // Replaces earlier bytes of the same format; CF_TEXT written here is seen by GetText, since
    // both use the same map.
    formats_[format] = std::move(bytes);
    ++changes_;
}

bool TMemoryClipboard::GetData(UINT format, std::vector<std::uint8_t>& bytes)
{
    auto it = formats_.find(format);
    if (it == formats_.end())
        return false;
    bytes = it->second;
    return true;
}

bool TMemoryClipboard::HasFormat(UINT format)
{
    // Pictures are answered from the bitmap alone, and CF_UNICODETEXT from the CF_TEXT entry, the
    // only form text is stored in.
    if (format == CF_BITMAP || format == CF_DIB)
        return bitmap_ != nullptr;
    if (format == CF_UNICODETEXT)
        format = CF_TEXT;
    return formats_.count(format) != 0;
}

void SetClipboardStore(std::unique_ptr<TClipboardStore> store)
{
    Store() = std::move(store);
}

TClipboardStore& ClipboardStore()
{
    if (!Store())
        Store() = std::make_unique<TDisplayClipboard>();
    return *Store();
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    return ClipboardStore().HasFormat(format) ? TRUE : FALSE;
}

HBITMAP CopyBitmap32(HBITMAP bitmap)
{
    BITMAP bm;
    // A null handle, an unreadable object, or zero or negative dimensions yield nullptr.
    if (bitmap == nullptr || GetObject(bitmap, sizeof(BITMAP), &bm) == 0 || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return nullptr;
    void* bits = nullptr;
    HBITMAP copy = win::NewDib32(bm.bmWidth, bm.bmHeight, &bits);
    if (copy == nullptr)
        return nullptr;
    BITMAPINFO bmi{};
    bmi.bmiHeader.biWidth = bm.bmWidth;
    // A negative height asks GetDIBits for top-down rows.
    bmi.bmiHeader.biHeight = -bm.bmHeight;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    HDC dc = CreateCompatibleDC(nullptr);
    GetDIBits(dc, bitmap, 0, static_cast<UINT>(bm.bmHeight), bits, &bmi, DIB_RGB_COLORS);
    DeleteDC(dc);
    return copy;
}
