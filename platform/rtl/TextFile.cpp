// C-style file access with the text-mode rules of the Windows C runtime.
#include "platform/rtl/TextFile.h"

#include "platform/rtl/Paths.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// In text mode, reading ends at this byte. Opening a text file for both reading and writing drops
// one of these at the file's end.
constexpr char kCtrlZ = '\x1A';
// Raw bytes asked of the system per read.
constexpr size_t kReadChunk = 16 * 1024;
// Buffered output is written out once it reaches this size.
constexpr size_t kWriteBufferLimit = 16 * 1024;

// Holds the open(2) flags, whether text translation applies (off only with 'b'), and what the
// handle allows.
struct OpenMode {
    int flags = 0;
    bool text = true;
    bool canRead = false;
    bool canWrite = false;
};

// Parses an fopen mode; false for anything outside the supported set.
bool ParseMode(std::string_view mode, OpenMode& parsed)
{
    if (mode.empty())
        return false;
    bool plus = false;
    bool text = false;
    bool binary = false;
    // After the first letter, '+', 't' and 'b' may each appear once, in any order. "rb" and "a+b"
    // are accepted; "rbb", "rtb" and "rx" are rejected.
    for (char c : mode.substr(1)) {
        bool* seen = nullptr;
        switch (c) {
        case '+': seen = &plus; break;
        case 't': seen = &text; break;
        case 'b': seen = &binary; break;
        default: return false;
        }
        if (*seen)
            return false;
        *seen = true;
    }
    if (text && binary)
        return false;
    parsed.text = !binary;
    switch (mode[0]) {
    case 'r':
        // "r+" and "w+" are rejected; only append mode opens for both reading and writing.
        if (plus)
            return false;
        parsed.flags = O_RDONLY;
        parsed.canRead = true;
        break;
    case 'w':
        if (plus)
            return false;
        parsed.flags = O_WRONLY | O_CREAT | O_TRUNC;
        parsed.canWrite = true;
        break;
    case 'a':
        parsed.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        parsed.canRead = plus;
        parsed.canWrite = true;
        break;
    default: return false;
    }
    // The handle is not inherited by programs started through exec.
    parsed.flags |= O_CLOEXEC;
    return true;
}

