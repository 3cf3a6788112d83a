// Macros: scanning SQL for references, expanding them, the typed values,
// owner notification and the older stored form.
#include "data/engine/Macros.h"

#include "data/engine/DBAccess.h"
#include "platform/db/DatabaseError.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An owner that records what it was told.
class TRecordingOwner : public TPersistent, public TMacroOwner {
public:
    // Records the name of each macro it is told about, or "*" when called with a null macro, so
    // tests can compare the whole sequence of notifications.
    void MacroChanged(TMacro* macro) override { changes.push_back(macro != nullptr ? macro->Name() : "*"); }
    std::vector<std::string> changes;
};

// Expand rewrites its argument in place; taking the text by value lets each call expand a fresh
// copy and hand back the result.
AnsiString Expanded(const TMacros& macros, AnsiString sql)
{
    macros.Expand(sql);
    return sql;
}

}  // namespace

TEST(TMacros, ScanFindsEachNameOnceOutsideStringLiteralsAndComments)
{
    TMacros macros;
    macros.Scan("select * from &Tab where x = '&quoted' and &tab.id > 0 /* &comment */ order by &order");
    ASSERT_EQ(macros.Count(), 2);
    EXPECT_EQ(macros[0]->Name(), "Tab");
    EXPECT_EQ(macros[1]->Name(), "order");
}

TEST(TMacros, ScanWithoutMacroCharacterEmptiesTheCollection)
{
    TMacros macros;
    macros.Scan("select &a");
    ASSERT_EQ(macros.Count(), 1);
    // A rescan of text that contains no macro character at all still removes the macros found
    // before.
    macros.Scan("select 1");
    EXPECT_EQ(macros.Count(), 0);
}

TEST(TMacros, ScanKeepsValuesOfRemainingNames)
{
    TMacros macros;
    macros.Scan("select * from &tab &where");
    // FindMacro matches "TAB" against the scanned "tab" regardless of case.
    macros.FindMacro("TAB")->SetValue("trades");
    macros.FindMacro("where")->SetActive(false);
    // The rescan keeps the value and Active state of names already present even when the new text
    // spells them differently; the new name "order" starts active.
    macros.Scan("select * from &TAB &where &order");
    ASSERT_EQ(macros.Count(), 3);
    EXPECT_EQ(macros.MacroByName("tab")->Value(), "trades");
    EXPECT_FALSE(macros.MacroByName("where")->Active());
    EXPECT_TRUE(macros.MacroByName("order")->Active());
}

