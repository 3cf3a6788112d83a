// Reply records: parsing one, and cutting a body into them.
#include "app/CommandRecord.h"

#include "app/ParameterList.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Dialogs.h"

#include <cstdio>

namespace {

constexpr std::string_view kCommandTag = "command:";
constexpr std::string_view kValueTag = "value:";

}  // namespace

int ParseCommandRecord(std::string_view record, AnsiString& command, AnsiString& value)
{
    if (!record.starts_with(kCommandTag)) {
        ShowMessage(AnsiString("ERROR: Command expected but not received [") + AnsiString(record) + "]");
        return -1;
    }
    std::size_t pos = kCommandTag.size();
    const std::int32_t nameLength = ParseLong(record.substr(pos));
    if (nameLength < 0 || nameLength > kMaxCommandName)
        return -1;
    pos = std::min(pos + IntToStr(nameLength).size() + 1, record.size());
    const std::string_view name = record.substr(pos, static_cast<std::size_t>(nameLength));
    command.assign(name);
    pos += name.size();

    if (record.substr(pos, kValueTag.size()) != kValueTag) {
        std::printf("ERROR: Expecting 'value:' to start at pos [ %d ] but received something else [%s]\n\n",
                    static_cast<int>(pos), AnsiString(record).c_str());
        return -1;
    }
    pos += kValueTag.size();
    const std::int32_t valueLength = ParseLong(record.substr(pos));
    pos = std::min(pos + IntToStr(valueLength).size() + 1, record.size());
    if (valueLength < 1)
        value.clear();
    else
        value.assign(record.substr(pos, static_cast<std::size_t>(valueLength)));
    return 0;
}

void SplitCommandRecords(std::string_view body, const std::function<void(std::string_view record)>& onRecord)
{
    // The terminator can only complete at the newest byte, so looking at the
    // accumulator's tail after each byte finds the same cuts as searching
    // all of it, in linear time.
    std::size_t start = 0;
    for (std::size_t end = 1; end <= body.size(); ++end) {
        const std::string_view accumulated = body.substr(start, end - start);
        if (accumulated.ends_with(kRecordTerminator)) {
            onRecord(accumulated);
            start = end;
        }
    }
}
