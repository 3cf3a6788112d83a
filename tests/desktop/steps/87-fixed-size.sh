# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# A window of fixed size says so to the window manager: About Us (from the
# Help menu, by the keyboard) gives the same least and largest size, lets a
# window manager move and close it only, and the window manager offers it
# neither maximise nor full screen. Asked for either through _NET_WM_STATE
# it stays where it is, as large as it is. Escape closes it.
x key F10 Right Right Down Down Down Return
geometry "About Us"
read -r a_x a_y a_w a_h <<<"$g_x $g_y $g_w $g_h"
shot about-us "About Us"
[ "$(x hints "About Us")" = "$a_w $a_h $a_w $a_h" ] ||
  fail "About Us does not give its size as least and largest: $(x hints "About Us") for ${a_w}x$a_h"
[ "$(x functions "About Us")" = "move close" ] || fail "About Us lets a window manager $(x functions "About Us")"
if [ "$WM" != none ]; then
  allowed=$(x allowed "About Us")
  case " $allowed " in
    *" fullscreen "* | *" maximize_horz "* | *" maximize_vert "*)
      fail "the window manager offers About Us more than its size allows: $allowed"
      ;;
  esac
fi
x fullscreen "About Us"
x maximize "About Us" on
# A change on its way would show once the window manager and the program
# are done with the requests.
x until "About Us" "$a_x" "$a_y" "$a_w" "$a_h" 0 ||
  fail "About Us asked for full screen and maximised moves or changes size ($(x find "About Us"))"
x maximized "About Us" no 0 || fail "About Us stays maximised for the window manager"
x key Escape
x gone "About Us" || fail "Escape does not close \"About Us\""
