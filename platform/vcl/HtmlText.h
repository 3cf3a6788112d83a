// The HTML view's text and address helpers: tags found in any case, and how
// a page's bytes become its UTF-8 (the page's character set, decided once
// for the page). The helpers the browser control shares are in HtmlView.h.
// Internal to the HTML view (platform/vcl/Html*.cpp): no other code includes it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace html {

// Whether `text` starts with `prefix` (lower-case ASCII), any case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// A tag name ends at a blank, '>' or '/': "<body>" and "<body class=x>"
// but not "<bodyguard>".
std::size_t FindTag(std::string_view text, std::string_view tag, std::size_t from = 0);

// How a page's bytes become UTF-8 (see HtmlBytesToUtf8), decided for the
// whole page and kept, so that bytes added to the page later are read as
// the whole page would be.
class TPageDecoding {
public:
    explicit TPageDecoding(std::string_view bytes = {});

    // Whether the page's bytes are its UTF-8 as they are.
    [[nodiscard]] bool Identity() const { return mode_ == TMode::Utf8; }

    // The whole page as UTF-8 into `text` (whose memory it takes again: a
    // page as long as the one before costs no new memory).
    void Decode(std::string_view bytes, std::string& text) const;

    // `added`, the bytes that follow `before`, as UTF-8; false when with
    // them the whole page reads otherwise (its declared set changed, or
    // bytes that are no UTF-8 turn the UTF-8 before them into Windows-1252).
    bool DecodeAdded(std::string_view before, std::string_view added, std::string& text);

    // Whether a page of this reading reads as one of `other`'s: its bytes
    // decoded the same way (the same character set), byte for byte.
    [[nodiscard]] bool ReadsAs(const TPageDecoding& other) const
    {
        return mode_ == other.mode_ && charset_ == other.charset_;
    }

    // How many of the first bytes of `bytes` decode to the first `size`
    // bytes of their UTF-8 (the whole when `size` lies past its end).
    [[nodiscard]] std::size_t BytesOf(std::string_view bytes, std::size_t size) const;

private:
    enum class TMode { Bom, Western, Utf8, Latin };

    // A page that names a Western 8-bit set is read in it even when its
    // bytes happen to form UTF-8; otherwise valid UTF-8 stands.
    static bool Western(const std::string& charset);

    std::string charset_;
    TMode mode_ = TMode::Utf8;
    bool ascii_ = true;  // no byte so far above 0x7F
};

}  // namespace html
