# shellcheck shell=bash
# A step of the desktop suite on a 1366x768 screen, sourced by
# tests/desktop/desktop.
# The windows the program places keep inside the work area a dock leaves
# (i3's bar, or a dock started after the program): steps/48-work-area.sh,
# where Rules is taller than the space above the dock.
# shellcheck source=tests/desktop/steps/48-work-area.sh
. "$steps_dir/48-work-area.sh"
