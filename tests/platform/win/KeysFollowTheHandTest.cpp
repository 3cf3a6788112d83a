// Who may move the keyboard focus on a desktop, and at which time: the keys
// go where the user's hand went. Each case is a desktop's moment: where the
// server's focus is, where the user's last press went, and what would move
// the keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/win/KeysFollowTheHand.h"

namespace {

using sdlx11::KeysFollowTheHand;
using sdlx11::kKeysNow;
using sdlx11::THand;
using sdlx11::TKeysCase;
using sdlx11::TKeysMove;
using sdlx11::TKeysOn;

constexpr unsigned long kHand = 5000;     // the user's last press anywhere
constexpr unsigned long kProgram = 4000;  // the program's own last press
constexpr unsigned long kOffer = 6000;    // an offer for no press of the user's

struct TCase {
    const char* what;
    TKeysMove move;
    TKeysOn on;
    THand hand;
    unsigned long offerTime;
    bool hadKeys;
    std::optional<unsigned long> expected;  // nullopt: the keys stay
    bool unasked = false;
    bool restarted = false;
    bool toManager = false;
};

const TCase kCases[] = {
    // The program's own moves.
    {"between the program's windows", TKeysMove::Program, TKeysOn::Ours, THand::Elsewhere, 0, true, kKeysNow},
    {"the last press to the program, keys in another program", TKeysMove::Program, TKeysOn::AnotherProgram, THand::Ours,
     0, true, kKeysNow},
    {"the last press to the program, keys with nobody", TKeysMove::Program, TKeysOn::Nobody, THand::Ours, 0, true,
     kKeysNow},
    // A window manager restarting leaves the keys with nobody for a moment
    // while the user types in another program.
    {"window manager restarting while the user types elsewhere", TKeysMove::Program, TKeysOn::Nobody, THand::Elsewhere,
     0, true, std::nullopt},
    {"a window shown while the user types elsewhere", TKeysMove::Program, TKeysOn::AnotherProgram, THand::Elsewhere, 0,
     true, std::nullopt},
    {"the program's first window", TKeysMove::Program, TKeysOn::AnotherProgram, THand::Elsewhere, 0, false, kKeysNow},
    {"no record, keys with nobody", TKeysMove::Program, TKeysOn::Nobody, THand::Unknown, 0, true, kKeysNow},
    {"no record, keys in another program: at the program's last press", TKeysMove::Program, TKeysOn::AnotherProgram,
     THand::Unknown, 0, true, kProgram},
    {"no press since the record started", TKeysMove::Program, TKeysOn::Nobody, THand::Nowhere, 0, true, kKeysNow},
    // The keys gone to nobody, taken back.
    {"from nobody, the last press to the program", TKeysMove::FromNobody, TKeysOn::Nobody, THand::Ours, 0, true,
     kKeysNow},
    {"from nobody while the user types elsewhere (a window manager restarting)", TKeysMove::FromNobody, TKeysOn::Nobody,
     THand::Elsewhere, 0, true, std::nullopt},
    {"not from a window of the program's", TKeysMove::FromNobody, TKeysOn::Ours, THand::Ours, 0, true, std::nullopt},
    // A window manager's offer.
    {"an offer, keys in another program: at its time", TKeysMove::Offer, TKeysOn::AnotherProgram, THand::Elsewhere,
     kOffer, true, kOffer},
    {"an offer, keys with nobody", TKeysMove::Offer, TKeysOn::Nobody, THand::Elsewhere, kOffer, true, kKeysNow},
    {"an offer to a window shown unasked, for the user's last press", TKeysMove::Offer, TKeysOn::AnotherProgram,
     THand::Elsewhere, kHand, true, kHand, true},
    {"an offer to a window shown unasked, for no press", TKeysMove::Offer, TKeysOn::AnotherProgram, THand::Elsewhere,
     kOffer, true, std::nullopt, true},
    {"an offer to a window shown unasked, for no press, keys ours", TKeysMove::Offer, TKeysOn::Ours, THand::Elsewhere,
     kOffer, true, std::nullopt, true},
    {"an offer to a window shown unasked after a press to the program", TKeysMove::Offer, TKeysOn::AnotherProgram,
     THand::Ours, kOffer, true, kOffer, true},
    // A window manager restarting while the user types in another program
    // offers the keys on its own; an offer without a time answers nothing.
    {"an offer after a restart, the user typing elsewhere", TKeysMove::Offer, TKeysOn::Nobody, THand::Elsewhere, kOffer,
     true, std::nullopt, false, true},
    {"an offer after a restart, keys in another program", TKeysMove::Offer, TKeysOn::AnotherProgram, THand::Elsewhere,
     kOffer, true, std::nullopt, false, true},
    {"an offer after a restart for the user's last press", TKeysMove::Offer, TKeysOn::AnotherProgram, THand::Elsewhere,
     kHand, true, kHand, false, true},
    {"an offer after a restart, the user's hand on the program", TKeysMove::Offer, TKeysOn::Nobody, THand::Ours, kOffer,
     true, kKeysNow, false, true},
    {"an offer bearing no time, the user typing elsewhere", TKeysMove::Offer, TKeysOn::Nobody, THand::Elsewhere, 0,
     true, std::nullopt},
    // An offer that follows the user's own press to the window manager (its
    // Alt+Tab, a click on its task bar, a pager's request) is the user's
    // choice, in a restart's guard too; the program's own moves are not.
    {"an offer after a restart, following the user's Alt+Tab", TKeysMove::Offer, TKeysOn::AnotherProgram,
     THand::Elsewhere, kOffer, true, kOffer, false, true, true},
    {"an offer after a restart, following the user's Alt+Tab, keys with nobody", TKeysMove::Offer, TKeysOn::Nobody,
     THand::Elsewhere, kOffer, true, kKeysNow, false, true, true},
    {"an offer bearing no time, following a pager's request", TKeysMove::Offer, TKeysOn::AnotherProgram,
     THand::Elsewhere, 0, true, kKeysNow, false, true, true},
    {"an offer to a window shown unasked, following a click on the task bar", TKeysMove::Offer, TKeysOn::AnotherProgram,
     THand::Elsewhere, kOffer, true, kOffer, true, false, true},
    {"the program's own move after the user's press to the window manager", TKeysMove::Program, TKeysOn::AnotherProgram,
     THand::Elsewhere, 0, true, std::nullopt, false, true, true},
    {"from nobody after the user's press to the window manager", TKeysMove::FromNobody, TKeysOn::Nobody,
     THand::Elsewhere, 0, true, std::nullopt, false, true, true},
    // SDL's own focus of a window it shows, given back.
    {"given back while SDL's focus stands", TKeysMove::GiveBack, TKeysOn::ThisWindow, THand::Elsewhere, 0, true,
     kKeysNow},
    {"not given back once moved on", TKeysMove::GiveBack, TKeysOn::AnotherProgram, THand::Elsewhere, 0, true,
     std::nullopt},
    // A window manager restarting while the user types in another program:
    // keys it gave the program, or left with nobody, go back there.
    {"given back from nobody in a restart's guard", TKeysMove::GiveBack, TKeysOn::Nobody, THand::Elsewhere, 0, true,
     kKeysNow, false, true},
    {"not given back from nobody without a restart", TKeysMove::GiveBack, TKeysOn::Nobody, THand::Elsewhere, 0, true,
     std::nullopt},
    {"not given back from nobody once the hand is on the program", TKeysMove::GiveBack, TKeysOn::Nobody, THand::Ours, 0,
     true, std::nullopt, false, true},
    {"not given back from one of the program's other windows", TKeysMove::GiveBack, TKeysOn::Ours, THand::Elsewhere, 0,
     true, std::nullopt, false, true},
    // Without a window manager a press in another program's window takes
    // the keys there.
    {"a press in another program's window", TKeysMove::HandAway, TKeysOn::ThisWindow, THand::Elsewhere, 0, true,
     kKeysNow},
    {"a press to the program", TKeysMove::HandAway, TKeysOn::ThisWindow, THand::Ours, 0, true, std::nullopt},
    {"the keys not the program's", TKeysMove::HandAway, TKeysOn::Nobody, THand::Elsewhere, 0, true, std::nullopt},
};

TEST(KeysFollowTheHand, EachMoveOfTheKeysAsTheUsersHandWent)
{
    for (const TCase& t : kCases) {
        TKeysCase c;
        c.move = t.move;
        c.on = t.on;
        c.hand = t.hand;
        c.handTime = t.hand == THand::Nowhere ? 0 : kHand;
        c.offerTime = t.offerTime;
        c.programPress = kProgram;
        c.hadKeys = t.hadKeys;
        c.unasked = t.unasked;
        c.restarted = t.restarted;
        c.toManager = t.toManager;
        EXPECT_EQ(KeysFollowTheHand(c), t.expected) << t.what;
    }
}

// The restart's guard: one rule ends it, for the record's thread and the
// program's loop alike. Each case is the guard for the xterm's window (7),
// started with 2 presses to the window manager and 3 buttons counted, ending
// at 5000, and the desktop at a later moment.
struct TGuardCase {
    const char* what;
    std::int64_t now;
    unsigned long toManager;
    unsigned long buttons;
    THand hand;
    unsigned long handWindow;
    const char* expected;  // nullptr: the guard lasts
};

constexpr unsigned long kXterm = 7;

const TGuardCase kGuardCases[] = {
    {"the user types on in the xterm", 4999, 2, 3, THand::Elsewhere, kXterm, nullptr},
    {"its time is up", 5000, 2, 3, THand::Elsewhere, kXterm, "its time is up"},
    {"Alt+Tab, or a task bar's request", 1000, 3, 3, THand::Elsewhere, kXterm, "the user went to the window manager"},
    {"a button pressed in the xterm", 1000, 2, 4, THand::Elsewhere, kXterm, "the user pressed a button"},
    {"a button, then a key in the xterm", 1000, 2, 4, THand::Elsewhere, kXterm, "the user pressed a button"},
    {"the hand on the program", 1000, 2, 3, THand::Ours, 0, "the user's hand left the window"},
    {"the hand in another program's window", 1000, 2, 3, THand::Elsewhere, 9, "the user's hand left the window"},
    {"the user's choice outlasts the time", 6000, 3, 3, THand::Elsewhere, kXterm,
     "the user went to the window manager"},
};

TEST(KeysFollowTheHand, TheRestartsGuardEndsByOneRule)
{
    for (const TGuardCase& t : kGuardCases) {
        sdlx11::TRestartGuardCase c;
        c.now = t.now;
        c.endsAt = 5000;
        c.toManager = t.toManager;
        c.toManagerAtStart = 2;
        c.buttons = t.buttons;
        c.buttonsAtStart = 3;
        c.hand = t.hand;
        c.handWindow = t.handWindow;
        c.guardWindow = kXterm;
        const char* why = sdlx11::RestartGuardEnds(c);
        EXPECT_EQ(std::string(why != nullptr ? why : "lasts"),
                  std::string(t.expected != nullptr ? t.expected : "lasts"))
            << t.what;
    }
}

}  // namespace
