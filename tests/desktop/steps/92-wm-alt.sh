# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# An Alt that the window manager takes opens no menu. With Alt+V bound by
# the window manager (openbox given a key binding of its own; without a
# window manager a binding of mg-xdesk's, as a window manager makes it),
# Alt+V typed in the chat box and then "thanks": the letters are in the
# chat box and no menu opens. Under openbox, an Alt+right-click too, which
# the window manager takes (its binding raises the window): the letters
# typed after it are in the chat box as well; under i3 (given Alt+V in its
# configuration) an Alt+right-drag on the window, which sizes it.
rc="$work/openbox-alt-v.xml"
# The chat box, below the window's top (under i3 near its bottom).
find_chat_box
replace_wm() { # openbox options
  local check
  check=$(x wmcheck)
  "$WM" --replace "$@" --sm-disable --debug >>"$work/wm.log" 2>&1 &
  wm_pid=$!
  pids+=("$wm_pid")
  x newwm "$check" || fail "$WM --replace $* does not take over: $(tail -n 5 "$work/wm.log")"
  # The new window manager takes the windows over one by one and then
  # gives the keyboard back: input sent before that goes nowhere.
  x focused "$main" || fail "the main window does not have the keyboard after $WM --replace $*"
}
# Letters typed after what the window manager took: in the chat box, and
# no menu open.
letters_in_chat_box() { # what the window manager took, picture's name
  x type thanks
  shot "$2" "$main"
  typed=$(chat_box_text)
  if ! x nopopup 1 >/dev/null; then
    shot wm-alt-menu
    fail "a menu opens on the letters typed after $1"
  fi
  [ "$typed" = thanks ] ||
    fail "the letters typed after $1 are not in the chat box: \"$typed\" (shown: $(x stack | tr '\n' '|'))"
}

if [ "$WM" = none ]; then
  x bind v
elif [ "$WM" = openbox ]; then
  sed 's|<keyboard>|<keyboard><keybind key="A-v"><action name="Execute"><command>true</command></action></keybind>|' \
    /etc/xdg/openbox/rc.xml >"$rc"
  replace_wm --config-file "$rc"
fi
click_in "$main" 400 "$chat_y" # the chat box
x key alt+v
letters_in_chat_box "an Alt+V the window manager took" wm-alt-v
if [ "$WM" = none ]; then
  x unbind v
elif [ "$WM" = i3 ]; then
  # i3's Alt+right-drag on the window sizes it: the button is the window
  # manager's, and the Alt let go after it is no Alt alone. The drag ends
  # where it began, the window at its size.
  geometry "$main"
  x press alt
  x down $((g_x + 400)) $((g_y + 300)) 3
  x move $((g_x + 340)) $((g_y + 320))
  x move $((g_x + 400)) $((g_y + 300))
  x up $((g_x + 400)) $((g_y + 300)) 3
  x release alt
  letters_in_chat_box "an Alt+right-drag the window manager took" wm-alt-right-drag
else
  geometry "$main"
  x press alt
  x down $((g_x + 400)) $((g_y + 730)) 3
  x up $((g_x + 400)) $((g_y + 730)) 3
  x release alt
  letters_in_chat_box "an Alt+right-click the window manager took" wm-alt-right-click
  replace_wm
fi
x focused "$main" || fail "the main window does not have the keyboard after the step"
