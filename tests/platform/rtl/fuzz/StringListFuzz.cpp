// Feeds arbitrary bytes through the string-list text parsers and the
// text-mode read translation, checking the properties they promise: each
// list's own text reads back as the same lines, chunked decoding equals
// whole decoding, and a file read through TTextFile delivers exactly the
// decoded text.
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TextFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <unistd.h>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool SameLines(const TStrings& a, const TStrings& b)
{
    return a.Equals(b) && b.Equals(a);
}

void FuzzLists(std::string_view input, std::uint8_t control)
{
    TStringList list;
    list.SetCaseSensitive((control & 1) != 0);
    list.SetText(input);
    for (int i = 0; i < list.Count(); ++i)
        Check(list[i].find_first_of("\r\n") == std::string::npos);

    // Text reads back as the same lines.
    TStringList again;
    again.SetText(list.Text());
    Check(SameLines(list, again));

    // Name=value lookups find the first line of each name.
    for (int i = 0; i < list.Count() && i < 64; ++i) {
        const AnsiString name = list.Names(i);
        const int found = list.IndexOfName(name);
        if (list[i].find('=') == std::string::npos)
            continue;
        Check(found >= 0 && found <= i);
        Check(list.Values(name) == list.ValueFromIndex(found));
    }

    // Comma text reads back as the same lines.
    TStringList items;
    items.SetCommaText(input);
    TStringList commaAgain;
    commaAgain.SetCommaText(items.CommaText());
    Check(SameLines(items, commaAgain));
    commaAgain.SetCommaText(list.CommaText());
    Check(SameLines(list, commaAgain));

    // So does delimited text, for any delimiter and quote that are neither
    // blanks nor the same character.
    const char delimiter = static_cast<char>(control >> 1 | 0x20);
    const char quote = input.empty() ? '\'' : input[0];
    if (static_cast<unsigned char>(quote) > ' ' && quote != delimiter && static_cast<unsigned char>(delimiter) > ' ') {
        TStringList delimited;
        delimited.SetDelimiter(delimiter);
        delimited.SetQuoteChar(quote);
        delimited.SetDelimitedText(input);
        TStringList delimitedAgain;
        delimitedAgain.SetDelimiter(delimiter);
        delimitedAgain.SetQuoteChar(quote);
        delimitedAgain.SetDelimitedText(delimited.DelimitedText());
        Check(SameLines(delimited, delimitedAgain));
    }

    // Sorted lists stay sorted and find every line they hold.
    TStringList sorted;
    sorted.SetCaseSensitive((control & 1) != 0);
    sorted.SetSorted(true);
    sorted.SetDuplicates((control & 2) != 0 ? dupAccept : dupIgnore);
    sorted.AddStrings(items);
    for (int i = 0; i < sorted.Count(); ++i)
        Check(sorted.IndexOf(sorted[i]) >= 0);
}

// A scratch file shared by all runs of this process, removed at exit.
char scratchPath[] = "/tmp/mg-fuzz-text-XXXXXX";

const char* ScratchFile()
{
    static const bool created = [] {
        const int handle = ::mkstemp(scratchPath);
        Check(handle >= 0);
        ::close(handle);
        std::atexit([] { std::remove(scratchPath); });
        return true;
    }();
    (void)created;
    return scratchPath;
}

void FuzzTextMode(std::string_view input, std::uint8_t control)
{
    const std::string whole = TextModeDecode(input);

    // Decoding in chunks of any size gives the same text.
    const size_t chunk = control % 7 + 1;
    TTextModeDecoder decoder;
    std::string pieces;
    for (size_t at = 0; at < input.size(); at += chunk)
        decoder.Decode(input.substr(at, chunk), false, pieces);
    decoder.Decode({}, true, pieces);
    Check(pieces == whole);

    // Writing in text mode and reading back gives the text up to a Ctrl-Z.
    const std::string encoded = TextModeEncode(input);
    const std::string roundTrip = TextModeDecode(encoded);
    Check(roundTrip == input.substr(0, input.find('\x1A')));

    // A real file read through TTextFile delivers the decoded text.
    const char* path = ScratchFile();
    FILE* raw = std::fopen(path, "wb");
    Check(raw != nullptr);
    Check(std::fwrite(input.data(), 1, input.size(), raw) == input.size());
    std::fclose(raw);
    auto file = TTextFile::Open(path, "r");
    Check(file != nullptr);
    std::string read;
    if ((control & 4) != 0) {
        for (int c = file->GetC(); c != -1; c = file->GetC())
            read += static_cast<char>(c);
    } else {
        std::string line;
        while (file->ReadLine(line)) {
            read += line;
            read += '\n';
        }
        // ReadLine cannot tell whether the last line had its LF.
        if (!whole.empty() && whole.back() != '\n')
            read.pop_back();
    }
    Check(read == whole);
    Check(file->Eof() && !file->Error());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t control = data[0];
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        FuzzLists(input, control);
        FuzzTextMode(input, control);
    } catch (const Exception&) {
        // The library's own errors are an acceptable outcome.
    }
    return 0;
}
