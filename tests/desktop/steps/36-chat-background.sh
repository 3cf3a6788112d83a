# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# A chat line arriving while another program's window has the keyboard: the
# program neither takes the keyboard nor comes to the front (its chat timer
# gives the message box the focus, which waits for the user); it asks for
# attention. A click on the program brings it back.

# The signals room, the first in the list, is the one the line goes to.
click_in "$main" 244 667
list=$(x popup) || fail "the chat-room list did not open on a click"
read -r _ l_x l_y _ l_h <<<"$list"
x click $((l_x + 20)) $((l_y + 1 + (l_h - 2) / 8))
x nopopup || fail "the chat-room list stays open after a choice"

geometry "$main"
read -r b_id b_x b_y _ _ <<<"$g_id $g_x $g_y $g_w $g_h"
# Beside the main window, overlapping nothing of it.
other=$(x window "Another program" 1460 700 130 120) || fail "another program's window does not come up"

curl -fsS -H "Content-Type: application/octet-stream" --data-binary \
  "$(plist result 0 message "background line" username testmember date "10:01:00" room 'Trading Signals')" \
  "http://$MG_COMMAND_SERVER/__double/notice?username=testadmin&command=CHAT-MESSAGE" >/dev/null ||
  fail "the double did not take the chat line"
page="$folder/Trading_Signals.html"
# It comes with the program's next refresh.
for _ in $(seq 1 1200); do
  grep -q 'background line' "$page" 2>/dev/null && break
  sleep 0.1
done
grep -q 'background line' "$page" 2>/dev/null || fail "the chat line did not arrive"
# The view reloads, and its timer gives the message box the focus 200 ms
# later: once the program is idle, the view holds still.
x still $((b_x + 17)) $((b_y + 90)) 1040 556 >/dev/null || fail "the chat view keeps changing"
shot chat-background
x focused "Another program" 1 || fail "the chat line took the keyboard from another program"
x top "Another program" 1 || fail "the chat line brought the program to the front"
x urgent "$b_id" || fail "the program does not ask for attention"

x unwindow "$other"
click_in "$main" 554 14
x focused "$main" || fail "a click on the main window does not give it the keyboard"
