/*
 * Exercises TStringList and the generic TStrings algorithms through gtest cases grouped by
 * feature: line and object storage, index errors, name=value lookup, text and comma splitting,
 * sorting and duplicates, change events, copying and ownership, and streams and files. Most cases
 * build a fresh list, fill it with SetLines, act on it and compare LinesOf against an expected
 * vector, so a failure prints the whole list. Table-driven tests wrap each row in SCOPED_TRACE so
 * the failing row is named. ExpectListError checks both that an EListError is thrown and its exact
 * message, and PlainStrings gives a minimal TStrings so the inherited algorithms run apart from
 * TStringList's own storage.
 */
#include "platform/rtl/StringList.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "tests/platform/rtl/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Copies any TStrings into a std::vector through Count and operator[], so EXPECT_EQ can compare
// whole lists and print both sides on failure.
Lines LinesOf(const TStrings& list)
{
    Lines lines;
    for (int i = 0; i < list.Count(); ++i)
        lines.push_back(list[i]);
    return lines;
}

// Clears, then adds each line in order; on a sorted list each Add places the line by the sort and
// duplicates rules, so the resulting order need not match the input.
void SetLines(TStrings& list, const Lines& lines)
{
    list.Clear();
    for (const std::string& line : lines)
        list.Add(line);
}

// Counts its own constructions and destructions, to see who frees what.
struct Tracked : TObject {
    // Shared by all instances and kept across tests in the process, so a test that counts must
    // reset it to zero first.
    static inline int alive = 0;
    Tracked() { ++alive; }
    ~Tracked() override { --alive; }
};

// The smallest concrete TStrings: lines only, no objects. It exercises the
// generic algorithms that lists outside this unit (control items, memo lines)
// inherit.
class PlainStrings : public TStrings {
public:
    // Only these five members are overridden and no objects are kept; everything else comes from
    // TStrings. Strings uses vector::at, so a bad index throws std::out_of_range rather than
    // EListError.
    int Count() const override { return static_cast<int>(lines_.size()); }
    AnsiString Strings(int index) const override { return lines_.at(static_cast<size_t>(index)); }
    void Insert(int index, const AnsiString& s) override { lines_.insert(lines_.begin() + index, s); }
    void Delete(int index) override { lines_.erase(lines_.begin() + index); }
    void Clear() override { lines_.clear(); }

private:
    std::vector<AnsiString> lines_;
};

// Runs the action and requires an EListError with exactly the given message; returning normally
// records a failure, and any other exception type propagates out of the test.
template <class F>
void ExpectListError(F&& action, const std::string& message)
{
    try {
        action();
        // ADD_FAILURE is non-fatal, so the remaining expectations of the calling test still run.
        ADD_FAILURE() << "no exception, expected: " << message;
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), message);
    }
}

}  // namespace

// --- Lines and objects -----------------------------------------------------------

