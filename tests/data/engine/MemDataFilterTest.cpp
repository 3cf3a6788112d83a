// Filter expressions: parsing into nodes, the errors, and evaluation
// against records (patterns, nulls, dates, case, the filter callback).
#include "tests/data/engine/EngineTestSupport.h"

#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The order fixes the field numbers, so Id is field 1, which VisibleIds and the callback test
// read. The eight fields give each comparison path a column: 32- and 64-bit integers, a fixed
// text, a float, a date, an external string and a wide string.
std::vector<FieldSpec> ShopFields()
{
    return {
        {"Id", dcInt32, 4},        {"Name", dcString, 21, 20},   {"Price", dcFloat, 8}, {"Qty", dcInt32, 4},
        {"Order Date", dcDate, 8}, {"Note", dcExtString, 4, 40}, {"Big", dcInt64, 8},   {"Code", dcWideString, 22, 10},
    };
}

// Gives the day number EncodeDate yields for a calendar date; the casts narrow int to uint16_t, so
// callers pass in-range parts.
double Day(int year, int month, int day)
{
    return EncodeDate(static_cast<uint16_t>(year), static_cast<uint16_t>(month), static_cast<uint16_t>(day));
}

// Id, Name, Price, Qty, Order Date, Note, Big, Code.
void FillShop(TTestData& data)
{
    // One null variant fills the gaps the null tests rely on: record 2 has no Note, record 3 no
    // Qty, Order Date, Big or Code, record 4 no Price and record 5 no Name.
    const Variant null = Variant::Null();
    // Big for record 1 is 1 << 40 = 1099511627776, well past the 32-bit range, so "Big > 1000000"
    // selects only that record.
    data.AppendValues({Variant(1), Variant("Alice"), Variant(12.5), Variant(3), Variant::FromDate(Day(2005, 1, 1)),
                       Variant("first"), Variant(static_cast<long long>(1) << 40), Variant(u"ab")});
    data.AppendValues({Variant(2), Variant("Bob"), Variant(8.0), Variant(0), Variant::FromDate(Day(2005, 2, 1)), null,
                       Variant(static_cast<long long>(-7)), Variant(u"ABC")});
    data.AppendValues({Variant(3), Variant("alfred"), Variant(10.0), null, null, Variant("it's"), null, null});
    data.AppendValues({Variant(4), Variant("Anna"), null, Variant(5), Variant::FromDate(Day(2004, 12, 31)),
                       Variant("a*b"), Variant(static_cast<long long>(5)), Variant(u"abd")});
    data.AppendValues({Variant(5), null, Variant(-5.0), Variant(-5), Variant::FromDate(Day(2005, 1, 2)), Variant("ABC"),
                       Variant(static_cast<long long>(0)), Variant(u"x")});
}

// The ids of the records the filter lets through, in order.
std::vector<int> VisibleIds(TTestData& data)
{
    // Reapplies the current filter text, flags and callback before the walk, which reads field 1
    // (Id) of each record still visible.
    data.FilterUpdated();
    return WalkInts(data, 1);
}

// Both flags default to off; RunFilterCases copies them into the record set before each case's
// text is set.
struct FilterCase {
    const char* text;
    std::vector<int> ids;
    bool caseInsensitive = false;
    bool noPartialCompare = false;
};

// One record set is filled once and reused; each case assigns both flags, so no setting carries
// over from the case before.
void RunFilterCases(const std::vector<FilterCase>& cases)
{
    TTestData data(ShopFields());
    data.Start();
    FillShop(data);
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.text);
        data.FilterCaseInsensitive = c.caseInsensitive;
        data.FilterNoPartialCompare = c.noPartialCompare;
        data.SetFilterText(c.text);
        EXPECT_EQ(VisibleIds(data), c.ids);
        // The record count must equal the number of visible ids, so it counts only records that
        // pass the filter.
        EXPECT_EQ(data.GetRecordCount(), static_cast<int32_t>(c.ids.size()));
    }
}