// Writes all of `data`, retrying after interruptions; false on failure.
bool WriteAll(int handle, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(handle, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes is treated as failure, so a device that accepts nothing cannot
        // keep this loop running forever.
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Appends the text-mode form of `text` to `out`.
void AppendEncoded(std::string_view text, std::string& out)
{
    // Each LF becomes CR LF; every other byte is copied as it is. For example, "a\nb" gives
    // "a\r\nb".
    size_t start = 0;
    while (start < text.size()) {
        const size_t lf = text.find('\n', start);
        if (lf == std::string_view::npos) {
            out.append(text.substr(start));
            return;
        }
        out.append(text.substr(start, lf - start));
        out += "\r\n";
        start = lf + 1;
    }
}

}  // namespace

// --- Translation ---------------------------------------------------------------

void TTextModeDecoder::Decode(std::string_view chunk, bool last, std::string& out)
{
    // Once a Ctrl-Z has been seen, this and every later chunk is ignored.
    if (ended_)
        return;
    size_t i = 0;
    // A CR held over from the previous chunk is settled by this chunk's first byte. An LF turns
    // the pair into one LF; any other byte keeps the CR, and that byte is then handled normally.
    // An empty chunk that is not the last keeps the CR pending.
    if (pendingCR_) {
        if (chunk.empty()) {
            if (last) {
                out += '\r';
                pendingCR_ = false;
            }
            return;
        }
        pendingCR_ = false;
        if (chunk[0] == '\n') {
            out += '\n';
            i = 1;
        } else {
            out += '\r';
        }
    }
    while (i < chunk.size()) {
        // Finds the next CR or Ctrl-Z and copies the plain run before it in one append.
        const size_t stop = chunk.find_first_of("\r\x1A", i);
        if (stop == std::string_view::npos) {
            out.append(chunk.substr(i));
            return;
        }
        out.append(chunk.substr(i, stop - i));
        if (chunk[stop] == kCtrlZ) {
            ended_ = true;
            return;
        }
        // A CR: it depends on the byte after it, which may be in the next chunk.
        if (stop + 1 == chunk.size()) {
            if (last)
                out += '\r';
            else
                pendingCR_ = true;
            return;
        }
        if (chunk[stop + 1] == '\n') {
            out += '\n';
            i = stop + 2;
        } else {
            out += '\r';
            i = stop + 1;
        }
    }
}

// The whole input is passed as the last chunk, so a trailing CR is kept. For example,
// "a\r\nb\x1Ac" gives "a\nb".
std::string TextModeDecode(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    TTextModeDecoder decoder;
    decoder.Decode(bytes, true, text);
    return text;
}

std::string TextModeEncode(std::string_view text)
{
    std::string bytes;
    // Reserves room for about one extra CR per 32 bytes of text.
    bytes.reserve(text.size() + text.size() / 32);
    AppendEncoded(text, bytes);
    return bytes;
}

// --- Opening and closing ---------------------------------------------------------

std::unique_ptr<TTextFile> TTextFile::Open(std::string_view path, std::string_view mode)
{
    OpenMode parsed;
    if (!ParseMode(mode, parsed)) {
        errno = EINVAL;
        return nullptr;
    }
    const std::string native = NativePath(path);
    // The 0666 permissions are further reduced by the process umask.
    const int handle = ::open(native.c_str(), parsed.flags, 0666);
    if (handle < 0)
        return nullptr;
    struct stat info {};
    // On POSIX, opening a directory read-only succeeds, so fstat is what rejects it, with EISDIR.
    // `info` is zeroed, so when fstat itself fails S_ISDIR is false and fstat's errno is kept.
    if (::fstat(handle, &info) != 0 || S_ISDIR(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(handle);
        errno = error;
        return nullptr;
    }
    // For text opened in "a+" mode, one trailing Ctrl-Z is removed so that appended text is not
    // hidden behind the end mark when the file is read back. If pread fails or the last byte is
    // something else, the file is left as it is; only a failed truncate aborts the open.
    if (parsed.text && parsed.canRead && parsed.canWrite && S_ISREG(info.st_mode) && info.st_size > 0) {
        char lastByte = 0;
        if (::pread(handle, &lastByte, 1, info.st_size - 1) == 1 && lastByte == kCtrlZ &&
            ::ftruncate(handle, info.st_size - 1) != 0) {
            const int error = errno;
            ::close(handle);
            errno = error;
            return nullptr;
        }
    }
    return std::unique_ptr<TTextFile>(new TTextFile(handle, parsed.text, parsed.canRead, parsed.canWrite));
}

TTextFile::TTextFile(int handle, bool text, bool canRead, bool canWrite)
    : handle_(handle), text_(text), canRead_(canRead), canWrite_(canWrite)
{}

TTextFile::~TTextFile()
{
    Close();
}

// Pending output is written before the handle is closed. The result is false when either step
// fails; a second call does nothing and returns false. The destructor discards this result.
bool TTextFile::Close()
{
    if (handle_ < 0)
        return false;
    bool ok = FlushBuffer();
    if (::close(handle_) != 0)
        ok = false;
    handle_ = -1;
    readBuffer_.clear();
    readPos_ = 0;
    return ok;
}

// --- Reading ---------------------------------------------------------------------

bool TTextFile::Fill()
{
    if (handle_ < 0 || !canRead_) {
        error_ = true;
        return false;
    }
    // Switching from writing to reading: what was written goes out first.
    if (!writeBuffer_.empty() && !FlushBuffer())
        return false;
    // The fully consumed buffer is dropped before refilling, so it does not grow with the size of
    // the file.
    if (readPos_ == readBuffer_.size()) {
        readBuffer_.clear();
        readPos_ = 0;
    }
    char raw[kReadChunk];
    // The loop keeps reading because a raw chunk can decode to nothing, for example a chunk that
    // is only a CR held pending. It stops once there is output, at the raw end, or at a Ctrl-Z.
    while (readPos_ == readBuffer_.size()) {
        if (rawEnd_ || decoder_.Ended())
            return false;
        const ssize_t n = ::read(handle_, raw, sizeof raw);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error_ = true;
            return false;
        }
        const std::string_view chunk(raw, static_cast<size_t>(n));
        // A read returning 0 marks the raw end. That empty final chunk is still decoded so that a
        // pending CR is emitted.
        rawEnd_ = n == 0;
        if (text_)
            decoder_.Decode(chunk, rawEnd_, readBuffer_);
        else
            readBuffer_.append(chunk);
    }
    return true;
}

int TTextFile::GetC()
{
    if (readPos_ == readBuffer_.size() && !Fill()) {
        // End of file is recorded only when the stop was not an error. Once set, it stays set.
        eof_ = eof_ || !error_;
        return -1;
    }
    return static_cast<unsigned char>(readBuffer_[readPos_++]);
}

// The LF is removed; in text mode CR LF has already become LF, but binary mode keeps any CR. A
// final line without an LF still answers true, and false comes only when nothing was read: "a\nb"
// gives "a", then "b", then false.
bool TTextFile::ReadLine(std::string& line)
{
    line.clear();
    for (;;) {
        if (readPos_ == readBuffer_.size() && !Fill()) {
            eof_ = eof_ || !error_;
            return !line.empty();
        }
        const size_t lf = readBuffer_.find('\n', readPos_);
        if (lf != std::string::npos) {
            line.append(readBuffer_, readPos_, lf - readPos_);
            readPos_ = lf + 1;
            return true;
        }
        line.append(readBuffer_, readPos_, std::string::npos);
        readPos_ = readBuffer_.size();
    }
}

// Returns fewer than `size` bytes only at the end of the file or on an error.
size_t TTextFile::Read(void* buffer, size_t size)
{
    auto* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < size) {
        if (readPos_ == readBuffer_.size() && !Fill()) {
            eof_ = eof_ || !error_;
            break;
        }
        const size_t n = std::min(size - done, readBuffer_.size() - readPos_);
        std::memcpy(out + done, readBuffer_.data() + readPos_, n);
        readPos_ += n;
        done += n;
    }
    return done;
}