TEST(TStringList, AddInsertDeleteAndObjects)
{
    TStringList list;
    // Add and AddObject return the new line's index.
    EXPECT_EQ(list.Add("b"), 0);
    EXPECT_EQ(list.AddObject("d", ObjectFromInt(4)), 1);
    list.Insert(0, "a");
    // Inserting at 2 slides "d" and its object to index 3, which is why Objects(3) reads back 4.
    list.InsertObject(2, "c", ObjectFromInt(3));
    EXPECT_EQ(LinesOf(list), (Lines{"a", "b", "c", "d"}));
    EXPECT_EQ(IntFromObject(list.Objects(3)), 4);
    // Lines added without an object hold nullptr.
    EXPECT_EQ(list.Objects(0), nullptr);
    list.PutObject(0, ObjectFromInt(1));
    list.Put(1, "B");
    EXPECT_EQ(list.Strings(1), "B");
    // IndexOfObject compares the stored pointers, so ObjectFromInt(3) must yield the same pointer
    // each time for the same integer.
    EXPECT_EQ(list.IndexOfObject(ObjectFromInt(3)), 2);
    EXPECT_EQ(list.IndexOfObject(ObjectFromInt(9)), -1);
    // Deleting index 2 removes "c" and its object together; "d" moves to 2 and keeps object 4.
    list.Delete(2);
    EXPECT_EQ(LinesOf(list), (Lines{"a", "B", "d"}));
    EXPECT_EQ(IntFromObject(list.Objects(2)), 4);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(TStringList, IndexErrorsNameTheOffendingIndex)
{
    TStringList list;
    SetLines(list, {"a", "b"});
    // Count is 2, so 2 is the first out-of-range index; the message embeds the index exactly as
    // passed, negatives included.
    ExpectListError([&] { (void)list.Strings(2); }, "List index out of bounds (2)");
    ExpectListError([&] { (void)list[-1]; }, "List index out of bounds (-1)");
    ExpectListError([&] { (void)list.Objects(5); }, "List index out of bounds (5)");
    ExpectListError([&] { list.Put(2, "x"); }, "List index out of bounds (2)");
    ExpectListError([&] { list.PutObject(-3, nullptr); }, "List index out of bounds (-3)");
    // Insert accepts 0 through Count, so 3 is refused while 2 is valid, as the append after the
    // checks shows.
    ExpectListError([&] { list.Insert(3, "x"); }, "List index out of bounds (3)");
    ExpectListError([&] { list.Delete(2); }, "List index out of bounds (2)");
    // Exchange and Move check both indexes and the error names the one out of range.
    ExpectListError([&] { list.Exchange(0, 2); }, "List index out of bounds (2)");
    ExpectListError([&] { list.Move(0, 2); }, "List index out of bounds (2)");
    ExpectListError([&] { (void)list.Names(2); }, "List index out of bounds (2)");
    list.Insert(2, "c");  // inserting at Count appends
    EXPECT_EQ(LinesOf(list), (Lines{"a", "b", "c"}));
}

TEST(TStringList, IndexOfIgnoresAsciiCaseUnlessCaseSensitive)
{
    TStringList list;
    SetLines(list, {"Alpha", "beta", "BETA", "\xC9t\xE9"});
    // Without case sensitivity the first match wins, so "BETA" finds "beta" at 1 rather than the
    // exact "BETA" at 2.
    EXPECT_EQ(list.IndexOf("BETA"), 1);
    EXPECT_EQ(list.IndexOf("alpha"), 0);
    EXPECT_EQ(list.IndexOf("alph"), -1);
    // Only ASCII letters are folded: the middle t/T matches across case while the accented bytes
    // must match byte for byte.
    EXPECT_EQ(list.IndexOf("\xC9T\xE9"), 3);
    EXPECT_EQ(list.IndexOf("\xE9t\xE9"), -1);  // accented letters keep their case
    list.SetCaseSensitive(true);
    // Case-sensitive lookup finds only the exact line, now at 2, and "alpha" no longer matches
    // "Alpha".
    EXPECT_EQ(list.IndexOf("BETA"), 2);
    EXPECT_EQ(list.IndexOf("alpha"), -1);
}

TEST(TStringList, ExchangeAndMoveCarryObjects)
{
    TStringList list;
    for (int i = 0; i < 4; ++i)
        list.AddObject(std::string(1, static_cast<char>('a' + i)), ObjectFromInt(i));
    list.Exchange(0, 3);
    EXPECT_EQ(LinesOf(list), (Lines{"d", "b", "c", "a"}));
    EXPECT_EQ(IntFromObject(list.Objects(0)), 3);
    // Move(0, 2) takes "d" out of 0 and reinserts it at 2 after the others shift down: d,b,c,a
    // becomes b,c,d,a.
    list.Move(0, 2);
    EXPECT_EQ(LinesOf(list), (Lines{"b", "c", "d", "a"}));
    // Moving "a" from 3 to the front restores a,b,c,d, and the loop below confirms every object
    // followed its line through both moves.
    list.Move(3, 0);
    EXPECT_EQ(LinesOf(list), (Lines{"a", "b", "c", "d"}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(IntFromObject(list.Objects(i)), i);
}

// --- Name=value lines ------------------------------------------------------------

TEST(TStringList, ValuesTakeEverythingAfterTheFirstSeparatorOfTheFirstMatch)
{
    TStringList list;
    // Each line serves one rule in the table: several separators, duplicate names differing in
    // case, no separator, an empty name, an empty value and blanks around name and value.
    SetLines(list, {"a=b=c", "Key=first", "KEY=second", "plain", "=nameless", "empty=", " spaced = x "});
    struct Case {
        const char* name;
        std::string lookup;
        std::string value;
    };
    const Case cases[] = {
        {"value holds separators", "a", "b=c"},
        {"first match wins, any case", "key", "first"},
        {"upper-case lookup", "KEY", "first"},
        {"missing name", "absent", ""},
        {"line without separator is no name", "plain", ""},
        {"empty name", "", "nameless"},
        {"empty value", "empty", ""},
        {"blanks belong to name and value", " spaced ", " x "},
        {"trimmed lookup does not match", "spaced", ""},
        {"prefix of a name does not match", "ke", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Values gives an empty string both for a missing name and for a present name with an
        // empty value, so the two cannot be told apart through Values.
        EXPECT_EQ(list.Values(c.lookup), c.value);
    }
    EXPECT_EQ(list.IndexOfName("KEY"), 1);
    EXPECT_EQ(list.IndexOfName("plain"), -1);
    EXPECT_EQ(list.Names(0), "a");
    EXPECT_EQ(list.ValueFromIndex(0), "b=c");
    // A line with no separator has an empty name and an empty value, unlike "=nameless", whose
    // name is empty but whose value is not.
    EXPECT_EQ(list.Names(3), "");
    EXPECT_EQ(list.ValueFromIndex(3), "");
    EXPECT_EQ(list.Names(4), "");
    EXPECT_EQ(list.ValueFromIndex(4), "nameless");

    list.SetCaseSensitive(true);
    // Case-sensitive lookup skips "Key=first" and finds the upper-case "KEY=second".
    EXPECT_EQ(list.Values("KEY"), "second");
    EXPECT_EQ(list.Values("key"), "");
}

TEST(TStringList, SetValueReplacesAddsOrDeletes)
{
    TStringList list;
    SetLines(list, {"one=1", "Two=2", "three=3"});
    // Matching ignores case, but the rewritten line takes the lookup's spelling: "Two=2" becomes
    // "TWO=zwei".
    list.SetValue("TWO", "zwei");
    EXPECT_EQ(LinesOf(list), (Lines{"one=1", "TWO=zwei", "three=3"}));
    // An unknown name is appended at the end.
    list.SetValue("four", "4");
    EXPECT_EQ(LinesOf(list), (Lines{"one=1", "TWO=zwei", "three=3", "four=4"}));
    // An empty value deletes the matching line rather than leaving "one="; for an absent name it
    // does nothing, so Count stays 3.
    list.SetValue("one", "");
    EXPECT_EQ(LinesOf(list), (Lines{"TWO=zwei", "three=3", "four=4"}));
    list.SetValue("absent", "");
    EXPECT_EQ(list.Count(), 3);
    // SetValueFromIndex keeps the name at that index and replaces only the text after the
    // separator.
    list.SetValueFromIndex(1, "drei");
    EXPECT_EQ(list.Strings(1), "three=drei");
    // The separator governs both writing and reading, so "k:v" is written and found again once ':'
    // is set.
    list.SetNameValueSeparator(':');
    list.SetValue("k", "v");
    EXPECT_EQ(list.Strings(3), "k:v");
    EXPECT_EQ(list.Values("k"), "v");
}

TEST(TStringList, SetValueInASortedListMovesTheLineAndKeepsItsObject)
{
    TStringList list;
    list.SetSorted(true);
    list.AddObject("b=2", ObjectFromInt(2));
    list.AddObject("c=3", ObjectFromInt(3));
    // Each rewritten line is placed again by its new text; the names keep b before c, and the
    // objects at 1 and 2 show they followed their lines, while the new "a=1" lands at the front.
    list.SetValue("c", "0");
    list.SetValue("b", "9");
    list.SetValue("a", "1");
    EXPECT_EQ(LinesOf(list), (Lines{"a=1", "b=9", "c=0"}));
    EXPECT_EQ(IntFromObject(list.Objects(1)), 2);
    EXPECT_EQ(IntFromObject(list.Objects(2)), 3);
}

// --- Text ------------------------------------------------------------------------

TEST(TStringList, SetTextSplitsAtEveryKindOfLineEnd)
{
    struct Case {
        const char* name;
        std::string text;
        Lines lines;
    };
    // CR, LF and CR LF each end a line, LF CR counts as two ends, a final line end adds no empty
    // line, and a NUL byte is ordinary text.
    const Case cases[] = {
        {"empty", "", {}},
        {"one line, no end", "abc", {"abc"}},
        {"CR LF", "a\r\nb", {"a", "b"}},
        {"mixed ends", "a\nb\rc\r\nd", {"a", "b", "c", "d"}},
        {"trailing end adds nothing", "a\r\n", {"a"}},
        {"trailing blank line", "a\r\n\r\n", {"a", ""}},
        {"only a line end", "\r\n", {""}},
        {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
        {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
        {"lone trailing CR", "a\r", {"a"}},
        {"blank lines kept", "\n\nx\n", {"", "", "x"}},
        {"NUL stays in a line", std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStringList list;
        // The seeded "old" line shows SetText replaces the content instead of appending; empty
        // text leaves no lines at all.
        list.Add("old");
        list.SetText(c.text);
        EXPECT_EQ(LinesOf(list), c.lines);
    }
}

TEST(TStringList, TextEndsEveryLineWithCrLf)
{
    TStringList list;
    EXPECT_EQ(list.Text(), "");
    list.Add("");
    // A single empty line still gets its CR LF, which is how Text tells one empty line from no
    // lines.
    EXPECT_EQ(list.Text(), "\r\n");
    SetLines(list, {"SELECT *", "FROM t", ""});
    EXPECT_EQ(list.Text(), "SELECT *\r\nFROM t\r\n\r\n");
    // Text ends the last line too and SetText ignores a final line end, so the round trip keeps
    // the trailing empty line without adding another.
    list.SetText(list.Text());
    EXPECT_EQ(LinesOf(list), (Lines{"SELECT *", "FROM t", ""}));
}

// --- Comma and delimited text ----------------------------------------------------

TEST(TStringList, CommaTextQuotesWhatWouldNotReadBack)
{
    struct Case {
        const char* name;
        Lines lines;
        std::string text;
    };
    // A lone empty item is quoted so it differs from no lines; items holding a blank, control
    // character, comma or quote are quoted with quotes doubled; bytes above 0x7F and other
    // delimiters are written plain, and an empty item among others is just nothing between commas.
    const Case cases[] = {
        {"no lines", {}, ""},
        {"one empty line", {""}, "\"\""},
        {"two empty lines", {"", ""}, ","},
        {"plain", {"a", "b", "c"}, "a,b,c"},
        {"blank inside", {"a b", "c"}, "\"a b\",c"},
        {"leading blank", {" a"}, "\" a\""},
        {"control character", {"a\tb"}, "\"a\tb\""},
        {"comma inside", {"1,5"}, "\"1,5\""},
        {"quotes doubled", {"say \"hi\""}, "\"say \"\"hi\"\"\""},
        {"empty among others", {"a", "", "b"}, "a,,b"},
        {"high characters are plain", {"caf\xE9"}, "caf\xE9"},
        {"other delimiters are plain", {"a;b"}, "a;b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStringList list;
        SetLines(list, c.lines);
        // Each row is also read back through SetCommaText, so every written form must parse to the
        // original lines.
        EXPECT_EQ(list.CommaText(), c.text);
        TStringList back;
        back.SetCommaText(list.CommaText());
        EXPECT_EQ(LinesOf(back), c.lines);
    }
}

TEST(TStringList, SetCommaTextSplitsAtCommasAndBlanks)
{
    struct Case {
        const char* name;
        std::string text;
        Lines lines;
    };
    // Unquoted, a blank or tab ends an item like a comma and blanks around items are skipped; a
    // trailing comma gives an empty last item only when nothing, not even blanks, follows it.
    const Case cases[] = {
        {"empty", "", {}},
        {"only blanks", "   ", {}},
        {"blanks around items", "  a , b ,c  ", {"a", "b", "c"}},
        {"blank separates", "a b", {"a", "b"}},
        {"empty item", "a,,b", {"a", "", "b"}},
        {"trailing comma", "a,", {"a", ""}},
        {"trailing comma then blanks", "a,  ", {"a"}},
        {"leading comma", ",a", {"", "a"}},
        {"quoted blank", "\"a b\",c", {"a b", "c"}},
        {"doubled quote", "\"x\"\"y\"", {"x\"y"}},
        {"unterminated quote", "\"abc, d", {"abc, d"}},
        {"text after closing quote", "\"ab\"cd,e", {"ab", "cd", "e"}},
        {"quote inside a plain item", "ab\"cd", {"ab\"cd"}},
        {"empty quotes", "\"\"", {""}},
        {"tab separates", "a\tb", {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStringList list;
        // The seeded line shows SetCommaText replaces the list, so empty or blank-only text leaves
        // it empty.
        list.Add("old");
        list.SetCommaText(c.text);
        EXPECT_EQ(LinesOf(list), c.lines);
    }
}

TEST(TStringList, DelimitedTextUsesTheListsDelimiterAndQuote)
{
    TStringList list;
    list.SetDelimiter(';');
    list.SetQuoteChar('\'');
    SetLines(list, {"a,b", "it's", "c d", "e"});
    // With ';' as delimiter "a,b" needs no quotes, while the apostrophe in "it's" is doubled
    // inside the chosen quote character.
    EXPECT_EQ(list.DelimitedText(), "a,b;'it''s';'c d';e");
    // CommaText ignores the list's delimiter and quote settings and always uses comma and double
    // quote, so here "a,b" is quoted and "it's" is not.
    EXPECT_EQ(list.CommaText(), "\"a,b\",it's,\"c d\",e");
    TStringList back;
    // Reading back needs the same delimiter and quote char on the receiving list.
    back.SetDelimiter(';');
    back.SetQuoteChar('\'');
    back.SetDelimitedText(list.DelimitedText());
    EXPECT_EQ(LinesOf(back), LinesOf(list));
}

// --- Sorting ---------------------------------------------------------------------

TEST(TStringList, SortedListKeepsOrderAndRefusesPositionalChanges)
{
    TStringList list;
    list.SetSorted(true);
    for (const char* s : {"pear", "Apple", "fig", "banana"})
        list.Add(s);
    EXPECT_EQ(LinesOf(list), (Lines{"Apple", "banana", "fig", "pear"}));
    // In a sorted list Add returns where the line landed, not the old Count: "cherry" goes between
    // "banana" and "fig".
    EXPECT_EQ(list.Add("cherry"), 2);
    EXPECT_EQ(list.IndexOf("FIG"), 3);
    EXPECT_EQ(list.IndexOf("grape"), -1);
    int index = -1;
    // Find returns false and sets the index to the insertion point: "grape" would go after "fig",
    // at 4.
    EXPECT_FALSE(list.Find("grape", index));
    EXPECT_EQ(index, 4);
    EXPECT_TRUE(list.Find("APPLE", index));
    EXPECT_EQ(index, 0);

    const std::string message = "Operation not allowed on sorted list";
    // Every operation that places a line at a caller-chosen position is refused, because it could
    // break the order.
    ExpectListError([&] { list.Insert(0, "zzz"); }, message);
    ExpectListError([&] { list.InsertObject(0, "zzz", nullptr); }, message);
    ExpectListError([&] { list.Put(0, "zzz"); }, message);
    ExpectListError([&] { list.Exchange(0, 1); }, message);
    ExpectListError([&] { list.Move(0, 1); }, message);
    list.PutObject(0, ObjectFromInt(7));  // objects do not affect the order
    // Delete is allowed since removing a line leaves the rest in order.
    list.Delete(0);
    EXPECT_EQ(LinesOf(list), (Lines{"banana", "cherry", "fig", "pear"}));
}

TEST(TStringList, DuplicatesRuleAppliesToSortedLists)
{
    struct Case {
        const char* name;
        TDuplicates duplicates;
        int expectedIndex;
        Lines expected;
    };
    const Case cases[] = {
        {"ignore", dupIgnore, 1, {"a", "B", "c"}},
        {"accept goes after equals", dupAccept, 2, {"a", "B", "b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStringList list;
        list.SetSorted(true);
        list.SetDuplicates(c.duplicates);
        SetLines(list, {"c", "B", "a"});
        // With dupIgnore the new "b" equals "B" case-insensitively and is dropped, Add returning
        // the existing line's index 1; with dupAccept it goes after its equals, at 2.
        EXPECT_EQ(list.Add("b"), c.expectedIndex);
        EXPECT_EQ(LinesOf(list), c.expected);
    }
    TStringList list;
    list.SetSorted(true);
    list.SetDuplicates(dupError);
    SetLines(list, {"x", "y"});
    // dupError throws and leaves the list as it was.
    ExpectListError([&] { list.Add("X"); }, "String list does not allow duplicates");
    EXPECT_EQ(list.Count(), 2);

    // An unsorted list never looks for duplicates.
    TStringList unsorted;
    unsorted.SetDuplicates(dupError);
    unsorted.Add("x");
    EXPECT_EQ(unsorted.Add("x"), 1);
}

TEST(TStringList, SortIsStableAndHonoursCaseSensitivity)
{
    TStringList list;
    SetLines(list, {"b", "A", "a", "C", "B"});
    // Equal keys keep their original order: "A" stays before "a" and "b" before "B", as they stood
    // in the input.
    list.Sort();
    EXPECT_EQ(LinesOf(list), (Lines{"A", "a", "b", "B", "C"}));
    // Case-sensitive order is the language's, not the bytes': a letter's
    // lower case comes just before its capital.
    list.SetCaseSensitive(true);
    list.Sort();
    EXPECT_EQ(LinesOf(list), (Lines{"a", "A", "b", "B", "C"}));

    // Switching the rule re-sorts a sorted list.
    TStringList sorted;
    sorted.SetCaseSensitive(true);
    // Sorted is turned on while the list is empty, so each line from SetLines is placed by the
    // case-sensitive rule.
    sorted.SetSorted(true);
    SetLines(sorted, {"b", "A", "a"});
    EXPECT_EQ(LinesOf(sorted), (Lines{"a", "A", "b"}));
    sorted.SetCaseSensitive(false);
    // After switching to case-insensitive, IndexOf("B") finds the "b" line at 2.
    EXPECT_EQ(sorted.IndexOf("B"), 2);
}

TEST(TStringList, CustomSortComparesByIndex)
{
    TStringList list;
    list.AddObject("three", ObjectFromInt(3));
    list.AddObject("one", ObjectFromInt(1));
    list.AddObject("two", ObjectFromInt(2));
    // The comparer gets the list and two indexes and returns negative, zero or positive; here it
    // orders by the integers stored as objects, so the lines follow 1, 2, 3.
    list.CustomSort([](TStringList* l, int a, int b) {
        return static_cast<int>(IntFromObject(l->Objects(a)) - IntFromObject(l->Objects(b)));
    });
    EXPECT_EQ(LinesOf(list), (Lines{"one", "two", "three"}));

    // A sorted list is already in its order; CustomSort leaves it alone.
    TStringList sorted;
    sorted.SetSorted(true);
    SetLines(sorted, {"b", "a"});
    // This comparer would reverse the order, yet the list stays ascending.
    sorted.CustomSort([](TStringList*, int a, int b) { return b - a; });
    EXPECT_EQ(LinesOf(sorted), (Lines{"a", "b"}));
}

// --- Change notification ---------------------------------------------------------

TEST(TStringList, ChangeEventsFireOncePerBatchAndOnlyForRealChanges)
{
    struct Case {
        const char* name;
        std::function<void(TStringList&)> action;
        int changing;
        int changed;
    };
    // Each row gives an action and how many OnChanging and OnChange calls it must cause on a fresh
    // list.
    const Case cases[] = {
        {"single add", [](TStringList& l) { l.Add("x"); }, 1, 1},
        {"two adds outside an update",
         [](TStringList& l) {
             l.Add("x");
             l.Add("y");
         },
         2, 2},
        {"nested update with changes",
         [](TStringList& l) {
             // Only the outermost EndUpdate reports, so four changes inside nested updates give
             // one pair of events.
             l.BeginUpdate();
             l.Add("x");
             l.BeginUpdate();
             l.Delete(0);
             l.Add("y");
             l.EndUpdate();
             l.Put(0, "z");
             l.EndUpdate();
         },
         1, 1},
        {"update without changes",
         [](TStringList& l) {
             // A batch with no real change fires nothing, even though updates began and ended.
             l.BeginUpdate();
             l.BeginUpdate();
             (void)l.IndexOf("a");
             l.EndUpdate();
             l.EndUpdate();
         },
         0, 0},
        {"two batches",
         [](TStringList& l) {
             for (int i = 0; i < 2; ++i) {
                 l.BeginUpdate();
                 l.Add("x");
                 l.EndUpdate();
             }
         },
         2, 2},
        {"unbalanced EndUpdate is ignored",
         [](TStringList& l) {
             // An EndUpdate with no matching BeginUpdate leaves the update count at zero, so the
             // next Add still fires its pair.
             l.EndUpdate();
             l.Add("x");
         },
         1, 1},
        {"clearing an empty list", [](TStringList& l) { l.Clear(); }, 0, 0},
        {"SetText", [](TStringList& l) { l.SetText("a\nb\nc"); }, 1, 1},
        {"SetCommaText", [](TStringList& l) { l.SetCommaText("a,b,c"); }, 1, 1},
        {"Assign",
         [](TStringList& l) {
             // Assign, SetText and SetCommaText each report as one batch however many lines they
             // write.
             TStringList source;
             source.SetText("a\nb");
             l.Assign(source);
         },
         1, 1},
        {"sorting on",
         [](TStringList& l) {
             // SetText is one batch and turning Sorted on re-sorts "b","a" as a second.
             l.SetText("b\na");
             l.SetSorted(true);
         },
         2, 2},
        {"ignored duplicate",
         [](TStringList& l) {
             l.SetSorted(true);
             // "X" matches "x" case-insensitively and is ignored under the default duplicates
             // rule, so only the first Add reports.
             l.Add("x");
             l.Add("X");
         },
         1, 1},
        {"object change",
         [](TStringList& l) {
             l.Add("x");
             // PutObject reports a change here even though the object was already nullptr, giving
             // the second pair.
             l.PutObject(0, nullptr);
         },
         2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStringList list;
        int changing = 0;
        int changed = 0;
        list.OnChanging = [&](TStrings* sender) {
            EXPECT_EQ(sender, &list);
            ++changing;
        };
        list.OnChange = [&](TStrings*) { ++changed; };
        c.action(list);
        EXPECT_EQ(changing, c.changing);
        EXPECT_EQ(changed, c.changed);
        // Every action, including the unbalanced EndUpdate, must leave the update count at zero.
        EXPECT_EQ(list.UpdateCount(), 0);
    }
}

TEST(TStringList, OnChangingSeesTheListBeforeAndOnChangeAfter)
{
    TStringList list;
    list.Add("first");
    std::vector<int> counts;
    list.OnChanging = [&](TStrings* s) { counts.push_back(s->Count()); };
    list.OnChange = [&](TStrings* s) { counts.push_back(s->Count()); };
    list.BeginUpdate();
    list.Add("a");
    list.Add("b");
    list.EndUpdate();
    // OnChanging fires before the batch's first change and sees 1 line; OnChange fires once the
    // batch ends and sees 3; the individual Adds fire nothing.
    EXPECT_EQ(counts, (std::vector<int>{1, 3}));
}

TEST(TStringList, AnExceptionInsideABatchStillEndsTheUpdate)
{
    TStringList list;
    list.SetSorted(true);
    list.SetDuplicates(dupError);
    list.Add("b");
    int changed = 0;
    list.OnChange = [&](TStrings*) { ++changed; };
    TStringList source;
    source.SetText("a\nb\nc");
    // AddStrings runs as one batch; "b" is refused by dupError after "a" went in, and the
    // exception must still close the batch.
    EXPECT_THROW(list.AddStrings(source), EListError);
    EXPECT_EQ(list.UpdateCount(), 0);
    EXPECT_EQ(changed, 1);  // "a" went in before "b" was refused
    // Nothing is rolled back: the line added before the failure stays.
    EXPECT_EQ(LinesOf(list), (Lines{"a", "b"}));
}

// --- Copying, comparing, owning --------------------------------------------------

TEST(TStringList, AssignCopiesLinesObjectsAndSettings)
{
    TStringList source;
    source.AddObject("x", ObjectFromInt(1));
    source.AddObject("y", ObjectFromInt(2));
    source.SetDelimiter(';');
    source.SetQuoteChar('\'');
    source.SetNameValueSeparator(':');
    TStringList target;
    target.Add("old");
    // Assign replaces the target's lines and objects and also copies delimiter, quote char and
    // name-value separator.
    target.Assign(source);
    EXPECT_EQ(LinesOf(target), (Lines{"x", "y"}));
    EXPECT_EQ(IntFromObject(target.Objects(1)), 2);
    EXPECT_EQ(target.Delimiter(), ';');
    EXPECT_EQ(target.QuoteChar(), '\'');
    EXPECT_EQ(target.NameValueSeparator(), ':');
    EXPECT_TRUE(target.Equals(source));
    // Assigning a list to itself keeps its two lines.
    target.Assign(target);
    EXPECT_EQ(target.Count(), 2);
    target.Put(0, "X");
    EXPECT_FALSE(target.Equals(source));
    target.Delete(0);
    // A shorter list is unequal even though its remaining line matches one in the source.
    EXPECT_FALSE(target.Equals(source));

    // Adding a list to itself copies the single existing line once, giving two.
    target.AddStrings(target);
    EXPECT_EQ(LinesOf(target), (Lines{"y", "y"}));
}

TEST(TStringList, OwningListFreesObjectsOfDeletedLines)
{
    // Reset because alive is shared with any earlier test.
    Tracked::alive = 0;
    {
        // Passing true makes the list own its objects, so removing their lines frees them.
        TStringList list(true);
        list.AddObject("a", new Tracked);
        list.AddObject("b", new Tracked);
        list.AddObject("c", new Tracked);
        list.AddObject("d", new Tracked);
        list.AddObject("e", new Tracked);
        EXPECT_EQ(Tracked::alive, 5);
        list.Delete(0);
        EXPECT_EQ(Tracked::alive, 4);
        list.Move(0, 3);  // moving is not deleting
        list.Exchange(0, 1);
        EXPECT_EQ(Tracked::alive, 4);
        Tracked* kept = static_cast<Tracked*>(list.Objects(0));
        list.PutObject(0, nullptr);  // replacing does not free
        delete kept;
        EXPECT_EQ(Tracked::alive, 3);
        list.SetText("x\ny");  // clears, freeing the other three
        EXPECT_EQ(Tracked::alive, 0);
        // This object is freed when the list goes out of scope, which the check after the block
        // confirms.
        list.AddObject("z", new Tracked);
    }
    EXPECT_EQ(Tracked::alive, 0);

    TStringList notOwning;
    // A stack object: the non-owning list must not free it, so Clear leaves alive at 1.
    Tracked object;
    notOwning.AddObject("a", &object);
    notOwning.Clear();
    EXPECT_EQ(Tracked::alive, 1);
}

// --- Streams and files -----------------------------------------------------------

TEST(TStringList, LoadFromStreamReadsFromThePositionToTheEnd)
{
    TStringStream stream("skip\nline 1\r\nline 2\rline 3");
    stream.SetPosition(5);
    TStringList list;
    list.LoadFromStream(stream);
    EXPECT_EQ(LinesOf(list), (Lines{"line 1", "line 2", "line 3"}));

    TStringStream out("> ");
    // Saving writes at the stream's current position, so seeking to the end keeps the "> " prefix;
    // each saved line ends with CR LF.
    out.Seek(0, soEnd);
    list.SaveToStream(out);
    EXPECT_EQ(out.DataString(), "> line 1\r\nline 2\r\nline 3\r\n");
}

TEST(TStringList, SavesAndLoadsFiles)
{
    TempDir dir;
    TStringList list;
    SetLines(list, {"[section]", "key=value", ""});
    list.SaveToFile(dir.File("list.txt"));
    // The file holds exactly what Text gives: CR LF after every line, including the last empty
    // one.
    EXPECT_EQ(TempDir::ReadAll(dir.File("list.txt")), "[section]\r\nkey=value\r\n\r\n");
    TStringList back;
    back.LoadFromFile(dir.File("list.txt"));
    EXPECT_TRUE(back.Equals(list));
    EXPECT_THROW(back.LoadFromFile(dir.File("absent.txt")), EFOpenError);
}

// --- The generic algorithms ------------------------------------------------------

TEST(TStrings, GenericAlgorithmsWorkOverAnyStorage)
{
    PlainStrings list;
    // SetText, IndexOf, Values and SetValue reach PlainStrings only through its five overrides, so
    // they run as the inherited algorithms.
    list.SetText("b=2\nA=1\nc");
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.IndexOf("C"), 2);
    EXPECT_EQ(list.Values("a"), "1");
    EXPECT_EQ(list.IndexOfName("B"), 0);
    list.SetValue("b", "two");
    EXPECT_EQ(list.Strings(0), "b=two");
    // Exchange and Move come from TStrings, since PlainStrings does not override them.
    list.Exchange(0, 2);
    EXPECT_EQ(LinesOf(list), (Lines{"c", "A=1", "b=two"}));
    list.Move(2, 0);
    EXPECT_EQ(LinesOf(list), (Lines{"b=two", "c", "A=1"}));
    // AddObject still returns the new index even though the object is not kept.
    EXPECT_EQ(list.AddObject("d", ObjectFromInt(5)), 3);
    EXPECT_EQ(list.Objects(3), nullptr);  // no object storage
    EXPECT_EQ(list.CommaText(), "b=two,c,A=1,d");
    EXPECT_EQ(list.Text(), "b=two\r\nc\r\nA=1\r\nd\r\n");

    TStringList copy;
    copy.Assign(list);
    // Equals is checked both ways, TStringList against the generic storage and back.
    EXPECT_TRUE(copy.Equals(list));
    EXPECT_TRUE(list.Equals(copy));
}
