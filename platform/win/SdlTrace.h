// The SDL display's trace. With MG_TRACE_DISPLAY in the environment, the
// window notices, the moves and the maximised states asked for and followed
// go to standard error, one line each ("trace <ms> ..."): what a window
// manager did, and when, is otherwise lost by the time a desktop run shows
// it went wrong. Every part of the display writes through DTrace.
#pragma once

void DTrace(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
