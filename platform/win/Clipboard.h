// The clipboard: an outside effect behind a seam.
//
// Everything goes through the installed TClipboardStore. The default store
// keeps formats in the process and hands text to the display's system
// clipboard when it has one (the SDL2 display); pictures and other formats
// stay in-process. Tests install a TMemoryClipboard and read what was copied.
// Text is Windows-1252 (CF_TEXT); conversion to the system's encoding
// happens at the display.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/rtl/Strings.h"
#include "platform/win/UserTypes.h"

class TClipboardStore {
public:
    virtual ~TClipboardStore() = default;
    // Removes every format.
    virtual void Clear() = 0;
    virtual void SetText(const AnsiString& text) = 0;
    [[nodiscard]] virtual bool GetText(AnsiString& text) = 0;
    // Keeps a 32-bit copy of the bitmap.
    virtual void SetBitmap(HBITMAP bitmap) = 0;
    // A copy the caller deletes, nullptr when there is none.
    [[nodiscard]] virtual HBITMAP GetBitmap() = 0;
    // Other formats (a metafile's bytes, private formats) as bytes.
    virtual void SetData(UINT format, std::vector<std::uint8_t> bytes) = 0;
    [[nodiscard]] virtual bool GetData(UINT format, std::vector<std::uint8_t>& bytes) = 0;
    [[nodiscard]] virtual bool HasFormat(UINT format) = 0;
};

// Keeps everything in memory and counts the changes.
class TMemoryClipboard : public TClipboardStore {
public:
    TMemoryClipboard() = default;
    ~TMemoryClipboard() override;
    TMemoryClipboard(const TMemoryClipboard&) = delete;
    TMemoryClipboard& operator=(const TMemoryClipboard&) = delete;

    void Clear() override;
    void SetText(const AnsiString& text) override;
    [[nodiscard]] bool GetText(AnsiString& text) override;
    void SetBitmap(HBITMAP bitmap) override;
    [[nodiscard]] HBITMAP GetBitmap() override;
    void SetData(UINT format, std::vector<std::uint8_t> bytes) override;
    [[nodiscard]] bool GetData(UINT format, std::vector<std::uint8_t>& bytes) override;
    [[nodiscard]] bool HasFormat(UINT format) override;

    // How many times the content was changed (Clear and Set* each count).
    [[nodiscard]] int Changes() const { return changes_; }

private:
    std::map<UINT, std::vector<std::uint8_t>> formats_;
    HBITMAP bitmap_ = nullptr;
    int changes_ = 0;
};

// Installs the store (nullptr: the default one). Owned from then on.
void SetClipboardStore(std::unique_ptr<TClipboardStore> store);
[[nodiscard]] TClipboardStore& ClipboardStore();
[[nodiscard]] BOOL IsClipboardFormatAvailable(UINT format);

// A 32-bit copy of any bitmap (nullptr for an invalid one).
[[nodiscard]] HBITMAP CopyBitmap32(HBITMAP bitmap);
