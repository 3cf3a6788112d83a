#!/usr/bin/env bash
PS4='+ $EPOCHREALTIME '; set -x
# The program on a desktop as a user meets it: the real program on a virtual
# X server (Xvfb, 1600x1000 unless MG_DESKTOP_SCREEN says), with a window
# manager (openbox) or without one, driven only through the X server (mg-xdesk
# sends XTest input and reads the screen back). This script sets up the desktop and starts the program; the
# steps are the files of steps/, sourced in the order of their names (the
# login first, the rounds of administration windows last). Each step starts
# and ends with the main window shown, not maximised, and no other window
# open. The program must end with exit code 0 and no X error. A picture of
# each step goes to SHOTS_DIR (desktop-<wm>-*.png); a one-colour picture
# fails.
#
#   desktop PROGRAM COMMAND_SERVER XDESK SHOTS_DIR openbox|fluxbox|none [ROUNDS]
#
# MG_DESKTOP_STEPS, a pattern of step names (default "*"), runs only the
# steps that match it after the login ("3*", "*calendar*"): for working on
# one step.
#
# MG_DESKTOP_SCREEN, WIDTHxHEIGHT, the screen's size (default 1600x1000, the
# size the steps of steps/ are written for). On another size the login of
# steps/ runs, then only the steps of screens/WIDTHxHEIGHT/ (what that size
# of screen shows the user: a laptop's screen smaller than the windows'
# design sizes, a large one a window maximised over); their pictures are
# desktop-WIDTHxHEIGHT-<wm>-*.png.
set -euo pipefail
PROGRAM=${1:?program}
DOUBLE=${2:?command server}
XDESK=${3:?mg-xdesk}
SHOTS=${4:?screenshot folder}
WM=${5:?openbox or none}
ROUNDS=${6:-${MG_DESKTOP_ROUNDS:-20}}
DRIVER=unused
export PATH=$PATH:/usr/bin:/usr/sbin

missing=""
command -v Xvfb >/dev/null || missing="Xvfb"
[ "$WM" = none ] || command -v "$WM" >/dev/null || missing="$missing $WM"
if [ -n "$missing" ]; then
  [ -n "${CI:-}" ] && { echo "desktop: missing: $missing" >&2; exit 1; }
  echo "desktop: skipped: missing $missing" >&2
  exit 77
fi

# shellcheck source=tests/e2e/suite.sh
. "$(dirname "$0")/../e2e/suite.sh"
SCREEN=${MG_DESKTOP_SCREEN:-1600x1000}
[[ $SCREEN =~ ^([0-9]+)x([0-9]+)$ ]] || { echo "desktop: MG_DESKTOP_SCREEN is WIDTHxHEIGHT, not \"$SCREEN\"" >&2; exit 1; }
screen_w=${BASH_REMATCH[1]}
screen_h=${BASH_REMATCH[2]}
# The pictures' names: the default screen's keep their old names.
tag=$WM
[ "$SCREEN" = 1600x1000 ] || tag=$SCREEN-$WM
rm -f "$SHOTS"/desktop-"$tag"-*

# --- The desktop ---------------------------------------------------------
exec 5>"$work/display"
Xvfb -displayfd 5 -screen 0 "${SCREEN}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 5>&-
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n 1 "$work/display")"
# The window manager's process is wm_pid (a step may stop it, start another
# or have one replace it, and leaves wm_pid naming the one that runs).
wm_pid=""
if [ "$WM" = fluxbox ]; then
  # fluxbox reads and writes its settings in the home folder: one of its
  # own, so that it starts as a new user's does (with its system tray, which
  # the program minimises into), whatever the machine's user set; its
  # toolbar hidden, a window above every other whose parts (the program's
  # tray icon docked in it) would be taken for the topmost window.
  mkdir -p "$work/fluxbox-home/.fluxbox"
  echo "session.screen0.toolbar.visible: false" >"$work/fluxbox-home/.fluxbox/init"
  HOME="$work/fluxbox-home" fluxbox -log "$work/wm.log" >>"$work/wm.log" 2>&1 &
  wm_pid=$!
  pids+=("$wm_pid")
  "$XDESK" wm 20 || fail "$WM did not start: $(cat "$work/wm.log")"
elif [ "$WM" != none ]; then
  "$WM" --sm-disable --debug >"$work/wm.log" 2>&1 &
  wm_pid=$!
  pids+=("$wm_pid")
  "$XDESK" wm 20 || fail "$WM did not start: $(cat "$work/wm.log")"
fi

