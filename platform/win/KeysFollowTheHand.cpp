// Who may move the keyboard focus, and when (see KeysFollowTheHand.h).
#include "platform/win/KeysFollowTheHand.h"

namespace sdlx11 {

std::optional<unsigned long> KeysFollowTheHand(const TKeysCase& c)
{
    const bool onOurs = c.on == TKeysOn::ThisWindow || c.on == TKeysOn::Ours;
    switch (c.move) {
    case TKeysMove::GiveBack:
        // Only where SDL's focus still is: the user may have moved the keys
        // since. Keys a restarting window manager left with nobody go back
        // too, while the user's hand is in that program.
        if (c.on == TKeysOn::ThisWindow || (c.on == TKeysOn::Nobody && c.restarted && c.hand == THand::Elsewhere))
            return kKeysNow;
        return std::nullopt;
    case TKeysMove::HandAway:
        if (onOurs && c.hand == THand::Elsewhere)
            return kKeysNow;
        return std::nullopt;
    case TKeysMove::Offer:
        // A window manager offers the keys for the user (a click on a
        // frame, a task bar, a key of its own). A window the program showed
        // while the user worked in another program declines an offer that
        // answers no press of the user's (a window manager that focuses
        // every new window), as long as the user's last press went
        // elsewhere. From another program's window the keys move at the
        // offer's own time: the server refuses an offer read after the user
        // put them there.
        // A window manager that restarted while the user worked in another
        // program offers the keys on its own, as does one whose offer bears
        // no time (CurrentTime). An offer that follows the user's own press
        // to the window manager answers it, whatever time it bears.
        if (!c.toManager && c.offerTime != c.handTime &&
            ((c.unasked && (c.hand == THand::Elsewhere || c.hand == THand::Nowhere)) ||
             (c.hand == THand::Elsewhere && (c.restarted || c.offerTime == 0))))
            return std::nullopt;
        if (c.on == TKeysOn::AnotherProgram)
            return c.offerTime;
        return kKeysNow;
    case TKeysMove::FromNobody:
        if (c.on != TKeysOn::Nobody)
            return std::nullopt;
        break;
    case TKeysMove::Program: break;
    }
    // The program's own move: free between its windows, for its first
    // window and for the user's last press that went to it; never from
    // another program or from nobody while that press went elsewhere.
    if (onOurs || !c.hadKeys || c.hand == THand::Ours)
        return kKeysNow;
    if (c.hand == THand::Elsewhere)
        return std::nullopt;
    // No press since the record started, or no record: the program's own
    // guesses. From another program only at the time of the program's last
    // press, which the server grants only when it came after that program
    // took the keys; from nobody at once.
    if (c.on == TKeysOn::AnotherProgram) {
        if (c.programPress != 0)
            return c.programPress;
        return std::nullopt;
    }
    return kKeysNow;
}

const char* RestartGuardEnds(const TRestartGuardCase& c)
{
    // What the user chose comes first: the window manager's next move is
    // theirs.
    if (c.toManager != c.toManagerAtStart)
        return "the user went to the window manager";
    if (c.buttons != c.buttonsAtStart)
        return "the user pressed a button";
    if (c.hand != THand::Elsewhere || c.handWindow != c.guardWindow)
        return "the user's hand left the window";
    if (c.now >= c.endsAt)
        return "its time is up";
    return nullptr;
}

}  // namespace sdlx11