TEST(TMacros, ExpandReplacesReferencesAndCopiesEverythingElse)
{
    TMacros macros;
    macros.Scan("SELECT * FROM t &where");
    macros.MacroByName("where")->SetValue("WHERE a = 1");
    EXPECT_EQ(Expanded(macros, "SELECT * FROM t &where"), "SELECT * FROM t WHERE a = 1");
    macros.MacroByName("where")->SetActive(false);
    // An inactive macro expands to nothing, so the space before it stays in the result.
    EXPECT_EQ(Expanded(macros, "SELECT * FROM t &where"), "SELECT * FROM t ");

    struct Case {
        const char* name;
        const char* sql;
    };
    // In each case the text must come back unchanged: a reference inside quotes, a doubled "&&", a
    // name with no macro, a lone "&" at the end, and a reference inside a "//" line comment.
    for (const Case& c : {Case{"string literal", "select '&where'  from \"t\""},
                          Case{"double character", "select a && b"}, Case{"unknown name", "select &nothing, x"},
                          Case{"trailing character", "select 1 &"}, Case{"comment", "select 1 // &where\r\n"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Expanded(macros, c.sql), c.sql);
    }
}

TEST(TMacros, MacroByNameOfAnUnknownName)
{
    TMacros macros;
    try {
        (void)macros.MacroByName("missing");
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        // An unknown name raises EDatabaseError instead of returning null, and the message carries
        // the name as given.
        EXPECT_EQ(e.Message(), "Macro missing not found.");
    }
}

TEST(TMacro, TypedValues)
{
    // The date text expected below is in day/month/year order with a "/" separator, which the
    // format settings held for this scope must produce.
    ScopedFormatSettings settings;
    TMacros macros;
    macros.Scan("&m");
    TMacro& m = *macros[0];
    m.SetAsString("abc");
    EXPECT_EQ(m.Value(), "'abc'");
    EXPECT_EQ(m.AsString(), "abc");
    // SetAsString wraps the text in single quotes and puts a backslash before each quote and
    // backslash; AsString removes the quotes and the escapes.
    m.SetAsString("it's a \\ path");
    EXPECT_EQ(m.Value(), "'it\\'s a \\\\ path'");
    EXPECT_EQ(m.AsString(), "it's a \\ path");
    // A backslash at the very end survives the round trip, because no closing quote follows it.
    m.SetAsString("ends\\");
    EXPECT_EQ(m.AsString(), "ends\\");
    // A raw value set through SetValue is trimmed of outer spaces and has its quotes stripped when
    // read back with AsString.
    m.SetValue("  'plain'  ");
    EXPECT_EQ(m.AsString(), "plain");

    m.SetAsInteger(-42);
    EXPECT_EQ(m.Value(), "-42");
    EXPECT_EQ(m.AsInteger(), -42);
    m.SetAsFloat(1.5);
    EXPECT_EQ(m.Value(), "1.5");
    EXPECT_DOUBLE_EQ(m.AsFloat(), 1.5);
    // "1x" is not a number, so both numeric getters raise EConvertError.
    m.SetValue("1x");
    EXPECT_THROW((void)m.AsInteger(), EConvertError);
    EXPECT_THROW((void)m.AsFloat(), EConvertError);

    const TDateTime when = EncodeDate(2026, 12, 9) + EncodeTime(10, 30, 0, 0);
    m.SetAsDateTime(when);
    // A date-time value is stored as quoted text, and AsDateTime parses it back to the same
    // moment.
    EXPECT_EQ(m.Value(), "'09/12/2026 10:30:00'");
    EXPECT_DOUBLE_EQ(m.AsDateTime(), when);
}

TEST(TMacros, OwnerHearsChangesOutsideUpdates)
{
    TRecordingOwner owner;
    TMacros macros(&owner);
    macros.Scan("&a &b");
    owner.changes.clear();
    macros.MacroByName("a")->SetValue("1");
    // Setting the same value a second time sends no notice, so the expected list holds "a" once,
    // then "b" for the change of Active.
    macros.MacroByName("a")->SetValue("1");
    macros.MacroByName("b")->SetActive(false);
    EXPECT_EQ(owner.changes, (std::vector<std::string>{"a", "b"}));

    // A scan that finds the same macros changes nothing and tells nobody.
    owner.changes.clear();
    // A rescan that differs only in the case of a name ("&A") counts as finding the same macros.
    macros.Scan("&A &b");
    macros.Scan("&a &b");
    EXPECT_TRUE(owner.changes.empty());

    owner.changes.clear();
    // Between BeginUpdate and EndUpdate, changes are not reported while they are made.
    macros.BeginUpdate();
    macros.MacroByName("a")->SetValue("2");
    EXPECT_TRUE(owner.changes.empty());
    macros.EndUpdate();
}

TEST(TMacros, EqualityAndAssignValues)
{
    TMacros a;
    TMacros b;
    a.Scan("&x &y");
    b.Scan("&x &y");
    // IsEqual compares the macros' values as well as their names, so one differing value makes the
    // collections unequal.
    EXPECT_TRUE(a.IsEqual(b));
    b.MacroByName("y")->SetValue("v");
    EXPECT_FALSE(a.IsEqual(b));
    TMacros c;
    c.Scan("&y &z");
    // AssignValues copies values across by name; "z" has no counterpart in b and keeps its empty
    // value.
    c.AssignValues(b);
    EXPECT_EQ(c.MacroByName("y")->Value(), "v");
    EXPECT_EQ(c.MacroByName("z")->Value(), "");
}

TEST(TMacros, ReadBinaryDataConsumesWholeValues)
{
    TMacros macros;
    macros.Scan("&a &b");
    AnsiString data;
    data += static_cast<char>(100);
    data += static_cast<char>(0);
    const AnsiString longValue(1200, 'v');
    data += static_cast<char>(1);
    data += "A";
    // The 1200-character value is preceded by its length in two bytes, low byte first.
    data += static_cast<char>(1200 & 0xFF);
    data += static_cast<char>(1200 >> 8);
    data += longValue;
    data += static_cast<char>(0);
    data += static_cast<char>(1);
    data += "b";
    data += static_cast<char>(2);
    data += static_cast<char>(0);
    data += "xy";
    data += static_cast<char>(1);
    TStringStream stream(data);
    macros.ReadBinaryData(stream);
    // Only the first 1000 characters of the long value are kept, and the uppercase "A" in the
    // stream still finds macro "a".
    EXPECT_EQ(macros.MacroByName("a")->Value(), longValue.substr(0, 1000));
    EXPECT_FALSE(macros.MacroByName("a")->Active());
    EXPECT_EQ(macros.MacroByName("b")->Value(), "xy");
    EXPECT_TRUE(macros.MacroByName("b")->Active());
    // The stream must end fully read, so the 200 characters beyond those kept are consumed instead
    // of being read as the next entry.
    EXPECT_EQ(stream.Position(), stream.Size());
}
