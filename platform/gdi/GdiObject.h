// The common base of every GDI object, and the table of live objects.
//
// Handles are pointers to objects derived from TGdiObject (a single, first
// base). Every object registers itself while it lives, so a stale or foreign
// handle is recognised and refused instead of being dereferenced: calls given
// one fail as the original platform's do. An object selected into a DC (or
// kept in a state saved by SaveDC) counts its selections; DeleteObject on it
// only marks it, and the last DC to let it go destroys it.
//
// Fonts are the exception: the text engine keeps its own table of font
// handles (Font.h), and the object calls (SelectObject, DeleteObject,
// GetObject, GetObjectType, GetStockObject) ask it about handles that are not
// in this one.
//
// All of this is used from the one GUI thread only.
#pragma once

#include "platform/gdi/WinTypes.h"

struct TGdiObject {
    explicit TGdiObject(DWORD type);
    TGdiObject(const TGdiObject&) = delete;
    TGdiObject& operator=(const TGdiObject&) = delete;
    virtual ~TGdiObject();

    // Copies the object's description for GetObject; with a null buffer returns
    // the size needed. The default describes nothing.
    virtual int GetObjectData(int size, void* buffer) const;

    const DWORD Type;
    bool Stock = false;          // never destroyed
    int StockNumber = -1;        // GetStockObject's index for a stock object it gives, else -1
    int Selections = 0;          // DC states that hold it
    bool DeletePending = false;  // DeleteObject came while it was selected
};

// The live object behind a handle, or nullptr.
[[nodiscard]] TGdiObject* FindGdiObject(HGDIOBJ handle);

// The live object behind a handle when it has the given type, or nullptr.
template <class T>
[[nodiscard]] T* FindGdiObjectOf(HGDIOBJ handle, DWORD type)
{
    TGdiObject* object = FindGdiObject(handle);
    return object != nullptr && object->Type == type ? static_cast<T*>(object) : nullptr;
}

// Number of live objects that are not stock objects (tests check for leaks).
[[nodiscard]] int CountGdiObjects();

// A counted reference from a DC state to a selected object: copying a state
// (SaveDC) counts again, and the last reference to go performs a pending
// deletion.
class TGdiRef {
public:
    TGdiRef() = default;
    explicit TGdiRef(TGdiObject* object) noexcept : object_(object) { Acquire(); }
    TGdiRef(const TGdiRef& other) noexcept : object_(other.object_) { Acquire(); }
    TGdiRef(TGdiRef&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    TGdiRef& operator=(const TGdiRef& other) noexcept
    {
        if (this != &other) {
            TGdiRef copy(other);
            Swap(copy);
        }
        return *this;
    }
    TGdiRef& operator=(TGdiRef&& other) noexcept
    {
        TGdiRef moved(static_cast<TGdiRef&&>(other));
        Swap(moved);
        return *this;
    }
    ~TGdiRef() { Release(); }

    [[nodiscard]] TGdiObject* Get() const noexcept { return object_; }
    template <class T>
    [[nodiscard]] T* As() const noexcept
    {
        return static_cast<T*>(object_);
    }
    explicit operator bool() const noexcept { return object_ != nullptr; }

private:
    void Swap(TGdiRef& other) noexcept
    {
        TGdiObject* t = object_;
        object_ = other.object_;
        other.object_ = t;
    }
    void Acquire() noexcept
    {
        if (object_ != nullptr)
            ++object_->Selections;
    }
    void Release() noexcept;

    TGdiObject* object_ = nullptr;
};
