# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# Without a window manager the program is the one that moves the keys: a
# click into another program's window (an xterm beside the main window)
# gives that program the keys (the focus back to the pointer, as before the
# program took it), and the letters typed then reach it, none the chat box
# (read after);
# a chat line arriving meanwhile takes nothing back. A click on the main
# window gives it the keys again. (With a window manager it is the window
# manager's to do: step 97.)
[ "$WM" = none ] || return 0
typed="$work/typed-no-wm"
start_xterm 40x4-20-20 "$typed"
read -r t_x t_y <<<"$g_x $g_y"
x click $((t_x + 120)) $((t_y + 30))
x focused "Typing beside" || fail "a click on the xterm does not give it the keys without a window manager"
x type abc
curl -fsS -H "Content-Type: application/octet-stream" --data-binary \
  "$(plist result 0 message "line while typing beside" username testmember date "10:02:00" room 'Trading Signals')" \
  "http://$MG_COMMAND_SERVER/__double/notice?username=testadmin&command=CHAT-MESSAGE" >/dev/null ||
  fail "the double did not take the chat line"
x type def
x key Return
got=$(await_text abcdef 60 cat "$typed") ||
  fail "the letters typed into the xterm without a window manager did not all reach it (it has \"$got\")"
x focused "Typing beside" || fail "the program took the keys back from the xterm"
shot no-wm-click-beside
chat=$(chat_box_text)
[ -z "$chat" ] || fail "letters typed into the xterm without a window manager reached the chat box: \"$chat\""
click_in "$main" 554 14
x focused "$main" || fail "a click on the main window does not give it the keys again"
# The pointer back over the main window, out of the xterm's way.
kill "$beside"
x gone "Typing beside" || fail "the xterm stays"
