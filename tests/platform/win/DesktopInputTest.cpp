// The record of the desktop's input, fed as its thread feeds it, without a
// server: which press is the same as another across the server's clock's
// wrap, where the user's hand is as presses go to windows and to nobody, and
// where the keys go as the focus moves and grabs of the keyboard come and go.
#include <gtest/gtest.h>

#include <X11/X.h>

#include "platform/win/DesktopInput.h"
#include "platform/win/X11Events.h"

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
                record.UserGotKeys(record.Hand().presses);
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

// The program's move of the keys for the user, decided before a press to
// another program arrived (the user clicked into an xterm as the program
// gave its window the keys): the keys typed into the program then are no
// press of the user's to it; once a move is decided on that press, they are.
TEST(DesktopInput, KeysTheProgramTookOnAnOldHandAreNotTheUsers)
{
    constexpr unsigned long kXterm = 0x600001;
    TDesktopInput record;
    const auto press = [&](unsigned long time, bool key, TKeysOn went, unsigned long window) {
        const unsigned detail = key ? kKey : 1;
        ASSERT_TRUE(record.Note(time, detail, key, true));
        record.Note(time + 1, detail, key, false);
        record.Went(TPress{time, key, detail}, went, window);
    };
    press(1000, true, TKeysOn::Ours, 0);
    const unsigned long decided = record.Hand().presses;
    press(1100, false, TKeysOn::AnotherProgram, kXterm);
    record.UserGotKeys(decided);
    press(1200, true, TKeysOn::Ours, 0);
    EXPECT_EQ(record.Hand().hand, THand::Elsewhere);
    record.UserGotKeys(record.Hand().presses);
    press(1300, true, TKeysOn::Ours, 0);
    EXPECT_EQ(record.Hand().hand, THand::Ours);
}

// A keyboard grab reports the keys going to the grabber and back (modes
// NotifyGrab, NotifyUngrab): no move of the focus, the keys pressed while it
// lasts going to the grabber (a window manager's binding or the program's
// hold on the root: nobody's), and back with the focus as it ends. A move of
// the focus while the keyboard is grabbed is one, in force once the grab
// ends. Each case: focus events as the root and its top windows report them,
// and where a key pressed after each goes.
TEST(DesktopInput, AGrabOfTheKeyboardIsNoMoveOfTheFocus)
{
    constexpr unsigned long kRoot = 0x3B0;
    constexpr unsigned long kLogin = 0x200001;  // the program's
    constexpr unsigned long kXterm = 0x600001;  // another program's
    struct TStep {
        TDesktopInput::TFocusSeen seen;
        unsigned long keysGoTo;
    };
    const auto in = [](unsigned long w, int mode, int detail) {
        return TDesktopInput::TFocusSeen{true, w, w == kRoot, mode, detail};
    };
    const auto out = [](unsigned long w, int mode, int detail) {
        return TDesktopInput::TFocusSeen{false, w, w == kRoot, mode, detail};
    };
    struct TCase {
        const char* what;
        std::vector<TStep> steps;
    };
    const TCase cases[] = {
        {"the focus moved from window to window",
         {{in(kLogin, NotifyNormal, NotifyNonlinear), kLogin},
          {out(kLogin, NotifyNormal, NotifyNonlinear), kLogin},
          {in(kXterm, NotifyNormal, NotifyNonlinear), kXterm}}},
        {"a binding grabs the keyboard on the root while the xterm has the keys, and lets go",
         {{in(kXterm, NotifyNormal, NotifyNonlinear), kXterm},
          {out(kXterm, NotifyGrab, NotifyAncestor), kXterm},
          {in(kRoot, NotifyGrab, NotifyInferior), kRoot},
          {out(kRoot, NotifyUngrab, NotifyInferior), kXterm},
          {in(kXterm, NotifyUngrab, NotifyAncestor), kXterm}}},
        {"the program holds the keyboard while its window has the keys",
         {{in(kLogin, NotifyNormal, NotifyNonlinear), kLogin},
          {out(kLogin, NotifyGrab, NotifyAncestor), kLogin},
          {in(kRoot, NotifyGrab, NotifyInferior), kRoot},
          {in(kLogin, NotifyUngrab, NotifyAncestor), kLogin}}},
        {"another program grabs the keyboard on its window while the program has the keys",
         {{in(kLogin, NotifyNormal, NotifyNonlinear), kLogin},
          {out(kLogin, NotifyGrab, NotifyNonlinear), kLogin},
          {in(kXterm, NotifyGrab, NotifyNonlinear), kXterm},
          {out(kXterm, NotifyUngrab, NotifyNonlinear), kLogin},
          {in(kLogin, NotifyUngrab, NotifyNonlinear), kLogin}}},
        {"the focus given back while the keyboard is held, in force once it is let go",
         {{in(kLogin, NotifyNormal, NotifyNonlinear), kLogin},
          {in(kRoot, NotifyGrab, NotifyInferior), kRoot},
          {out(kLogin, NotifyWhileGrabbed, NotifyNonlinear), kRoot},
          {in(kXterm, NotifyWhileGrabbed, NotifyNonlinear), kRoot},
          {out(kRoot, NotifyUngrab, NotifyInferior), kXterm},
          {in(kXterm, NotifyUngrab, NotifyAncestor), kXterm}}},
        {"the keys with the pointer, a grab on the root and its end",
         {{in(kRoot, NotifyNormal, NotifyPointerRoot), PointerRoot},
          {in(kXterm, NotifyNormal, NotifyPointer), PointerRoot},
          {in(kRoot, NotifyGrab, NotifyPointerRoot), kRoot},
          {in(kRoot, NotifyUngrab, NotifyPointerRoot), PointerRoot}}},
        {"the keys to nobody, then to the root itself (the pointer's window)",
         {{in(kRoot, NotifyNormal, NotifyDetailNone), None}, {in(kRoot, NotifyNormal, NotifyInferior), PointerRoot}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TDesktopInput record;
        int step = 0;
        for (const TStep& s : c.steps) {
            record.Focus(s.seen);
            EXPECT_EQ(record.KeysGoTo(), s.keysGoTo) << "after step " << step;
            ++step;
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
            record.UserGotKeys(record.Hand().presses);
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