// A compact picture of a node tree: And(More(Price,10),Not(Equal(Qty,0))).
std::string Shape(const TExpressionNode* node)
{
    // A missing operand prints as "-" instead of dereferencing null, so a malformed tree still
    // shows up in the string.
    if (!node)
        return "-";
    // The table is indexed by NodeType, so its order must follow the numbering of the node types.
    static const char* const kNames[] = {"Equal", "More", "Less",  "MoreEqual", "LessEqual", "NoEqual", "And",
                                         "Or",    "Not",  "Field", "Value",     "True",      "False",   "Like"};
    switch (node->NodeType) {
    // A field prints its Name without brackets, so "[Order Date]" shows as Order Date.
    case ntField: return node->FieldDesc->Name;
    // Values print through VarToStr: the parsed 'it''s' shows as it's, and a null constant shows
    // as "null".
    case ntValue: return VarIsNull(node->Value) ? "null" : VarToStr(node->Value);
    case ntTrue:
    case ntFalse: return kNames[node->NodeType];
    case ntNot: return std::string("Not(") + Shape(node->LeftOperand) + ")";
    // Every other node, Like included, is binary and prints both operands in order.
    default:
        return std::string(kNames[node->NodeType]) + "(" + Shape(node->LeftOperand) + "," + Shape(node->RightOperand) +
               ")";
    }
}

}  // namespace

TEST(TBoolParser, ReadsTheFilterSymbolsAndKeywords)
{
    TBoolParser parser("a >= 1 and b <> 'it''s' or [x y] like NULL is not TRUE FALSE ( ) - + ]");
    std::vector<int32_t> codes;
    AnsiString lexem;
    std::vector<std::string> strings;
    // GetNext fills lexem for each token; the loop stops at lcEnd, which is never stored.
    for (int32_t code = parser.GetNext(lexem); code != lcEnd; code = parser.GetNext(lexem)) {
        codes.push_back(code);
        if (code == lcString)
            strings.push_back(lexem);
    }
    // "[x y]" yields a bracket, two identifiers and a bracket, so the lexer does not join a
    // bracketed name, and a stray "]" still reads as blRightBracket.
    const std::vector<int32_t> expected = {
        lcIdent,       blMoreEqual, lcNumber,    blAnd,          lcIdent, blNoEqual, lcString,      blOr,
        blLeftBracket, lcIdent,     lcIdent,     blRightBracket, blLike,  blNull,    blIs,          blNot,
        blTrue,        blFalse,     blLeftParen, blRightParen,   blMinus, blPlus,    blRightBracket};
    EXPECT_EQ(codes, expected);
    // The doubled quote does not end the string.
    EXPECT_EQ(strings, std::vector<std::string>{"it''s"});
    // The closing quote after the doubled one ends the string, so the lexer reports it closed.
    EXPECT_TRUE(parser.LastStringClosed());
}

// The cases pin the grammar: AND binds tighter than OR, OR chains nest to the right, IS NULL
// becomes Equal with a null value and IS NOT NULL NoEqual, a unary minus folds into the number
// while a unary plus vanishes, redundant parentheses leave no node, and "qty" finds the field Qty.
TEST(TData, ParsesExpressionsIntoNodes)
{
    const struct {
        const char* text;
        const char* shape;
    } cases[] = {
        {"Price > 10 AND NOT (Qty = 0)", "And(More(Price,10),Not(Equal(Qty,0)))"},
        {"Qty IS NULL", "Equal(Qty,null)"},
        {"Qty is not null", "NoEqual(Qty,null)"},
        {"[Order Date] > '01/02/2005'", "More(Order Date,01/02/2005)"},
        {"Qty = -5", "Equal(Qty,-5)"},
        {"Qty = +5", "Equal(Qty,5)"},
        {"Name = 'it''s'", "Equal(Name,it's)"},
        {"Name = \"say \"\"hi\"\"\"", "Equal(Name,say \"hi\")"},
        {"Name LIKE 'A%'", "Like(Name,A%)"},
        {"10 < Price", "Less(10,Price)"},
        {"TRUE", "True"},
        {"NOT FALSE", "Not(False)"},
        {"Qty = TRUE", "Equal(Qty,True)"},
        {"Qty <= 1.5 or Qty >= 3 or Qty <> 2", "Or(LessEqual(Qty,1.5),Or(MoreEqual(Qty,3),NoEqual(Qty,2)))"},
        {"Qty = 1 and Qty = 2 or Qty = 3", "Or(And(Equal(Qty,1),Equal(Qty,2)),Equal(Qty,3))"},
        {"((Qty = 1))", "Equal(Qty,1)"},
        {"qty = 1", "Equal(Qty,1)"},
    };
    TTestData data(ShopFields());
    data.Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each call replaces the tree built by the previous case, and any parsed expression turns
        // Filtered on.
        data.CreateFilterExpression(c.text);
        EXPECT_EQ(Shape(data.FilterExpression()), c.shape);
        EXPECT_TRUE(data.Filtered());
    }
}

