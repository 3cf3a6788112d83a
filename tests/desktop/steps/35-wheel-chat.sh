# shellcheck shell=bash
# A step of the desktop suite, sourced by tests/desktop/desktop.
# The wheel goes to what is under the pointer: with the keyboard in the
# message box, the wheel over the chat view (at the end of the forty lines
# the chat-width step left) scrolls the chat up, and back down to its end.
geometry "$main"
view=($((g_x + 17)) $((g_y + 90)) 1040 556)
x click $((g_x + 400)) $((g_y + 730)) # the message box
x still "${view[@]}" >/dev/null || fail "the chat view keeps changing"
at_end=$(x checksum "$main" 17 90 1040 556)
before=$(x digest "${view[@]}")
x wheel $((g_x + 500)) $((g_y + 300)) -3
x differs "${view[@]}" "$before" >/dev/null ||
  fail "the wheel over the chat view does not scroll it"
shot wheel-chat "$main"
x wheel $((g_x + 500)) $((g_y + 300)) 30
x same "$main" "$at_end" 17 90 1040 556 >/dev/null || fail "the wheel does not scroll the chat view back to its end"
