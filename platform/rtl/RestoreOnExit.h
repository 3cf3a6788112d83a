// Scope guards: what a scope set around a call is put back however the scope
// ends, an exception included.
#pragma once

#include <exception>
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

// Runs a clean-up when the scope ends, however it ends: for state a call sets
// rather than a variable (a control enabled again, a stream closed). The
// clean-up must not throw.
template <class F>
class TFinally {
public:
    explicit TFinally(F action) : action_(std::move(action)) {}
    ~TFinally() { action_(); }
    TFinally(const TFinally&) = delete;
    TFinally& operator=(const TFinally&) = delete;

private:
    F action_;
};

// Runs an undo only when the scope is left by an exception: a scope that ends
// normally keeps what it did (a row it had to remove on failure, a flag that
// stays set in a mode that goes on). The undo must not throw.
template <class F>
class TOnFailure {
public:
    explicit TOnFailure(F undo) : undo_(std::move(undo)), exceptions_(std::uncaught_exceptions()) {}
    ~TOnFailure()
    {
        if (std::uncaught_exceptions() > exceptions_)
            undo_();
    }
    TOnFailure(const TOnFailure&) = delete;
    TOnFailure& operator=(const TOnFailure&) = delete;

private:
    F undo_;
    int exceptions_;
};
