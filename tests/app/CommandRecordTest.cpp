// Reply records: parsing, cutting bodies, and the reports of malformed records.
#include "app/CommandRecord.h"

#include "tests/app/MessageRecorder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records every message box for the life of a test.
class MessageRecorder {
public:
    // Texts of the message boxes shown while the recorder lives, in the order they appeared.
    std::vector<AnsiString> messages;

private:
    // Declared after messages, so it is constructed after the vector it writes into and destroyed
    // before it.
    TMessageRecorder recording_{&messages};
};

// Copies each record the callback receives into an owned string, so the results can be compared
// after the call returns.
std::vector<std::string> Split(std::string_view body)
{
    std::vector<std::string> records;
    SplitCommandRecords(body, [&](std::string_view record) { records.emplace_back(record); });
    return records;
}

// Each part is a tag, a length and that many characters: command:4: takes PING, value:14: takes
// the 14 characters 1:6:result:1:0, which hold a nested record of their own, and EOT:0: closes the
// record.
TEST(ParseCommandRecord, SplitsNameAndValue)
{
    AnsiString command;
    AnsiString value;
    ASSERT_EQ(ParseCommandRecord("command:4:PINGvalue:14:1:6:result:1:0EOT:0:", command, value), 0);
    EXPECT_EQ(command, "PING");
    EXPECT_EQ(value, "1:6:result:1:0");
}

// The value starts as "old" to show that every case overwrites it: a zero or negative length gives
// an empty value, and a length of 500 with only abc left gives abc.
TEST(ParseCommandRecord, EmptyAndShortValues)
{
    struct Case {
        const char* name;
        const char* record;
        const char* value;
    };
    const Case cases[] = {
        {"zero length", "command:4:PINGvalue:0:EOT:0:", ""},
        {"negative length", "command:4:PINGvalue:-5:abcEOT:0:", ""},
        {"length beyond the text", "command:4:PINGvalue:500:abc", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnsiString command;
        AnsiString value = "old";
        ASSERT_EQ(ParseCommandRecord(c.record, command, value), 0);
        EXPECT_EQ(command, "PING");
        EXPECT_EQ(value, c.value);
    }
}

// A leading newline means the record does not open with the command tag, so the result is -1, one
// message box quoting the whole record, and both outputs untouched.
TEST(ParseCommandRecord, MissingCommandTagIsReportedAndLeavesOutputs)
{
    MessageRecorder recorder;
    AnsiString command = "c";
    AnsiString value = "v";
    EXPECT_EQ(ParseCommandRecord("\ncommand:4:PINGvalue:0:EOT:0:", command, value), -1);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0], "ERROR: Command expected but not received [\ncommand:4:PINGvalue:0:EOT:0:]");
    EXPECT_EQ(command, "c");
    EXPECT_EQ(value, "v");
}

// With valu: in place of value:, the command is already stored when parsing stops; the value keeps
// its old text and no message box appears.
TEST(ParseCommandRecord, MissingValueTagKeepsTheValue)
{
    MessageRecorder recorder;
    AnsiString command;
    AnsiString value = "v";
    EXPECT_EQ(ParseCommandRecord("command:4:PINGvalu:0:EOT:0:", command, value), -1);
    EXPECT_EQ(command, "PING");
    EXPECT_EQ(value, "v");
    EXPECT_TRUE(recorder.messages.empty());
}

// A negative length, 256, an eleven-digit count and 5000 with far fewer characters present are all
// rejected; 255 is the largest length accepted.
TEST(ParseCommandRecord, HostileNameLengthsAreMalformed)
{
    const std::string longName(256, 'N');
    const std::string records[] = {
        "command:-4:PINGvalue:0:EOT:0:",
        "command:256:" + longName + "value:0:EOT:0:",
        "command:99999999999:PINGvalue:0:EOT:0:",
        "command:5000:PINGvalue:0:EOT:0:",
    };
    for (const std::string& record : records) {
        SCOPED_TRACE(record.substr(0, 24));
        AnsiString command;
        AnsiString value;
        EXPECT_EQ(ParseCommandRecord(record, command, value), -1);
    }
    AnsiString command;
    AnsiString value;
    const std::string name(255, 'N');
    EXPECT_EQ(ParseCommandRecord("command:255:" + name + "value:0:EOT:0:", command, value), 0);
    EXPECT_EQ(command, name);
}

// Each record keeps its EOT:0: terminator, and text after the last terminator is not passed on.
TEST(SplitCommandRecords, CutsAtEachTerminatorAndDropsTheTail)
{
    const auto records =
        Split("command:4:PINGvalue:14:1:6:result:1:0EOT:0:command:5:ERRORvalue:19:1:7:message:5:helloEOT:0:tail");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], "command:4:PINGvalue:14:1:6:result:1:0EOT:0:");
    EXPECT_EQ(records[1], "command:5:ERRORvalue:19:1:7:message:5:helloEOT:0:");
    EXPECT_TRUE(Split("").empty());
    EXPECT_TRUE(Split("no terminator").empty());
}

// The declared value length of 20 is not followed: the cut falls at the first EOT:0:, so yyyyy and
// the next terminator come out as a second record.
TEST(SplitCommandRecords, ATerminatorInsideAValueEndsTheRecordThere)
{
    const auto records = Split("command:4:TESTvalue:20:1:1:a:12:xEOT:0:yyyyyEOT:0:");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], "command:4:TESTvalue:20:1:1:a:12:xEOT:0:");
    EXPECT_EQ(records[1], "yyyyyEOT:0:");
}

}  // namespace
