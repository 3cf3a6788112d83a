# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# The chat page after forty lines, most of them from one sender (the line
# whose filler cell sits beside the time stamp), fits its view: no
# horizontal scroll bar, the time stamps at the view's right edge. A drag
# over the last line selects it in the selection colours and Ctrl+C puts
# its text on the X desktop's clipboard; a click elsewhere clears it.

# The chat view's client area in the main window (right and bottom
# exclusive): the browser at 8, 8 of its sheet, inside its sunken edge, left
# of its vertical scroll bar.
v_left=17 v_top=90 v_right=1057 v_bottom=646
highlight=0A246A

# The signals room, the first in the list, is the one the lines go to.
click_in "$main" 244 667
list=$(x popup) || fail "the chat-room list did not open on a click"
read -r _ l_x l_y _ l_h <<<"$list"
x click $((l_x + 20)) $((l_y + 1 + (l_h - 2) / 8))
x nopopup || fail "the chat-room list stays open after a choice"

# Forty lines from other members, queued in order on the double by one
# client: they arrive in one refresh, and each reloads the view.
requests=()
for i in $(seq 1 40); do
  sender=testmember
  [ $((i % 10)) = 5 ] && sender=testmember2
  requests+=(--next -H "Content-Type: application/octet-stream" --data-binary
    "$(plist result 0 message "chat-width line $i" username "$sender" date "$(printf '10:00:%02d' "$i")" \
      room 'Trading Signals')"
    "http://$MG_COMMAND_SERVER/__double/notice?username=testadmin&command=CHAT-MESSAGE")
done
curl -fsS "${requests[@]:1}" >/dev/null || fail "the double did not take the chat lines"
page="$folder/Trading_Signals.html"
# They come with the program's next refresh.
for _ in $(seq 1 1200); do
  [ "$(grep -c 'chat-width line' "$page" 2>/dev/null)" = 40 ] && break
  sleep 0.1
done
[ "$(grep -c 'chat-width line' "$page" 2>/dev/null)" = 40 ] || fail "the forty chat lines did not arrive"

geometry "$main"
count() { x count $((g_x + $1)) $((g_y + $2)) "$3" "$4" "$5"; }
# The time stamps' cells and caps end 8 pixels (the page's margin) in from
# the view's right edge: the last two lines' fill a strip just inside it.
stamps() { [ "$(count $((v_right - 14)) $((v_bottom - 96)) 4 96 '!FFFFFF')" -ge 150 ]; }
shot chat-width "$main"
stamps || fail "the time stamps are not at the chat view's right edge"
# No horizontal scroll bar: none of the bars' face colour (as the vertical
# bar's arrow button shows it) in the view's bottom rows.
face=$(x pixel $((g_x + v_right + 3)) $((g_y + v_bottom - 5)))
[ "$(count "$v_left" $((v_bottom - 16)) $((v_right - v_left)) 16 "$face")" = 0 ] ||
  fail "the chat view has a horizontal scroll bar"

# A drag along the last line, past its end, selects it; Ctrl+C copies it.
# Each line that arrives is shown through a picture of the view while the
# page reloads, and a timer 200 ms later scrolls the page down and gives
# the message box the keyboard: the program is idle once the last line's
# turn is over.
x still $((g_x + v_left)) $((g_y + v_top)) $((v_right - v_left)) $((v_bottom - v_top)) >/dev/null ||
  fail "the chat view keeps changing"
line=$((v_bottom - 18))
x drag $((g_x + v_left + 4)) $((g_y + line)) $((g_x + v_left + 400)) $((g_y + line))
selected() { [ "$(count "$v_left" $((line - 8)) 200 16 "$highlight")" -ge 200 ]; }
shot chat-selection "$main"
selected || fail "the dragged line is not shown selected"
x key ctrl+c
copied=$(x clipboard) || fail "Ctrl+C put no text on the clipboard"
[ "$copied" = "chat-width line 40" ] || fail "Ctrl+C copied \"$copied\""
# A click elsewhere in the page clears the selection.
x click $((g_x + v_left + 500)) $((g_y + v_top + 200))
! selected || fail "a click elsewhere leaves the selection"