# mg-xdesk serves the whole run from one process (a process per command
# cost more than the commands): a command goes to it through one pipe, its
# output and exit code come back through another.
mkfifo "$work/xdesk.in" "$work/xdesk.out"
"$XDESK" serve <"$work/xdesk.in" >"$work/xdesk.out" &
pids+=($!)
exec 7>"$work/xdesk.in" 8<"$work/xdesk.out"
xdesk() {
  local line
  printf '%s\0' "$@" $'\001' >&7
  while IFS= read -r line <&8; do
    case $line in
      "mg-xdesk: status "*) return "${line#mg-xdesk: status }" ;;
      *) printf '%s\n' "$line" ;;
    esac
  done
  echo "desktop: mg-xdesk ended" >&2
  return 2
}
# The program says when it is idle (run with MG_IDLE_REPORT): its loop waits
# for the user with nothing to do, what it painted on the server (see
# `mg-xdesk idle`). Each command that reads the screen or what the window
# manager keeps first waits for that, after the input sent before it
# (`idle`), however long the program takes: a step sends its input and
# judges what the program made of it once it is done. What the readings
# still wait for is what happens outside the program: a window manager
# mapping or focusing a window the program asked for, the double's, a
# notice that comes with the next refresh. The ceiling only catches a hang.
idle_ceiling=300
# Set while a step holds the window manager still (it answers nothing then).
wm_held=""
# The last input sent, for the message of a program that does not get idle.
last_input="nothing yet"
idle() {
  xdesk idle "$idle_ceiling" ${wm_held:+nowm} >/dev/null ||
    fail "the program is not idle $idle_ceiling s after: $last_input"
}
# The commands that only read, as mg-xdesk knows them: "program" for those
# that read what the program did, "server" for those that wait on the
# server or the window manager alone; any other sends input.
declare -A reading=()
while read -r name kind; do
  reading[$name]=$kind
done < <(xdesk reading)
[ "${reading[find]:-}" = program ] || { echo "desktop: mg-xdesk did not say which commands read" >&2; exit 1; }
x() {
  case ${reading[$1]:-} in
    program) idle ;;
    server) ;;
    *) last_input="$*" ;;
  esac
  xdesk "$@"
}
steps_dir="$(dirname "$0")/steps"
# The steps after the login: those of steps/ on the default screen, those of
# screens/WIDTHxHEIGHT/ on another.
after_login_dir=$steps_dir
if [ "$SCREEN" != 1600x1000 ]; then
  after_login_dir="$(dirname "$0")/screens/$SCREEN"
  [ -d "$after_login_dir" ] || { echo "desktop: no steps for a $SCREEN screen ($after_login_dir)" >&2; exit 1; }
fi
# A failure keeps a picture of the screen and the program's last words,
# and ends the run from wherever it is called (a command substitution too).
fail() {
  xdesk shot "$SHOTS/desktop-$tag-failed.png" >/dev/null 2>&1 || true
  echo "desktop: $*" >&2
  if [ -f "$work/program.err" ]; then
    (grep -a -v "^trace " "$work/program.err" || true) | tail -n 20 >&2
    # The display's last notices and requests, and the window manager's.
    (grep -a "^trace " "$work/program.err" || true) | tail -n 80 >&2
  fi
  if [ -f "$work/wm.log" ]; then
    (grep -a "net_wm_state\|Normal hints\|Granting" "$work/wm.log" || true) | tail -n 20 >&2
  fi
  # Where the program's own thread is, if it still runs: a step that waited
  # in vain for it shows whether it was busy, waiting, or deaf to input.
  if [ -n "${program_pid:-}" ] && kill -0 "$program_pid" 2>/dev/null && command -v gdb >/dev/null; then
    echo "desktop: the program's thread now:" >&2
    timeout 60 gdb -p "$program_pid" -batch -nx -ex "thread 1" -ex bt 2>/dev/null | grep -a "^#" | head -n 40 >&2 || true
  fi
  [ "$BASHPID" = "$$" ] || kill -s TERM "$$"
  exit 1
}
shots=0
shot() { # name [title]
  shots=$((shots + 1))
  x shot "$SHOTS/desktop-$tag-$(printf %02d $shots)-$1.png" "${@:2}" || fail "picture $1: see above"
}
geometry() { # title -> id x y w h in g_*
  local line
  line=$(x find "$1") || fail "no window \"$1\" (shown: $(x stack | tr '\n' '|'))"
  read -r g_id g_x g_y g_w g_h <<<"$line"
}
within_screen() { # title what: the window lies wholly on the screen
  geometry "$1"
  if [ "$g_x" -lt 0 ] || [ "$g_y" -lt 0 ] || [ $((g_x + g_w)) -gt "$screen_w" ] || [ $((g_y + g_h)) -gt "$screen_h" ]; then
    fail "$2 does not lie within the ${SCREEN} screen: at $g_x,$g_y, ${g_w}x$g_h"
  fi
}
# Waits until a reading of what the program did (a count on the server, a
# stored value) is the expected text: once the program is idle it has had
# the double's answer, and the double writes before it answers; the reading
# is made again for a while all the same (the double is not the program).
# Prints the last reading; false when it never was the expected one.
await_text() { # expected seconds command...
  local expected=$1 tries=$(($2 * 10)) reading="" matched=1
  shift 2
  idle
  while :; do
    reading=$("$@") && [ "$reading" = "$expected" ] && matched=0 && break
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || break
    sleep 0.1
  done
  printf '%s\n' "$reading"
  return "$matched"
}
click_in() { # title dx dy: a click at (dx, dy) of the window; dx < 0 counts from the right edge
  geometry "$1"
  local at_x=$((g_x + $2))
  [ "$2" -lt 0 ] && at_x=$((g_x + g_w + $2))
  x click "$at_x" $((g_y + $3))
}

