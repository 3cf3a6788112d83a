# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# Typing after the window's own minimise and a restore from outside: the
# message box that had the keyboard before has it again, and a click into it
# and typing work too. With a window manager the restore is asked as
# wmctrl -a asks it: the
# window manager to activate the window, then the window mapped (which brings
# back a window iconic or withdrawn); without one the window comes back by
# itself. Each line typed is sent with Enter and read back from the server.

# The lines the server got, in order.
sent_lines() {
  (request_log | grep -a -o '&message=[^&]*&room=[^&]*&command=send-message' || true) |
    sed 's/^&message=//; s/&room=.*//'
}
# The lines the server got since `before` lines, joined by spaces.
sent_since() { sent_lines | tail -n +$((before + 1)) | tr '\n' ' ' | sed 's/ $//'; }
line_reaches_server() { # line what
  local got
  got=$(await_text "$1" 30 sent_since) || fail "$2: the server got \"$got\", not \"$1\""
}
geometry "$main"
read -r m_id m_x m_y m_w m_h <<<"$g_id $g_x $g_y $g_w $g_h"
before=$(sent_lines | wc -l)

# The message box has the keyboard, then the title bar's minimise button.
click_in "$main" 400 730
x type beforeminimise$'\n'
line_reaches_server beforeminimise "typed before the minimise"
before=$(sent_lines | wc -l)
click_in "$main" -54 18
if [ "$WM" = none ]; then
  x until "$main" "$m_x" "$m_y" "$m_w" "$m_h" || fail "without a window manager, the minimised window is not back"
else
  x gone "$main" || fail "minimise leaves the main window on the screen"
  x activate "$m_id"
  x map "$m_id"
  x until "$main" "$m_x" "$m_y" "$m_w" "$m_h" || fail "the restored window is not where it was"
fi
x focused "$main" || fail "the restored window does not have the keyboard"
x unpainted "$main" 16 >/dev/null || fail "the restored window is not painted"

# Typed at once: the keys go to the message box, which had them before.
x type afterrestore$'\n'
line_reaches_server afterrestore "typed after the restore"
before=$(sent_lines | wc -l)
# A click into the box, then typing.
click_in "$main" 400 730
x type afteraclick$'\n'
line_reaches_server afteraclick "typed after a click into the message box"
shot typing-after-minimise "$main"