TEST(TData, BlankFilterTextMeansNoExpression)
{
    TTestData data(ShopFields());
    data.Start();
    // A real expression is parsed first each time, so the check proves that blank text, tabs and
    // line breaks included, clears it rather than merely never setting one.
    for (const char* text : {"", "   ", "\t\r\n"}) {
        data.CreateFilterExpression("Qty = 1");
        data.CreateFilterExpression(text);
        EXPECT_EQ(data.FilterExpression(), nullptr);
        EXPECT_FALSE(data.Filtered());
    }
}

// IS accepts only NULL, a unary minus only a number, and unknown names are reported with the field
// name, even inside brackets or after an OR.
TEST(TData, RefusesMalformedExpressions)
{
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"Qty IS 5", "Illegal filter expression."},      {"Qty IS NOT 5", "Illegal filter expression."},
        {"Qty = - Price", "Illegal filter expression."}, {"Qty =", "Illegal filter expression."},
        {"Qty", "Illegal filter expression."},           {"Qty 5", "Illegal filter expression."},
        {"(Qty = 1", "Illegal filter expression."},      {"Qty = 1)", "Illegal filter expression."},
        {"Qty = 1 2", "Illegal filter expression."},     {"Name = 'open", "Illegal filter expression."},
        {"Qty = 1 AND", "Illegal filter expression."},   {"NOT", "Illegal filter expression."},
        {"= 1", "Illegal filter expression."},           {"Qty = \x01", "Illegal filter expression."},
        {"Qty == 1", "Illegal filter expression."},      {"Qty = NOT", "Illegal filter expression."},
        {"Name.", "Illegal filter expression."},         {"Nope = 1", "Field Nope not found."},
        {"[No Such] = 1", "Field No Such not found."},   {"Qty = 1 OR Missing > 2", "Field Missing not found."},
    };
    TTestData data(ShopFields());
    data.Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ExpectError([&] { data.CreateFilterExpression(c.text); }, c.message);
        // A failed CreateFilterExpression leaves no expression at all, unlike SetFilterText on an
        // open set, which keeps the old one.
        EXPECT_EQ(data.FilterExpression(), nullptr);
    }
    // A number too large for a double is no number.
    ExpectError([&] { data.CreateFilterExpression("Qty = 1" + std::string(400, '0')); }, "Illegal filter expression.");
}

