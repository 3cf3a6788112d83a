// A scope guard for one variable.
#pragma once

#include <utility>

// Puts a variable back to the value it had, when the scope ends however it
// ends: the form reader and writer keep their position in the tree this way,
// and a connection clears its in-process flags.
template <class T>
class TRestoreOnExit {
public:
    explicit TRestoreOnExit(T& variable) : variable_(variable), saved_(variable) {}
    ~TRestoreOnExit() { variable_ = std::move(saved_); }
    TRestoreOnExit(const TRestoreOnExit&) = delete;
    TRestoreOnExit& operator=(const TRestoreOnExit&) = delete;

private:
    T& variable_;
    T saved_;
};
