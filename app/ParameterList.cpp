// The name/value list of command-server requests and replies: building and
// reading.
#include "app/ParameterList.h"

#include "platform/rtl/Format.h"

namespace {

// Digits that "%d" writes for a value: how far a reader moves past a number.
std::size_t DecimalWidth(std::int32_t number)
{
    return IntToStr(number).size();
}

// A forward-only reader over one list. Every take is clamped to the text, so
// a hostile length can only make the list malformed, never make it read past
// the end.
class TListReader {
public:
    explicit TListReader(std::string_view text) : text_(text) {}

    // A count or a length; the position moves past the digits "%d" writes.
    std::int32_t Number()
    {
        const std::int32_t number = ParseLong(Rest());
        Skip(DecimalWidth(number));
        return number;
    }
    // True when the next byte is `c`; the position moves past it.
    bool Expect(char c)
    {
        if (pos_ >= text_.size() || text_[pos_] != c)
            return false;
        ++pos_;
        return true;
    }
    void Skip(std::size_t count) { pos_ += std::min(count, text_.size() - pos_); }
    std::string_view Take(std::size_t count)
    {
        const std::string_view taken = Rest().substr(0, count);
        pos_ += taken.size();
        return taken;
    }

private:
    std::string_view Rest() const { return text_.substr(pos_); }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// One pair: its name and value, or false when the text is malformed there.
bool ReadPair(TListReader& reader, std::string_view& name, std::string_view& value)
{
    const std::int32_t nameLength = reader.Number();
    if (nameLength < 0 || nameLength > kMaxParameterName || !reader.Expect(':'))
        return false;
    name = reader.Take(static_cast<std::size_t>(nameLength));
    if (!reader.Expect(':'))
        return false;
    const std::int32_t valueLength = reader.Number();
    if (valueLength < 0 || !reader.Expect(':'))
        return false;
    value = reader.Take(static_cast<std::size_t>(valueLength));
    return true;
}

}  // namespace

std::int32_t ParseLong(std::string_view text)
{
    return CAtol(text);
}

int AddParameter(AnsiString& buffer, std::string_view name, std::string_view value)
{
    std::int32_t count = 0;
    std::string_view pairs;
    if (!buffer.empty()) {
        count = ParseLong(buffer);
        const std::size_t skip = std::min(DecimalWidth(count) + 1, buffer.size());
        pairs = std::string_view(buffer).substr(skip);
    }
    // A count at the top of the range cannot grow; it stays as it is rather
    // than wrapping to a negative number that no reader accepts.
    if (count < INT32_MAX)
        ++count;

    AnsiString result = IntToStr(count);
    result.reserve(result.size() + pairs.size() + name.size() + value.size() + 24);
    result += ':';
    if (!pairs.empty()) {
        result += pairs;
        result += ':';
    }
    result += IntToStr(static_cast<std::int64_t>(name.size()));
    result += ':';
    result += name;
    result += ':';
    result += IntToStr(static_cast<std::int64_t>(value.size()));
    result += ':';
    result += value;
    buffer = std::move(result);
    return 0;
}

int GetParameter(std::string_view list, std::string_view name, AnsiString& value)
{
    if (list.empty())
        return -1;
    value.clear();
    TListReader reader(list);
    const std::int32_t count = reader.Number();
    reader.Skip(1);  // the ":" after the count, not tested
    for (std::int32_t pair = 1; pair <= count; ++pair) {
        std::string_view pairName;
        std::string_view pairValue;
        if (!ReadPair(reader, pairName, pairValue))
            return -1;
        if (pairName == name) {
            value.assign(pairValue);
            return 0;
        }
        if (!reader.Expect(':'))
            return -1;
    }
    return -1;
}

int GetParameterAt(std::string_view list, int index, AnsiString& name, AnsiString& value)
{
    if (list.empty())
        return 0;
    name.clear();
    value.clear();
    TListReader reader(list);
    const std::int32_t count = reader.Number();
    reader.Skip(1);
    if (index < 1 || index > count)
        return -1;
    for (std::int32_t pair = 1; pair <= count; ++pair) {
        std::string_view pairName;
        std::string_view pairValue;
        if (!ReadPair(reader, pairName, pairValue))
            return -1;
        if (pair == index) {
            name.assign(pairName);
            value.assign(pairValue);
            return 0;
        }
        if (!reader.Expect(':'))
            return -1;
    }
    return -1;
}
