# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# After a window manager's crash (MG_DESKTOP_WM_CRASHED): the root still
# names the crashed manager's window, and the program's windows may have
# that manager's ids, that very one too. The program behaves as with no
# window manager, and every window it shows takes the user's clicks and
# keys: a word typed into the chat box reaches it, and User Administration,
# opened from the Tools menu, takes a click into its Username box and a
# word typed there. Only in such a run.
[ -n "$crashed" ] || return 0
find_chat_box
click_in "$main" 400 "$chat_y"
x focused "$main" || fail "a click on the main window does not give it the keys after $crashed's crash"
x type Tenfold
chat=$(chat_box_text)
[ "$chat" = Tenfold ] || fail "the word typed into the chat box after $crashed's crash is not there (it has \"$chat\")"

tools_item 119 "User Administration"
stale_holder "User Administration open"
geometry "User Administration"
# The Username box: 160 x 21 at (16, 79) in the window.
x click $((g_x + 96)) $((g_y + 89))
x focused "User Administration" || fail "a click on User Administration does not give it the keys after $crashed's crash"
x type Harrow
x unclip
x key ctrl+a ctrl+c
typed=$(x clipboard 5) || true
shot user-administration "User Administration"
[ "$typed" = Harrow ] ||
  fail "the word typed into User Administration's Username box after $crashed's crash is not there (it has \"$typed\")"
x key ctrl+a BackSpace
x key Escape
x gone "User Administration" || fail "Escape does not close \"User Administration\""
