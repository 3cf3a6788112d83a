# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# Text of two lines on the X desktop's clipboard, its first word written
# decomposed ("Zu" + U+0308 + "rich", as files and pages of other systems
# give it), pasted into the message box with Ctrl+V and sent with Enter: the
# server gets the letter the code page has ("Z\xFCrich", not "Zu?rich") and
# the line break as <BR>, and the sender's own page shows the two lines as
# the other members' pages do, the break as <BR>.

# Another program owns the clipboard: a Tk program, no window shown, until
# the step ends.
python3 -c '
import tkinter
root = tkinter.Tk()
root.withdraw()
root.clipboard_clear()
root.clipboard_append("Zu\u0308rich first\nsecond line")
root.mainloop()
' &
owner=$!
pids+=("$owner")
copied=""
for _ in $(seq 1 100); do
  copied=$(x clipboard 1 2>/dev/null) || true
  [ "$copied" = $'Zu\xcc\x88rich first\nsecond line' ] && break
  sleep 0.1
done
[ "$copied" = $'Zu\xcc\x88rich first\nsecond line' ] || fail "the clipboard's owner did not start (\"$copied\")"

click_in "$main" 400 730
x key ctrl+v
x key Return
idle
sent=""
for _ in $(seq 1 100); do
  sent=$( (request_log | grep -a -c $'&message=Z\xfcrich first<BR>second line&room=') || true)
  [ "$sent" = 1 ] && break
  sleep 0.1
done
kill "$owner" 2>/dev/null || true
wait "$owner" 2>/dev/null || true
[ "$sent" = 1 ] || fail "the server did not get the pasted line with its letter and line break whole: $(request_log |
  grep -a -o '&message=[^&]*rich[^&]*&' | cat -v)"
page_file=$(grep -a -l 'rich first' "$folder"/*.html | head -n 1) || true
[ -n "$page_file" ] || fail "no chat page shows the pasted line"
grep -a -q $'>Z\xfcrich first<BR>second line</TD>' "$page_file" ||
  fail "the sender's page shows the pasted line as: $(grep -a -o '>Z[^<]*rich first.*second line' "$page_file" | cat -v)"
shot chat-pasted-letters "$main"