# --- The program, from a program folder of its own -----------------------
folder="$work/program"
mkdir -p "$folder"
cp "$PROGRAM" "$folder/"
program_dir=$(dirname "$PROGRAM")
cp "$program_dir/brantor.sui" "$folder/"
for sub in sounds resources; do [ -d "$program_dir/$sub" ] && cp -r "$program_dir/$sub" "$folder/"; done
export XDG_CONFIG_HOME="$work/config"
# Every program the run starts reports when it is idle.
export MG_IDLE_REPORT=1
MG_TRACE_DISPLAY=1 MG_DISPLAY=sdl "$folder/$(basename "$PROGRAM")" >"$work/program.out" 2>"$work/program.err" &
program_pid=$!
pids+=("$program_pid")
main="Kestrune Forex Traders Desktop*"

# The Tools menu opened by a click on it. A click the main window refuses
# because a modal run has not ended yet (the login's, which the
# initialisation runs inside) rings the bell and is made again; a click
# lost without the bell fails.
open_tools_menu() { # what it is opened for
  local rung=0 _
  x bells >/dev/null
  for _ in $(seq 1 10); do
    click_in "$main" 53 43
    x popup >/dev/null && return 0
    rung=$(x bells)
    [ "$rung" -gt 0 ] || break
  done
  fail "the Tools menu does not open ($1; the bell rang $rung times after the last click)"
}

# An item of the Tools menu, chosen by the mouse; the rows are the items'
# offsets below the main window's top.
tools_click() { # row offset below the window's top, what it is opened for
  open_tools_menu "${2:-for the item at $1}"
  # As a hand does: onto the item, then the click.
  geometry "$main"
  x move $((g_x + 104)) $((g_y + $1))
  x click $((g_x + 104)) $((g_y + $1))
}
tools_item() { # row offset below the window's top, title
  tools_click "$1" "for \"$2\""
  x find "$2" >/dev/null || fail "\"$2\" did not open"
  # The menu is gone before the window is used (a pop-up of the window
  # must not be taken for the menu).
  x nopopup || fail "the Tools menu stays open after \"$2\" opened"
}
windows=("68:User Preferences" "89:System Settings" "119:User Administration" "140:Signal Administrator"
  "161:Currency Administration" "182:Strategy Administration" "212:Version Manager")

# --- The steps ------------------------------------------------------------
# Each step's time goes to the test's output.
run_step() { # file
  local started=$SECONDS
  # shellcheck source=/dev/null
  . "$1"
  echo "desktop: $tag: $(basename "$1" .sh): $((SECONDS - started)) s"
}
run_step "$steps_dir/10-login.sh"
for step in "$after_login_dir"/[0-9]*.sh; do
  name=$(basename "$step" .sh)
  [ "$name" = 10-login ] && continue
  # shellcheck disable=SC2053 # the pattern is meant to match
  [[ $name == ${MG_DESKTOP_STEPS:-*} ]] || continue
  run_step "$step"
done

# The title bar's close button ends the program (its windows go at once;
# the sanitizers' leak check at the end takes its while on a busy machine:
# over two minutes on two cores shared with other work, so the wait only
# catches a program that does not end).
click_in "$main" -15 18
status=0
for _ in $(seq 1 6000); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$program_pid" 2>/dev/null; then fail "the program did not end after its close button"; fi
wait "$program_pid" || status=$?
if grep -q "X error" "$work/program.err"; then
  fail "X errors: $(grep "X error" "$work/program.err" | head -5)"
fi
[ "$status" = 0 ] || fail "the program ended with code $status"
if [ "$SCREEN" = 1600x1000 ]; then
  echo "desktop: $WM: passed ($ROUNDS rounds)"
else
  echo "desktop: $tag: passed"
fi
