// Idle reports to a test driving the program (MG_IDLE_REPORT), kept apart
// from the files of the production path: the display asks here only under
// such a test.
//
// The test asks by writing a number to the root window's MG_IDLE_QUERY
// (CARDINAL) after the input it sent: the server delivers that change to the
// program after the input. The program, once it has taken everything up to
// it and is idle, writes the number and how many events of the server it
// took since its last answer (the query's and its answer's changes left
// out) to the root's MG_IDLE_ANSWER: none, and what the test sent and
// whatever answered it (a window manager's) is all done.
//
// Every call does nothing (or answers 0) when the window or the event is
// not on an X11 display. The X headers stay inside X11IdleReport.cpp.
#pragma once

struct SDL_Window;
struct SDL_SysWMmsg;

namespace sdlx11 {

// The number asked now (0: none); where the program only now watches the
// root, the query it missed.
[[nodiscard]] unsigned long IdleQuery(SDL_Window* any);
// 1 for a change of the query (`query`: the number now asked), -1 for one of
// the answer, 0 for any other event.
[[nodiscard]] int IdleNoticeOf(const SDL_SysWMmsg* message, unsigned long& query);
void AnswerIdle(SDL_Window* any, unsigned long query, unsigned long events);

}  // namespace sdlx11
