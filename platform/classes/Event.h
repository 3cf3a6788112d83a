// Events: method pointers bound to (object, method).
//
// An event has identity: two events bound to the same method of the same
// object compare equal, so a hook can be found and removed again. It has an
// "assigned" test, and it converts to and from the untyped TMethod that the
// property tables and the form reader use, so an event is streamed by the
// name under which the root's class publishes the method.
//
//     button->OnClick = MakeEvent<&TMainForm::ButtonClick>(this);
//     if (OnChange.Assigned()) OnChange(this);
//
// Events whose handler changes an argument take it by reference:
// TDelegate<void(TObject* Sender, bool& Handled)>.
#pragma once

#include "platform/rtl/Exception.h"

#include <functional>
#include <memory>
#include <typeinfo>
#include <utility>

class TObject;

// An event with its type erased. Code identifies the bound method (it is the
// address of the call thunk made for it), Data the object; Signature names the
// event type it came from, so it can only be turned back into that type.
struct TMethod {
    void* Data = nullptr;
    void (*Code)() = nullptr;
    const std::type_info* Signature = nullptr;
    // Keeps a bound function object (a lambda) alive; empty for methods.
    std::shared_ptr<void> Closure;

    [[nodiscard]] bool Assigned() const { return Code != nullptr; }
    friend bool operator==(const TMethod& a, const TMethod& b) { return a.Code == b.Code && a.Data == b.Data; }
};

template <class Signature>
class TDelegate;

template <class R, class... Args>
class TDelegate<R(Args...)> {
public:
    using Thunk = R (*)(void* data, Args... args);

    TDelegate() = default;
    TDelegate(std::nullptr_t) {}

    // Binds `Method` (a member function of C or of one of its bases) to `object`.
    template <auto Method, class C>
    [[nodiscard]] static TDelegate Bind(C* object)
    {
        TDelegate e;
        e.data_ = static_cast<void*>(object);
        e.thunk_ = &CallMethod<Method, C>;
        return e;
    }

    // Binds a function object; its identity is that of the stored copy, so
    // only copies of this event compare equal to it.
    template <class F>
    [[nodiscard]] static TDelegate FromFunction(F function)
    {
        auto holder = std::make_shared<F>(std::move(function));
        TDelegate e;
        e.data_ = holder.get();
        e.thunk_ = &CallFunction<F>;
        e.closure_ = std::move(holder);
        return e;
    }

    [[nodiscard]] bool Assigned() const { return thunk_ != nullptr; }
    explicit operator bool() const { return Assigned(); }

    // Calling an unassigned event is a caller's mistake: test Assigned first.
    R operator()(Args... args) const
    {
        Assert(thunk_ != nullptr, "Call of an unassigned event", "Event");
        return thunk_(data_, std::forward<Args>(args)...);
    }

    friend bool operator==(const TDelegate& a, const TDelegate& b)
    {
        return a.thunk_ == b.thunk_ && a.data_ == b.data_;
    }

    [[nodiscard]] TMethod ToMethod() const
    {
        TMethod m;
        m.Data = data_;
        m.Code = reinterpret_cast<void (*)()>(thunk_);
        m.Signature = thunk_ ? &typeid(TDelegate) : nullptr;
        m.Closure = closure_;
        return m;
    }
    // An unassigned method gives an unassigned event; a method made from
    // another event type raises EConvertError.
    [[nodiscard]] static TDelegate FromMethod(const TMethod& m)
    {
        TDelegate e;
        if (!m.Assigned())
            return e;
        if (m.Signature == nullptr || *m.Signature != typeid(TDelegate))
            throw EConvertError("Incompatible event handler");
        e.data_ = m.Data;
        e.thunk_ = reinterpret_cast<Thunk>(m.Code);
        e.closure_ = m.Closure;
        return e;
    }

    // The thunk a published method of class C gets when it has this event's
    // signature; the form reader binds it by name.
    template <auto Method, class C>
    [[nodiscard]] static void (*MethodCode())()
    {
        return reinterpret_cast<void (*)()>(&CallMethod<Method, C>);
    }

private:
    template <auto Method, class C>
    static R CallMethod(void* data, Args... args)
    {
        return std::invoke(Method, static_cast<C*>(data), std::forward<Args>(args)...);
    }
    template <class F>
    static R CallFunction(void* data, Args... args)
    {
        return (*static_cast<F*>(data))(std::forward<Args>(args)...);
    }

    void* data_ = nullptr;
    Thunk thunk_ = nullptr;
    std::shared_ptr<void> closure_;
};

// The event type of a member function: TDelegate<R(Args...)> for R (C::*)(Args...).
template <class M>
struct TDelegateOfMember;
template <class C, class R, class... Args>
struct TDelegateOfMember<R (C::*)(Args...)> {
    using Event = TDelegate<R(Args...)>;
    using Class = C;
};
template <class C, class R, class... Args>
struct TDelegateOfMember<R (C::*)(Args...) const> {
    using Event = TDelegate<R(Args...)>;
    using Class = C;
};

// Binds a method to an object, the event type following from the method's.
template <auto Method, class C>
[[nodiscard]] auto MakeEvent(C* object)
{
    return TDelegateOfMember<decltype(Method)>::Event::template Bind<Method>(object);
}

template <class T>
inline constexpr bool IsEventType = false;
template <class S>
inline constexpr bool IsEventType<TDelegate<S>> = true;

// The plain notification: "something happened to Sender".
using TNotifyEvent = TDelegate<void(TObject* Sender)>;
