// The record of the desktop's input, fed as its thread feeds it, without a
// server: which press is the same as another across the server's clock's
// wrap, and where the user's hand is as presses go to windows and to nobody.
#include <gtest/gtest.h>

#include "platform/win/SdlX11.h"

namespace {

using sdlx11::TDesktopInput;
using sdlx11::THand;
using sdlx11::TimeBefore;
using sdlx11::TKeysOn;
using sdlx11::TPress;

constexpr unsigned kKey = 38;
constexpr unsigned kOtherKey = 39;
constexpr unsigned long kBeforeWrap = 0xFFFFFFF0UL;  // 16 ms before the clock wraps to 0

TEST(DesktopInput, TimesCompareAcrossTheWrapOfTheServersClock)
{
    EXPECT_TRUE(TimeBefore(100, 200));
    EXPECT_FALSE(TimeBefore(200, 100));
    EXPECT_FALSE(TimeBefore(100, 100));
    EXPECT_TRUE(TimeBefore(kBeforeWrap, 5));
    EXPECT_FALSE(TimeBefore(5, kBeforeWrap));
    EXPECT_TRUE(TimeBefore(0x7FFFFFF0UL, 0x80000010UL));
}

// A key held across the wrap repeats: its repeats after the wrap are its
// first press still, until it is let go; another key pressed while it is
// held is seen across the wrap too.
TEST(DesktopInput, AHeldKeysRepeatsAreItsFirstPressAcrossTheWrap)
{
    struct TCase {
        const char* what;
        unsigned long releasedAt;  // 0: held still
        unsigned long seenAt;
        bool same;
    };
    const TCase cases[] = {
        {"held, a repeat before the wrap", 0, kBeforeWrap + 8, true},
        {"held, a repeat after the wrap", 0, 20, true},
        {"let go after the wrap, a later press", 10, 20, false},
        {"let go after the wrap, a repeat before it", 10, 5, true},
        {"a time before the press", 0, kBeforeWrap - 100, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TDesktopInput record;
        ASSERT_TRUE(record.Note(kBeforeWrap, kKey, true, true));
        EXPECT_FALSE(record.Note(kBeforeWrap + 8, kKey, true, true)) << "a repeat is no new press";
        EXPECT_FALSE(record.Note(2, kKey, true, true)) << "a repeat after the wrap is no new press";
        if (c.releasedAt != 0)
            record.Note(c.releasedAt, kKey, true, false);
        const TPress first{kBeforeWrap, true, kKey};
        EXPECT_EQ(record.SamePress(first, TPress{c.seenAt, true, kKey}), c.same);
    }
    TDesktopInput record;
    record.Note(kBeforeWrap, kKey, true, true);
    EXPECT_FALSE(record.OtherPressWhileHeld(kKey, kBeforeWrap));
    record.Note(3, kOtherKey, true, true);
    EXPECT_TRUE(record.OtherPressWhileHeld(kKey, kBeforeWrap));
}

// The hand is where the last press that went to a window went: presses to
// nobody (keys typed while a window manager restarts) leave it where it
// was, and keys that reach the program while the hand is in another
// program count only once the keys came to the program for the user.
TEST(DesktopInput, TheHandIsWhereTheLastPressToAWindowWent)
{
    constexpr unsigned long kXterm = 0x600001;
    struct TStep {
        bool key;
        TKeysOn went;
        unsigned long window;
        bool userGotKeys;  // the program took the keys for the user before this press
        THand hand;
    };
    struct TCase {
        const char* what;
        std::vector<TStep> steps;
    };
    const TCase cases[] = {
        {"nothing yet", {{true, TKeysOn::Nobody, 0, false, THand::Nowhere}}},
        {"a click in another program, keys typed to nobody",
         {{false, TKeysOn::AnotherProgram, kXterm, false, THand::Elsewhere},
          {true, TKeysOn::Nobody, 0, false, THand::Elsewhere},
          {true, TKeysOn::Nobody, 0, false, THand::Elsewhere}}},
        {"keys in another program, then keys the program got by no press of the user's",
         {{true, TKeysOn::AnotherProgram, kXterm, false, THand::Elsewhere},
          {true, TKeysOn::Ours, 0, false, THand::Elsewhere}}},
        {"keys in another program, then the program took the keys for the user",
         {{true, TKeysOn::AnotherProgram, kXterm, false, THand::Elsewhere},
          {true, TKeysOn::Ours, 0, true, THand::Ours}}},
        {"keys in another program, then a click on the program",
         {{true, TKeysOn::AnotherProgram, kXterm, false, THand::Elsewhere},
          {false, TKeysOn::Ours, 0, false, THand::Ours},
          {true, TKeysOn::Ours, 0, false, THand::Ours}}},
        {"keys typed in the program from the start", {{true, TKeysOn::Ours, 0, false, THand::Ours}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TDesktopInput record;
        unsigned long time = 1000;
        for (const TStep& s : c.steps) {
            if (s.userGotKeys)
                record.UserGotKeys();
            const unsigned detail = s.key ? kKey : 1;
            ASSERT_TRUE(record.Note(time, detail, s.key, true));
            record.Note(time + 1, detail, s.key, false);
            record.Went(TPress{time, s.key, detail}, s.went, s.window);
            const TDesktopInput::THandNow now = record.Hand();
            EXPECT_EQ(now.hand, s.hand);
            EXPECT_EQ(now.last, (TPress{time, s.key, detail}));
            if (s.hand == THand::Elsewhere)
                EXPECT_EQ(now.window, kXterm);
            time += 100;
        }
    }
}

// A press to the window manager (a button on nobody's window, a key its
// binding took, a task bar's request) counts until the next press to a
// window; keys typed to nobody, and keys that reached the program by no
// press of the user's, leave it standing.
TEST(DesktopInput, APressToTheWindowManagerStandsUntilAPressToAWindow)
{
    constexpr unsigned long kXterm = 0x600001;
    enum class TStep { KeyToXterm, ButtonToNobody, KeyToNobody, Binding, KeyToOursUnasked, KeyToOursForTheUser };
    struct TExpect {
        TStep step;
        bool toManager;
        unsigned long count;
    };
    const TExpect steps[] = {
        {TStep::KeyToXterm, false, 0},      {TStep::ButtonToNobody, true, 1},       {TStep::KeyToNobody, true, 1},
        {TStep::Binding, true, 2},          {TStep::KeyToXterm, false, 2},          {TStep::Binding, true, 3},
        {TStep::KeyToOursUnasked, true, 3}, {TStep::KeyToOursForTheUser, false, 3},
    };
    TDesktopInput record;
    unsigned long time = 1000;
    for (const TExpect& e : steps) {
        SCOPED_TRACE(static_cast<int>(e.step));
        const bool key = e.step != TStep::ButtonToNobody;
        const unsigned detail = key ? kKey : 1;
        ASSERT_TRUE(record.Note(time, detail, key, true));
        record.Note(time + 1, detail, key, false);
        const TPress press{time, key, detail};
        switch (e.step) {
        case TStep::KeyToXterm: record.Went(press, TKeysOn::AnotherProgram, kXterm); break;
        case TStep::ButtonToNobody:
        case TStep::KeyToNobody: record.Went(press, TKeysOn::Nobody, 0); break;
        case TStep::Binding:
            // Alt+Tab: the key went to the window with the keys, then the
            // binding's grab told it went to the window manager.
            record.Went(press, TKeysOn::AnotherProgram, kXterm);
            record.ToManager();
            break;
        case TStep::KeyToOursUnasked: record.Went(press, TKeysOn::Ours, 0); break;
        case TStep::KeyToOursForTheUser:
            record.UserGotKeys();
            record.Went(press, TKeysOn::Ours, 0);
            break;
        }
        const TDesktopInput::THandNow now = record.Hand();
        EXPECT_EQ(now.toManager, e.toManager);
        EXPECT_EQ(now.toManagerCount, e.count);
        time += 100;
    }
}

}  // namespace
