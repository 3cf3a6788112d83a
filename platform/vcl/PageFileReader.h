// TPageFileReader: how the web-browser control reads the file of a page.
// A page is read whole, except the file of the page the control shows read
// again (a refresh): when the file begins with the bytes shown (the program
// appends to the chat rooms' pages), only what follows them is read, for
// the view to lay out only what the page gained. The bytes shown are
// compared with the file a block at a time, with no copy of the page; of a
// long page read again from the same file (its identity: inode and when it
// was made) only the head, the tail and pieces between are compared, so
// that a line costs the same on any page (see PageFileReader.cpp).
// A navigation may ask for only the start of a long file (what its first
// screen needs); the reader keeps how much it left, and the control reads
// the rest later as what the page gained.
//
// The reader keeps which file the shown page came from; the control tells
// it when a page read is shown (a page read while the control does not show
// waits to be laid out).
#pragma once

#include "platform/rtl/Strings.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

class TPageFileReader {
public:
    // A file as the system knows it: its inode and when it was made (in
    // nanoseconds), zeros when the system does not tell. An inode is used
    // again for a file made after another was deleted; the time it was made
    // is not.
    using TFileId = std::pair<unsigned long long, unsigned long long>;

    // What a read gave.
    struct TRead {
        std::string bytes;     // the whole page, or what followed the page shown
        bool grown = false;    // the page shown with `bytes` after it
        TFileId file{};        // the file read (zeros for none)
        std::size_t rest = 0;  // of a file read from its start only, the bytes after `bytes`
    };

    // Reads the page at `path`. When `again` (the page shown is read anew),
    // `path` is the file it was read from and that file begins with `shown`
    // (the page's bytes), only what follows them; else the whole file.
    // False with the system's reason in `error` when it cannot be read.
    // Of a file longer than `first` bytes (or of what follows the page shown)
    // only the start is read, to the last tag's end in its first `first`
    // bytes (as much as a page's first screen needs): the rest is read
    // later as what the page gained.
    bool Read(const AnsiString& path, bool again, std::string_view shown, TRead& read, AnsiString& error,
              std::size_t first = SIZE_MAX);

    // The page of `read`, from `path` (empty for a page from no file), is
    // the one shown now. Its bytes (which the view has copied, or the ones
    // it gave back for them) are kept to read the next page into, as long
    // as they are: a room switched to that is no longer than one before
    // costs neither new memory (on a page of a megabyte, its faults cost
    // more than reading it) nor clearing it.
    void Shown(const AnsiString& path, TRead&& read);

    // The file the page shown was read from, and how many of its bytes it
    // had not read then (of a page read from its start only).
    [[nodiscard]] const AnsiString& ShownPath() const { return path_; }
    [[nodiscard]] std::size_t Unread() const { return unread_; }

    // The whole file at `path` into `bytes` (and its identity into `id`,
    // when given); false with the system's reason in `error`. With `rest`,
    // only the start of a file longer than `first` (see Read), the number
    // of bytes after it into `rest`.
    static bool ReadWhole(const AnsiString& path, std::string& bytes, AnsiString& error, TFileId* id = nullptr,
                          std::size_t first = SIZE_MAX, std::size_t* rest = nullptr);

private:
    // When the file at `path` begins with `shown`, read from the file
    // `file_` (see WholeComparison), the bytes after them in `more` (their
    // start only, as Read reads, what is left counted in `rest`) and the
    // file in `file`; false when it does not or cannot be read.
    bool ReadAfter(const AnsiString& path, std::string_view shown, std::string& more, TFileId& file, std::size_t first,
                   std::size_t& rest) const;

    AnsiString path_;         // what the shown page was read from
    TFileId file_{};          // and the file it was, as the system knows it
    std::string spare_;       // memory for the next page read whole
    std::size_t unread_ = 0;  // what the file had past the shown page's bytes when read
};
