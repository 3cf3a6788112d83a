# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# The open dialog: Tools > Version Manager > Add opens the patch upload
# window, whose Browse shows the platform's open dialog. A folder's path
# typed in its file-name box and Enter show that folder: its sub-folder
# first, then the files of the "exe" filter ("readme.txt" stays out); a
# double click on the sub-folder opens it and leaves "File name" empty;
# a double click on a file chooses it and the upload window shows its path.
# The upload window and the Version Manager close by their buttons.
#
# The dialog's window: a frame of 4 pixels and a caption of 19 around its
# client area; the list's rows start 61 + 2 + 19 pixels below the window's
# top and are 17 high (the headless tests pin the layout).
patches="$work/patches"
mkdir -p "$patches/older"
printf 'MZ patch 1.1' >"$patches/older/patch-1.1.exe"
printf 'MZ patch 1.2' >"$patches/patch-1.2.exe"
printf 'MZ patch 1.3' >"$patches/Patch-1.3.EXE"
printf 'notes' >"$patches/readme.txt"
row_y() { echo $((82 + 17 * $1 + 8)); } # the middle of a row of the list

tools_item 212 "Version Manager"
click_in "Version Manager" 115 369 # Add
x find "Upload Patch" >/dev/null || fail "Add does not open the upload window"
geometry "Upload Patch"
file_box=("$((g_x + 114))" "$((g_y + 80))" 190 13)
# The empty box, as the new window painted it.
empty_ink=$(x ink "${file_box[@]}" 0 0)
click_in "Upload Patch" 361 86 # Browse
x find "Open" >/dev/null || fail "Browse shows no open dialog"
x top "Open" || fail "the open dialog is not on top"

# The dialog first lists the folder it starts in, whose rows could answer
# the checks below before the typed path is even read: the typed folder is
# listed once "Look in" has changed to it.
geometry "Open"
look_in=("$((g_x + 104))" "$((g_y + 35))" 300 13)
x ink "${look_in[@]}" 20 >/dev/null || fail "the open dialog's \"Look in\" names no folder"
started_in=$(x still "${look_in[@]}") || fail "the open dialog's \"Look in\" does not settle"
x type "$patches"
x key Return
x differs "${look_in[@]}" "$started_in" >/dev/null ||
  fail "Enter on the typed folder's path does not open it"
x ink $((g_x + 34)) $((g_y + $(row_y 2) - 7)) 150 14 20 >/dev/null ||
  fail "the open dialog does not list the typed folder's files"
if x ink $((g_x + 34)) $((g_y + $(row_y 3) - 7)) 150 14 1 0 >/dev/null 2>&1; then
  fail "the open dialog lists a file the \"exe\" filter leaves out"
fi
shot open-dialog "Open"

# A double click into the folder opens it and nothing more: "Look in" names
# it and the list shows its one file and nothing below (a row highlighted by
# a click taken for two single ones would change the rows too); the file
# that comes under the pointer there is not chosen, "File name" stays
# empty. Backspace goes back up.
rows=($((g_x + 34)) $((g_y + $(row_y 0) - 7)) 150 $((17 * 3)))
name_box=($((g_x + 104)) $((g_y + 317)) 200 13)
looking_in=$(x still "${look_in[@]}") || fail "the open dialog's \"Look in\" does not settle"
x dclick $((g_x + 60)) $((g_y + $(row_y 0)))
x differs "${look_in[@]}" "$looking_in" >/dev/null || fail "a double click on a folder does not open it"
x still "${rows[@]}" >/dev/null || fail "the opened folder's list does not settle"
x ink $((g_x + 34)) $((g_y + $(row_y 0) - 7)) 150 14 20 0 >/dev/null ||
  fail "the opened folder's file is not listed"
if x ink $((g_x + 34)) $((g_y + $(row_y 1) - 7)) 150 14 1 0 >/dev/null 2>&1; then
  fail "the list still shows the folder the double click was to leave"
fi
shot open-dialog-folder "Open"
if x ink "${name_box[@]}" 1 0 >/dev/null 2>&1; then
  fail "a double click into a folder fills \"File name\""
fi
inside=$(x digest "${rows[@]}")
x key BackSpace
x differs "${rows[@]}" "$inside" >/dev/null || fail "Backspace does not go back up"

x dclick $((g_x + 60)) $((g_y + $(row_y 2)))
x gone "Open" || fail "a double click on a file does not end the open dialog"
x ink "${file_box[@]}" $((empty_ink + 100)) >/dev/null ||
  fail "the upload window does not show the chosen file"
shot open-dialog-chosen "Upload Patch"

click_in "Upload Patch" 265 163 # Cancel
x gone "Upload Patch" || fail "Cancel does not close the upload window"
click_in "Version Manager" 415 369 # Close
x gone "Version Manager" || fail "Close does not close the Version Manager"