TEST(TData, LimitsHowDeepConditionsNest)
{
    TTestData data(ShopFields());
    data.Start();
    // Wraps a single condition in depth pairs of parentheses.
    auto nested = [](int depth) {
        return std::string(static_cast<size_t>(depth), '(') + "Qty = 1" + std::string(static_cast<size_t>(depth), ')');
    };
    // Two hundred levels are accepted and flatten to the bare comparison.
    data.CreateFilterExpression(nested(200));
    EXPECT_EQ(Shape(data.FilterExpression()), "Equal(Qty,1)");
    // Five thousand levels are refused with the same message as a syntax error, so the limit lies
    // between 200 and 5000.
    ExpectError([&] { data.CreateFilterExpression(nested(5000)); }, "Illegal filter expression.");
    std::string nots;
    for (int i = 0; i < 5000; ++i)
        nots += "NOT ";
    // A run of NOTs counts as nesting too and is refused the same way.
    ExpectError([&] { data.CreateFilterExpression(nots + "TRUE"); }, "Illegal filter expression.");
    // Long chains are no nesting: ten thousand terms evaluate in a loop.
    std::string chain = "Qty = 0";
    for (int i = 1; i < 10000; ++i)
        chain += " OR Qty = " + std::to_string(i);
    // Qty 9999 matches only the last of the ten thousand terms, so the whole chain must be
    // evaluated to accept the record.
    data.AppendValues({Variant(1), Variant("x"), Variant(1.0), Variant(9999)});
    data.SetFilterText(chain);
    EXPECT_EQ(VisibleIds(data), std::vector<int>{1});
}

TEST(TData, SetFilterTextOnAnOpenRecordSetKeepsTheOldFilterWhenTheNewOneFails)
{
    TTestData data(ShopFields());
    data.Start();
    FillShop(data);
    data.SetFilterText("Qty > 1");
    // Qty above 1 holds for records 1 (Qty 3) and 4 (Qty 5); record 3's null Qty has no order.
    EXPECT_EQ(VisibleIds(data), (std::vector<int>{1, 4}));
    ExpectError([&] { data.SetFilterText("Qty >"); }, "Illegal filter expression.");
    // The throw leaves both the text and the visible records as they were.
    EXPECT_EQ(data.FilterText(), "Qty > 1");
    EXPECT_EQ(VisibleIds(data), (std::vector<int>{1, 4}));
}

TEST(TData, TheFilterTextIsParsedWhenTheRecordSetOpens)
{
    TTestData data(ShopFields());
    data.SetFilterText("Nope = 1");  // closed: only kept
    // Lays out the fields without opening, so Open has fields to resolve the kept text against.
    data.InitFields();
    // Open parses the kept text, and the unknown field leaves the record set closed.
    ExpectError([&] { data.Open(); }, "Field Nope not found.");
    EXPECT_FALSE(data.Active());
    data.SetFilterText("Qty = 3");
    data.Open();
    FillShop(data);
    EXPECT_EQ(VisibleIds(data), std::vector<int>{1});
    data.Close();
    // Closing drops the parsed expression.
    EXPECT_EQ(data.FilterExpression(), nullptr);
}

TEST(TData, EqualityOfTextsIsAPatternMatch)
{
    // With a text, "=" is a whole-text pattern: * is any run, _ one character, so 'Bo' misses Bob.
    // Under the default, <> 'A*' still matches the pattern and keeps null record 5. With
    // FilterNoPartialCompare, <> compares literally, so 'A*' differs from every name. Wide Code
    // 'ab' fails 'ab_' because _ needs a third character.
    RunFilterCases({
        {"Name = 'A*'", {1, 4}},
        {"Name = 'a*'", {3}},
        {"Name = 'Bob'", {2}},
        {"Name = 'Bo'", {}},
        {"Name = '_ob'", {2}},
        {"Name = '*'", {1, 2, 3, 4}},
        {"Name = '*e*'", {1, 3}},
        {"Name = '*e'", {1}},
        {"Name LIKE 'A___'", {4}},
        {"Name <> 'A*'", {2, 3, 5}},
        {"Name <> 'A*'", {1, 2, 3, 4, 5}, false, true},
        {"Name <> 'Bob'", {1, 3, 4, 5}, false, true},
        {"Name LIKE 'al*'", {1, 3}, true},
        {"Name = 'BOB'", {2}, true},
        {"Note = 'a*b'", {4}},  // the star of the text itself is matched by the pattern's star
        {"Note = 'it''s'", {3}},
        {"Code = 'ab_'", {2, 4}, true},
        {"Code = 'AB_'", {2}},
        {"Code LIKE 'ab*'", {1, 4}},
        {"Name > 'B'", {2, 3}},  // ordinal order: lower case after upper case
        {"Name < 'alfred'", {1, 2, 4}},
    });
}

