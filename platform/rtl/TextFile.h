// C-style file access with the text-mode rules of the Windows C runtime, so
// that the pages and logs the program writes are byte for byte what it wrote
// on Windows, and files written there read back the same here.
//
// Text mode (the default, or "t" in the mode):
// - reading turns CR LF into LF; a CR not followed by LF is kept;
// - reading stops at the first Ctrl-Z (0x1A), as the Windows runtime does:
//   the byte and everything after it are never delivered, and the file
//   reports its end there;
// - writing turns every LF into CR LF, including one already preceded by CR;
// - opening with "a+" removes a single Ctrl-Z that ends the file, so that the
//   appended text is not hidden behind it.
// Binary mode ("b") moves bytes unchanged.
#pragma once

#include "platform/rtl/Format.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// The text-mode read translation as a pure function of the bytes, fed in
// chunks of any size. It keeps the one byte of look-ahead a CR needs across
// chunk boundaries, and stops for good at Ctrl-Z.
class TTextModeDecoder {
public:
    // Appends to `out` what `chunk` contributes; `last` says that no bytes
    // follow it (a CR at the very end is then kept as it is).
    void Decode(std::string_view chunk, bool last, std::string& out);
    // True once a Ctrl-Z has been seen: the rest of the input is ignored.
    [[nodiscard]] bool Ended() const { return ended_; }

private:
    bool pendingCR_ = false;
    bool ended_ = false;
};

// The characters a text-mode read of a file holding `bytes` delivers.
[[nodiscard]] std::string TextModeDecode(std::string_view bytes);
// The bytes a text-mode write of `text` puts in the file.
[[nodiscard]] std::string TextModeEncode(std::string_view text);

class TTextFile {
public:
    // Opens `path` (a Windows-style path, as the program builds it) like C
    // fopen. Modes: "r" reads; "w" creates or empties the file and writes;
    // "a" writes at the end, creating a missing file; "a+" also reads, from
    // the beginning. "t" or "b" may follow (text is the default), and "+"
    // only after "a". Answers nullptr when the file cannot be opened or the
    // mode is not one of these; errno then says why (EINVAL for the mode).
    [[nodiscard]] static std::unique_ptr<TTextFile> Open(std::string_view path, std::string_view mode);
    // Closes the file, writing what is still buffered.
    ~TTextFile();
    TTextFile(const TTextFile&) = delete;
    TTextFile& operator=(const TTextFile&) = delete;

    // --- Reading --------------------------------------------------------------
    // The next character as 0..255, or -1 at the end of the file (then Eof()
    // is true) or on an error (then Error() is true).
    [[nodiscard]] int GetC();
    // The next line, without its LF. A last line without LF counts as a line.
    // False at the end of the file, when nothing was left to read.
    bool ReadLine(std::string& line);
    // Up to `size` characters; fewer only at the end of the file or on error.
    size_t Read(void* buffer, size_t size);

    // --- Writing --------------------------------------------------------------
    // Output is buffered; a failing write may therefore surface only at a
    // later call, at Flush or at Close, all of which report it.
    // Answers the character written as 0..255, or -1 on error.
    int PutC(int c);
    // Answers false on error.
    bool PutS(std::string_view text);
    // Answers `size`, or less when a write failed during the call.
    size_t Write(const void* data, size_t size);
    // C printf into the file (see CFormat for the conversions); answers the
    // number of characters given, or -1 on error, as fprintf does.
    template <typename... Args>
    int PrintF(std::string_view format, const Args&... args)
    {
        const std::string text = CFormat(format, args...);
        return PutS(text) ? static_cast<int>(text.size()) : -1;
    }
    // Hands buffered output to the system; false when that fails.
    bool Flush();

    // Flushes and closes; false when either fails. Later calls fail.
    bool Close();

    // --- State ----------------------------------------------------------------
    // True once a read met the end of the file.
    [[nodiscard]] bool Eof() const { return eof_; }
    // True once a read or write failed, or the file was used against its
    // mode (reading a file opened only for writing, and the reverse).
    [[nodiscard]] bool Error() const { return error_; }
    [[nodiscard]] bool IsOpen() const { return handle_ >= 0; }
    [[nodiscard]] bool TextMode() const { return text_; }

private:
    TTextFile(int handle, bool text, bool canRead, bool canWrite);

    // Makes more characters available to read; false at the end or on error.
    bool Fill();
    // Prepares for writing after reading: read-ahead is dropped.
    bool BeginWrite();
    // Writes out the output buffer; false on error (the buffer is dropped).
    bool FlushBuffer();

    int handle_;
    bool text_;
    bool canRead_;
    bool canWrite_;
    bool eof_ = false;
    bool error_ = false;

    TTextModeDecoder decoder_;
    bool rawEnd_ = false;
    std::string readBuffer_;
    size_t readPos_ = 0;

    std::string writeBuffer_;
};
