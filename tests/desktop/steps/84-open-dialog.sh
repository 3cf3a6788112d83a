# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# The open dialog: Tools > Version Manager > Add opens the patch upload
# window, whose Browse shows the platform's open dialog. A folder's path
# typed in its file-name box and Enter show that folder: its sub-folder
# first, then the files of the "exe" filter ("readme.txt" stays out); a
# double click on a file chooses it and the upload window shows its path.
# The upload window and the Version Manager close by their buttons.
#
# The dialog's window: a frame of 4 pixels and a caption of 19 around its
# client area; the list's rows start 61 + 2 + 19 pixels below the window's
# top and are 17 high (the headless tests pin the layout).
patches="$work/patches"
mkdir -p "$patches/older"
printf 'MZ patch 1.2' >"$patches/patch-1.2.exe"
printf 'MZ patch 1.3' >"$patches/Patch-1.3.EXE"
printf 'notes' >"$patches/readme.txt"
row_y() { echo $((82 + 17 * $1 + 8)); } # the middle of a row of the list

tools_item 212 "Version Manager"
click_in "Version Manager" 115 369 # Add
x find "Upload Patch" 30 >/dev/null || fail "Add does not open the upload window"
geometry "Upload Patch"
file_box=("$((g_x + 114))" "$((g_y + 80))" 190 13)
empty_ink=$(x ink "${file_box[@]}" 0 0)
click_in "Upload Patch" 361 86 # Browse
x find "Open" 30 >/dev/null || fail "Browse shows no open dialog"
x top "Open" || fail "the open dialog is not on top"

x type "$patches"
x key Return
geometry "Open"
x ink $((g_x + 34)) $((g_y + $(row_y 2) - 7)) 150 14 20 >/dev/null ||
  fail "the open dialog does not list the typed folder's files"
if x ink $((g_x + 34)) $((g_y + $(row_y 3) - 7)) 150 14 1 0 >/dev/null 2>&1; then
  fail "the open dialog lists a file the \"exe\" filter leaves out"
fi
shot open-dialog "Open"

x dclick $((g_x + 60)) $((g_y + $(row_y 2)))
x gone "Open" || fail "a double click on a file does not end the open dialog"
x ink "${file_box[@]}" $((empty_ink + 100)) >/dev/null ||
  fail "the upload window does not show the chosen file"
shot open-dialog-chosen "Upload Patch"

click_in "Upload Patch" 265 163 # Cancel
x gone "Upload Patch" || fail "Cancel does not close the upload window"
click_in "Version Manager" 415 369 # Close
x gone "Version Manager" || fail "Close does not close the Version Manager"