TEST(TData, NullsEqualOnlyNullsAndHaveNoOrder)
{
    // Ordering comparisons never pass a null, but <> does: "Qty <> 3" keeps record 3 because null
    // differs from 3. NOT (Qty > 1) also keeps record 3, and Price > 1 OR Price <= 1 drops record
    // 4, whose Price is null.
    RunFilterCases({
        {"Qty > 1", {1, 4}},
        {"Qty < 1", {2, 5}},
        {"Qty >= -100", {1, 2, 4, 5}},
        {"Qty IS NULL", {3}},
        {"Qty IS NOT NULL", {1, 2, 4, 5}},
        {"Qty = NULL", {3}},
        {"Qty <> NULL", {1, 2, 4, 5}},
        {"Qty <> 3", {2, 3, 4, 5}},
        {"Name = NULL", {5}},
        {"Name <> 'Bob'", {1, 3, 4, 5}},
        {"NOT (Qty > 1)", {2, 3, 5}},
        {"Price > 1 OR Price <= 1", {1, 2, 3, 5}},
        {"Note IS NULL", {2}},
        {"Big IS NULL AND Qty IS NULL", {3}},
    });
}

TEST(TData, ComparesNumbersDatesAndConstants)
{
    // Qty never equals Id (3 vs 1, 0 vs 2, null, 5 vs 4, -5 vs 5), and <> also passes the null.
    // Date texts read day first here: '01/02/2005' matches record 2, 1 February. "Id = 1 OR Id = 3
    // AND Qty = 0" gives only 1 because AND is applied first and record 3's Qty is null.
    RunFilterCases({
        {"Price > 10 AND NOT (Qty = 0)", {1}},
        {"Price = 10", {3}},
        {"Price >= 10", {1, 3}},
        {"Price = -5", {5}},
        {"10 < Price", {1}},
        {"Qty = Id", {}},
        {"Qty <> Id", {1, 2, 3, 4, 5}},
        {"Big > 1000000", {1}},
        {"Big < 0", {2}},
        {"Big = 5", {4}},
        {"[Order Date] > '01/01/2005'", {2, 5}},
        {"[Order Date] = '01/01/2005'", {1}},
        {"[Order Date] < '01/01/2005'", {4}},
        {"'01/02/2005' = [Order Date]", {2}},
        {"[Order Date] >= 38353", {1, 2, 5}},  // 2005-01-01 as a day number
        {"TRUE", {1, 2, 3, 4, 5}},
        {"FALSE", {}},
        {"NOT TRUE OR Id = 2", {2}},
        {"Id = 1 OR Id = 3 AND Qty = 0", {1}},
        {"(Id = 1 OR Id = 3) AND Qty IS NULL", {3}},
        {"Id LIKE 2", {2}},
    });
}

TEST(TData, ADateTextThatIsNoDateFailsWhenEvaluated)
{
    TTestData data(ShopFields());
    data.Start();
    FillShop(data);
    // The parse succeeds; the text only fails to convert when a record is evaluated, so the throw
    // comes from the walk.
    data.SetFilterText("[Order Date] > 'soon'");
    EXPECT_THROW(VisibleIds(data), EConvertError);
    // Comparing a text field with a number fails the same way at evaluation.
    data.SetFilterText("Name > 5");
    EXPECT_THROW(VisibleIds(data), EConvertError);
}

