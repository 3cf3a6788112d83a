// Interfaces: plain C++ abstract classes with an intrusive reference count
// and lookup by GUID. There is no COM here; this is only the shape the code
// relies on (QueryInterface answering 0 or E_NOINTERFACE, _AddRef/_Release).
//
// An interface derives from IInterface and names its identifier:
//
//     class ICanvasToolTips : public IInterface {
//     public:
//         static constexpr TGUID IID{0x..., 0x..., 0x..., {...}};
//         ...
//     };
//
// An implementing class answers QueryInterface with QueryInterfaceOf<I1, I2>.
#pragma once

#include "platform/rtl/Guid.h"
#include "platform/rtl/Object.h"

#include <atomic>
#include <cstdint>
#include <tuple>
#include <utility>

using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);

class IInterface {
public:
    static constexpr TGUID IID{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

    // Stores the interface in `object` (with a reference added) and answers
    // S_OK, or stores nullptr and answers E_NOINTERFACE.
    virtual HRESULT QueryInterface(const TGUID& iid, void** object) = 0;
    virtual int _AddRef() = 0;
    virtual int _Release() = 0;

protected:
    ~IInterface() = default;
};

// Answers QueryInterface for the interfaces Is... of `self`.
template <class... Is, class Self>
HRESULT QueryInterfaceOf(Self* self, const TGUID& iid, void** object)
{
    IInterface* found = nullptr;
    auto match = [&](IInterface* candidate, const TGUID& candidateIid) {
        if (found == nullptr && iid == candidateIid)
            found = candidate;
    };
    (match(static_cast<Is*>(self), Is::IID), ...);
    if (found == nullptr && iid == IInterface::IID && sizeof...(Is) > 0)
        found = static_cast<IInterface*>(static_cast<std::tuple_element_t<0, std::tuple<Is...>>*>(self));
    if (found == nullptr) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    found->_AddRef();
    *object = found;
    return S_OK;
}

// An object that frees itself when its last reference is released. It starts
// with no references: the first TInterfacePtr that takes it holds the first.
class TInterfacedObject : public TObject, public IInterface {
public:
    HRESULT QueryInterface(const TGUID& iid, void** object) override
    {
        return QueryInterfaceOf<IInterface>(this, iid, object);
    }
    int _AddRef() override { return ++refCount_; }
    int _Release() override
    {
        const int count = --refCount_;
        if (count == 0)
            delete this;
        return count;
    }
    [[nodiscard]] int RefCount() const { return refCount_; }

private:
    std::atomic<int> refCount_{0};
};

// An owning reference to an interface: adds a reference when it takes one and
// releases it when it lets go.
template <class I>
class TInterfacePtr {
public:
    TInterfacePtr() = default;
    TInterfacePtr(I* p) : p_(p)
    {
        if (p_)
            p_->_AddRef();
    }
    TInterfacePtr(const TInterfacePtr& other) : TInterfacePtr(other.p_) {}
    TInterfacePtr(TInterfacePtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ~TInterfacePtr()
    {
        if (p_)
            p_->_Release();
    }
    TInterfacePtr& operator=(TInterfacePtr other) noexcept
    {
        std::swap(p_, other.p_);
        return *this;
    }

    [[nodiscard]] I* Get() const { return p_; }
    I* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    friend bool operator==(const TInterfacePtr& a, const TInterfacePtr& b) { return a.p_ == b.p_; }

    // Takes a pointer that already carries a reference (as QueryInterface gives).
    [[nodiscard]] static TInterfacePtr Adopt(I* p)
    {
        TInterfacePtr r;
        r.p_ = p;
        return r;
    }

private:
    I* p_ = nullptr;
};

// The interface I of `object`, or an empty pointer when it has none.
template <class I>
[[nodiscard]] TInterfacePtr<I> Supports(IInterface* object)
{
    void* found = nullptr;
    if (object == nullptr || object->QueryInterface(I::IID, &found) != S_OK)
        return {};
    return TInterfacePtr<I>::Adopt(static_cast<I*>(static_cast<IInterface*>(found)));
}