// --- Writing ---------------------------------------------------------------------

bool TTextFile::BeginWrite()
{
    if (handle_ < 0 || !canWrite_) {
        error_ = true;
        return false;
    }
    // Output goes to the end of the file (only "a" modes read and write), so
    // whatever was read ahead is stale once something is written.
    if (canRead_) {
        readBuffer_.clear();
        readPos_ = 0;
        decoder_ = TTextModeDecoder();
        rawEnd_ = false;
    }
    return true;
}

bool TTextFile::FlushBuffer()
{
    if (writeBuffer_.empty())
        return true;
    const bool ok = WriteAll(handle_, writeBuffer_);
    writeBuffer_.clear();
    if (!ok)
        error_ = true;
    return ok;
}

int TTextFile::PutC(int c)
{
    if (!BeginWrite())
        return -1;
    // `c` is cut to a byte, and in text mode an LF is written as CR LF. Like fputc, the byte is
    // returned as 0..255.
    const char ch = static_cast<char>(static_cast<unsigned char>(c));
    if (text_ && ch == '\n')
        writeBuffer_ += '\r';
    writeBuffer_ += ch;
    // The buffer is written out once it reaches 16 KiB.
    if (writeBuffer_.size() >= kWriteBufferLimit && !FlushBuffer())
        return -1;
    return static_cast<unsigned char>(ch);
}

bool TTextFile::PutS(std::string_view text)
{
    // True only when every byte was accepted.
    return Write(text.data(), text.size()) == text.size();
}

size_t TTextFile::Write(const void* data, size_t size)
{
    if (!BeginWrite())
        return 0;
    const std::string_view all(static_cast<const char*>(data), size);
    size_t done = 0;
    while (done < size) {
        // Input is taken in slices of at most kWriteBufferLimit bytes, and the buffer is flushed
        // between them, so it stays bounded even for a large write. The count returned is in input
        // bytes, before CR LF expansion. On a failed flush, only the earlier slices are counted.
        const std::string_view piece = all.substr(done, kWriteBufferLimit);
        if (text_)
            AppendEncoded(piece, writeBuffer_);
        else
            writeBuffer_.append(piece);
        if (writeBuffer_.size() >= kWriteBufferLimit && !FlushBuffer())
            return done;
        done += piece.size();
    }
    return done;
}

// Writes out buffered output without closing the file. Returns false when the file is closed.
bool TTextFile::Flush()
{
    if (handle_ < 0)
        return false;
    return FlushBuffer();
}
