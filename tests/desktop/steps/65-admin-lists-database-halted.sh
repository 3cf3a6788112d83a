# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# The administration lists with columns the window works out itself, first
# opened while the database is halted: Currency Administration and User
# Administration do not open, and the error box says why. Once the database
# is back each opens with those columns filled for every row, as at a first
# opening that worked: every pair's Status, every account's User Type and
# Account Status. (A first opening that failed used to leave them empty
# until the program restarted.) The step comes before step 70, which opens
# these windows first.

# How many points of the line y across a cell (x to x+w-1, the window's
# coordinates) differ from the cell's first point, its background: none for
# a cell without text.
inked() { # title x y w
  geometry "$1"
  local background
  background=$(x pixel $((g_x + $2)) $((g_y + $3)))
  x count $((g_x + $2 + 1)) $((g_y + $3)) $(($4 - 1)) 1 "!$background"
}
# Every row's cell of a column shows text: the rows from the first row's
# middle (first_y) a row height apart.
column_filled() { # title column x w rows
  local row y n
  for ((row = 0; row < $5; row++)); do
    y=$((first_y + row * row_h))
    for n in $(inked "$1" "$3" $((y - 2)) "$4") $(inked "$1" "$3" "$y" "$4"); do
      [ "$n" -gt 0 ] && continue 2
    done
    shot "$(echo "$1-$2" | tr ' A-Z' '-a-z')-empty" "$1"
    fail "\"$1\" shows row $((row + 1)) of its $2 column empty after the database came back"
  done
}

lists=("161:Currency Administration" "119:User Administration")
"$root/tools/test-server" halt "$work/db"
for entry in "${lists[@]}"; do
  title=${entry#*:}
  tools_click "${entry%%:*}" "for \"$title\" while the database is halted"
  x find Marrowgate >/dev/null || fail "no error box for \"$title\" while the database is halted"
  shot "$(echo "$title" | tr ' A-Z' '-a-z')-database-halted" Marrowgate
  x key Return
  x gone Marrowgate || fail "the error box stays after Enter"
  x gone "$title" || fail "\"$title\" opened without its list"
done
"$root/tools/test-server" resume "$work/db"

# The grids' rows are 17 pixels apart; first_y is the middle of the first
# row's text, in the window's coordinates.
row_h=17
tools_item 161 "Currency Administration"
x steady "Currency Administration" >/dev/null || fail "Currency Administration does not hold still"
shot currency-administration-database-back "Currency Administration"
first_y=60
column_filled "Currency Administration" Status 129 50 "$(server_sql "select count(*) from currency_pair_tbl")"
x key Escape
x gone "Currency Administration" || fail "Escape does not close \"Currency Administration\""

tools_item 119 "User Administration"
x steady "User Administration" >/dev/null || fail "User Administration does not hold still"
shot user-administration-database-back "User Administration"
first_y=140
users=$(server_sql "select count(*) from user_tbl")
column_filled "User Administration" "User Type" 69 60 "$users"
column_filled "User Administration" "Account Status" 463 50 "$users"
x key Escape
x gone "User Administration" || fail "Escape does not close \"User Administration\""