TEST(TData, ShortcutsGiveTheResultsOfTheVariantComparison)
{
    // The same expressions evaluated through the buffer shortcuts and
    // through variants, over every record.
    const char* const texts[] = {
        "Price > 9.5",          "Price = 8",    "Price <> 8",  "Qty < 3",     "Qty <= -5",
        "Qty LIKE 5",           "Big >= 5",     "Big = 0",     "Name = 'A*'", "Name <> 'B_b'",
        "Name >= 'Anna'",       "Name < 'Bob'", "Note = '*s'", "Note > 'a'",  "[Order Date] <= '01/01/2005'",
        "[Order Date] > 38353", "Id = 3",
    };
    TTestData data(ShopFields());
    data.Start();
    FillShop(data);
    // One buffer is reused for every record and freed at the end.
    void* buffer = data.AllocRecBuf();
    for (const char* text : texts) {
        for (bool noPartial : {false, true}) {
            SCOPED_TRACE(std::string(text) + (noPartial ? " (no partial compare)" : ""));
            data.FilterNoPartialCompare = noPartial;
            data.CreateFilterExpression(text);
            TExpressionNode* node = data.FilterExpression();
            // Every text here must get a shortcut; otherwise both evaluations would go through
            // variants and prove nothing.
            ASSERT_NE(node->Shortcut, TExpressionNode::scNone);
            // Every record, past the filter.
            for (TItemHandle item = data.FirstItem(); item != NoItem; item = data.BlockManager().Item(item)->Next) {
                data.BlockManager().GetRecord(item, buffer);
                data.SetFilterRecBuf(buffer);
                // Clearing the shortcut forces Eval through the variant comparison.
                node->Shortcut = TExpressionNode::scNone;
                const bool throughVariants = data.Eval(node);
                // Reparsing gives a fresh tree with its shortcut set, and node must be reread
                // because the old tree is replaced.
                data.CreateFilterExpression(text);
                node = data.FilterExpression();
                data.SetFilterRecBuf(buffer);
                EXPECT_EQ(data.Eval(node), throughVariants)
                    << "record " << data.GetFieldAsVariant(1, buffer).AsInteger();
            }
        }
    }
    data.FreeRecBuf(buffer);
}

TEST(TData, PatternsWithManyStarsStayFast)
{
    TTestData data({{"Text", dcExtString, 4, 0}});
    data.Start();
    data.AppendValues({Variant(std::string(5000, 'a'))});
    // Two hundred stars leave a vast number of ways to split the 5000 a's, yet the text has no b,
    // so no split can match.
    data.SetFilterText("Text = '" + std::string(200, '*') + std::string(30, 'a') + "*b'");
    EXPECT_TRUE(VisibleIds(data).empty());
}

TEST(TData, TheCallbackAndTheExpressionMustBothAccept)
{
    TTestData data(ShopFields());
    data.Start();
    FillShop(data);
    // Passes only records with an odd Id, read from field 1 of the buffer.
    data.OnFilterRecord = [](TData* sender, void* recBuf) {
        return sender->GetFieldAsVariant(1, recBuf).AsInteger() % 2 == 1;
    };
    data.SetFilterText("Qty IS NOT NULL");
    // Both must accept: Qty not null gives 1, 2, 4, 5, and odd ids leave 1 and 5.
    EXPECT_EQ(VisibleIds(data), (std::vector<int>{1, 5}));
    data.SetFilterText("");
    // Clearing the text removes only the expression; the callback still filters and keeps Filtered
    // on.
    EXPECT_EQ(VisibleIds(data), (std::vector<int>{1, 3, 5}));
    EXPECT_TRUE(data.Filtered());
}

TEST(TData, CaseInsensitiveFiltersUpperCaseBothSides)
{
    // Both sides are upper-cased: 'abc' finds Note ABC, and under > ALICE, BOB and ANNA follow
    // ALFRED while ALFRED itself does not.
    RunFilterCases({
        {"Name LIKE 'ab_'", {}, true},
        {"Name = 'ANNA'", {4}, true},
        {"Name = 'anna'", {}, false},
        {"Note = 'abc'", {5}, true},
        {"Name > 'ALFRED'", {1, 2, 4}, true},
    });
    // A separate set whose only name is ABC shows that a lower-case pattern matches upper-case
    // text once both sides are upper-cased.
    TTestData data({{"Name", dcString, 21, 20}});
    data.Start();
    data.AppendValues({Variant("ABC")});
    data.FilterCaseInsensitive = true;
    data.SetFilterText("Name LIKE 'ab_'");
    data.FilterUpdated();
    EXPECT_EQ(data.GetRecordCount(), 1);
}
