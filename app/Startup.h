// The program's start-up: the platform and libraries started in order, the
// thirty windows and data modules created in their fixed order (each global
// set before its constructor runs), and the message loop. It is a function
// of the program's library so that tests and the end-to-end driver can run
// the whole program in-process; `Marrowgate.cpp` is a thin `main` around
// RunMarrowgate.
#pragma once

#include <functional>

// Starts the platform (the display the environment asks for, unless one is
// installed already), the libraries and the program's form files, and
// installs the real outside services (the browser's http transport, the
// JPEG wrapper's warning box). StopProgram undoes it, frees every window
// and data module and clears their globals.
void StartProgram();
void StopProgram();

// Sets the application's title and creates the thirty objects in order.
// An exception from a constructor stops the creation and reaches the
// caller; the objects made so far stay with the application.
void CreateApplicationObjects();

// Called with each class name just before that object is created (tests
// watch the order, or stop the creation by raising).
using TCreationObserver = std::function<void(const char* className)>;
void SetCreationObserver(TCreationObserver observer);

// What the program does once its loop has ended, however it ended (an
// exception included), before StopProgram: the session the service holds
// for it is logged out, as File > Exit does (TMainForm::PostLogout).
void EndProgram();
// The whole program: start, create, run the loop until the application
// terminates, end (EndProgram), stop. An exception that ends it is written
// to stderr and answered with exit code 1; otherwise the application's exit
// code (0 unless the program ended on a failure, as an updater that cannot
// be started).
int RunMarrowgate();
