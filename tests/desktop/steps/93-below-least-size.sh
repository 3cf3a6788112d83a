# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# The main window given less than its least size (940 x 560) by the X
# server, as a tiling window manager's tile gives it (i3, the window beside
# a terminal): here without a window manager, where the server carries out
# anyone's resize (a window manager keeps the least size it is told, step
# 50). Narrower, lower, and both: the program keeps the size it was given
# and lays its frame out at it: the title bar with its buttons at the right
# edge, the menu bar and the status bar with its size grip in the corner
# stay in view, and scroll bars between them reach the rest of the page.
# Scrolled to each end, the page shows what it shows at the least size along
# that way (the other way at the window's size, less the scroll bar), every
# part of it whole, and the chat box keeps the keyboard (its caret shows as
# it did) through the clicks on the scroll bars. Given its own size back,
# the window shows what it showed before.
if [ "$WM" != none ]; then
  echo "desktop: $tag: 93-below-least-size: the window manager keeps the least size (step 50)"
  return 0
fi
geometry "$main"
read -r n_id n_x n_y n_w n_h <<<"$g_id $g_x $g_y $g_w $g_h"
# The frame's parts, in the window: the title bar and the menu bar above
# row 55, the status bar and the bottom border in the last 22 rows, a border
# of 4 columns left and right; a scroll bar is 16 wide.
least_w=940
least_h=560
top=55
bottom=22
side=4
bar=16
page=$(x steady "$main" 0 "$top" 0 -"$bottom") || fail "the page does not settle"
# The title bar's buttons at the right edge, the status bar's size grip in
# the bottom-right corner.
buttons=$(x steady "$main" $((n_w - 70)) 6 66 24) || fail "the title bar does not settle"
grip=$(x steady "$main" $((n_w - 24)) $((n_h - bottom)) 24 "$bottom") || fail "the status bar does not settle"

# The window at a size on the server, laid out at it by the program: its
# title bar's buttons and its status bar's size grip show at its right edge
# and in its corner.
resized_to() { # width height what
  x resize "$main" "$1" "$2"
  x until "$main" "$n_x" "$n_y" "$1" "$2" || fail "$3: the server does not give the window $1 x $2"
  x same "$main" "$buttons" $(($1 - 70)) 6 66 24 || fail "$3: the title bar's buttons are not at the right edge"
  x same "$main" "$grip" $(($1 - 24)) $(($2 - bottom)) 24 "$bottom" ||
    fail "$3: the status bar's size grip is not in the corner"
  x unpainted "$main" 8 >/dev/null || fail "$3: parts of the window are left black"
}

# Each size below the least size, and the size whose layout its page shows
# scrolled: the least size along the ways it is cut, its own size less the
# scroll bar along the other.
for size in "800 $n_h $least_w $((n_h - bar))" "$n_w 489 $((n_w - bar)) $least_h" "800 489 $least_w $least_h"; do
  read -r w h ref_w ref_h <<<"$size"
  what="${w} x $h"
  hbar=0
  vbar=0
  [ "$w" -ge "$least_w" ] || hbar=$bar
  [ "$h" -ge "$least_h" ] || vbar=$bar
  # The page in view, and how far it scrolls each way.
  view_w=$((w - 2 * side - vbar))
  view_h=$((h - top - bottom - hbar))
  far_x=$((ref_w - w + vbar))
  far_y=$((ref_h - h + hbar))

  resized_to "$ref_w" "$ref_h" "$what, its reference $ref_w x $ref_h"
  # The page's parts at the reference size that each end of the scroll
  # bars shows.
  views=()
  seen=" "
  for at in "0 0" "$far_x 0" "$far_x $far_y" "0 $far_y"; do
    read -r sx sy <<<"$at"
    # Each once: along a way the page does not scroll, its end is its start.
    [[ $seen != *" $sx,$sy "* ]] || continue
    seen+="$sx,$sy "
    sum=$(x steady "$main" $((side + sx)) $((top + sy)) "$view_w" "$view_h") ||
      fail "$what: the page at its reference size does not settle"
    views+=("$sx $sy $sum")
  done

  resized_to "$w" "$h" "$what"
  shot "below-least-$w-$h" "$main"
  bars=$(x steady "$main" 0 0 "$w" "$top") || fail "$what: the title bar and the menu bar do not settle"
  status=$(x steady "$main" 0 $((h - bottom)) 90 18) || fail "$what: the status bar does not settle"
  # Where a click on each scroll bar's track moves the page a page's length
  # (more than it scrolls) towards the far end, or back: beside the arrows.
  right_x=$((w - side - vbar - bar - 12))
  left_x=$((side + bar + 12))
  horz_y=$((h - bottom - hbar / 2))
  down_y=$((h - bottom - hbar - bar - 12))
  up_y=$((top + bar + 12))
  vert_x=$((w - side - vbar / 2))
  sx_now=0
  sy_now=0
  for view in "${views[@]}"; do
    read -r sx sy sum <<<"$view"
    if [ "$sx" != "$sx_now" ]; then
      if [ "$sx" = 0 ]; then x click $((n_x + left_x)) $((n_y + horz_y)); else x click $((n_x + right_x)) $((n_y + horz_y)); fi
      sx_now=$sx
    fi
    if [ "$sy" != "$sy_now" ]; then
      if [ "$sy" = 0 ]; then x click $((n_x + vert_x)) $((n_y + up_y)); else x click $((n_x + vert_x)) $((n_y + down_y)); fi
      sy_now=$sy
    fi
    x same "$main" "$sum" "$side" "$top" "$view_w" "$view_h" || {
      shot "below-least-$w-$h-at-$sx-$sy" "$main"
      fail "$what, scrolled $sx right and $sy down: the page does not show what it shows at $ref_w x $ref_h"
    }
    x same "$main" "$bars" 0 0 "$w" "$top" || fail "$what, scrolled: the title bar or the menu bar scrolls with the page"
    x same "$main" "$status" 0 $((h - bottom)) 90 18 || fail "$what, scrolled: the status bar scrolls with the page"
  done
  shot "below-least-$w-$h-scrolled" "$main"
  # Still the size the server gave: the program did not size it back.
  x until "$main" "$n_x" "$n_y" "$w" "$h" 2 || fail "$what: the program does not keep the size it was given"
done

# The window's own size back: no scroll bars, the page as it was.
resized_to "$n_w" "$n_h" "back to $n_w x $n_h"
x same "$main" "$page" 0 "$top" 0 -"$bottom" || fail "given its size back, the page does not show what it showed"
x move $((n_x + n_w / 3)) $((n_y + n_h / 3))
