// The root of the class hierarchy and the class descriptors ("metaclasses")
// behind class names, inheritance tests and virtual constructors.
//
// Every component, graphic and list item derives from TObject, so lists and
// events can hold "any object". A class that wants its own identity (its own
// name in ClassName, its own entry for FindClass, a virtual constructor, its
// own published properties) declares it with MG_CLASS first in its body:
//
//     class TChartPen : public TPersistent {
//         MG_CLASS(TChartPen, TPersistent)
//     public: ...
//
// A class without MG_CLASS shares the descriptor of its nearest declared
// ancestor. Type tests elsewhere are plain dynamic_cast; the descriptor is for
// what dynamic_cast cannot do: names, class references held in variables and
// creating an instance of a class chosen at run time.
//
// Destruction: `delete` on any TObject first calls BeforeDestruction() while
// the object is still whole (its dynamic type intact), then runs the
// destructors. Components use this to send their removal notifications while
// observers can still inspect them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <type_traits>

class TObject;
class TMetaClass;
class TComponent;
class TCollection;
struct TClassTables;

// A class reference: the descriptor of a class, compared by address.
using TClass = const TMetaClass*;

// The factory behind a virtual constructor. Components are created with their
// owner, collection items with their collection, other classes without an
// argument; abstract classes have no factory.
using TClassFactory = TObject* (*)(TObject* owner);
// Fills a class's own published tables (see platform/classes/TypInfo.h).
using TClassPublisher = void (*)(TClassTables& tables);
// A class-level text, inherited unless the class declares its own.
using TClassText = std::string (*)();

class TMetaClass {
public:
    TMetaClass(const char* name, TClass parent, TClassFactory factory, TClassPublisher publisher,
               TClassText description, TClassText longDescription, TClassText editorClass)
        : name_(name), parent_(parent), factory_(factory), publisher_(publisher), description_(description),
          longDescription_(longDescription), editorClass_(editorClass)
    {}
    TMetaClass(const TMetaClass&) = delete;
    TMetaClass& operator=(const TMetaClass&) = delete;

    [[nodiscard]] const std::string& ClassName() const { return name_; }
    [[nodiscard]] TClass ClassParent() const { return parent_; }
    // True for this class and every class derived from `ancestor`.
    [[nodiscard]] bool InheritsFrom(TClass ancestor) const
    {
        for (TClass c = this; c != nullptr; c = c->parent_)
            if (c == ancestor)
                return true;
        return false;
    }

    // The virtual constructor. Raises EAbstractError for a class without a
    // factory; AfterConstruction has run on the answer.
    TObject* Create(TObject* owner = nullptr) const;
    [[nodiscard]] bool CanCreate() const { return factory_ != nullptr; }

    // Class-level texts (a series type's name in a gallery, and so on).
    [[nodiscard]] std::string Description() const { return description_ ? description_() : std::string(); }
    [[nodiscard]] std::string LongDescription() const { return longDescription_ ? longDescription_() : std::string(); }
    // The name of the editor class; no editor exists here, only its name.
    [[nodiscard]] std::string EditorClassName() const { return editorClass_ ? editorClass_() : std::string(); }

    // The published tables, built on first use from this class's publisher
    // and its ancestors' (platform/classes/TypInfo.h reads them).
    [[nodiscard]] TClassPublisher Publisher() const { return publisher_; }
    mutable TClassTables* tables = nullptr;

private:
    std::string name_;
    TClass parent_;
    TClassFactory factory_;
    TClassPublisher publisher_;
    TClassText description_;
    TClassText longDescription_;
    TClassText editorClass_;
};

class TObject {
public:
    TObject() = default;
    virtual ~TObject() = default;
    TObject(const TObject&) = default;
    TObject& operator=(const TObject&) = default;

    static TClass StaticClass();
    [[nodiscard]] virtual TClass ClassType() const { return StaticClass(); }
    [[nodiscard]] std::string ClassName() const { return ClassType()->ClassName(); }
    [[nodiscard]] TClass ClassParent() const { return ClassType()->ClassParent(); }
    [[nodiscard]] bool InheritsFrom(TClass ancestor) const { return ClassType()->InheritsFrom(ancestor); }

    // Called by the virtual constructor (and New<T>) once the object is whole.
    virtual void AfterConstruction() {}
    // Called by `delete` before the destructors run, while the object is whole.
    virtual void BeforeDestruction() {}

    // Class-level texts; a class declares its own static functions of these
    // names to change them, and MG_CLASS records them in the descriptor.
    static std::string ClassDescription() { return {}; }
    static std::string ClassLongDescription() { return {}; }
    static std::string ClassEditorClass() { return {}; }

    // `delete` runs BeforeDestruction on the whole object first.
    void operator delete(TObject* object, std::destroying_delete_t);
};

// Creates a T with `args` and runs its AfterConstruction, as a virtual
// constructor does. Components that other components must see whole when they
// are inserted (their owner's Notification(opInsert)) are made this way.
template <class T, class... Args>
T* New(Args&&... args)
{
    T* object = new T(std::forward<Args>(args)...);
    object->AfterConstruction();
    return object;
}

// --- Class declaration -------------------------------------------------------

// Fills the tables of T from T::Publish when T declares one itself; defined
// in platform/classes/TypInfo.h, which every class using MG_CLASS includes
// (through Persistent.h).
template <class T>
void MgPublish(TClassTables& tables);

// The owner argument of a factory, seen as the type the constructor takes.
template <class U>
U* MgOwnerAs(TObject* owner)
{
    return dynamic_cast<U*>(owner);
}

// The factory of T: by owner for components, by collection for collection
// items, by default construction otherwise, none for abstract classes.
template <class T>
TObject* MgCreate(TObject* owner)
{
    if constexpr (std::is_abstract_v<T>) {
        (void)owner;
        return nullptr;
    } else if constexpr (std::is_constructible_v<T, TComponent*>) {
        return new T(MgOwnerAs<TComponent>(owner));
    } else if constexpr (std::is_constructible_v<T, TCollection*>) {
        return new T(MgOwnerAs<TCollection>(owner));
    } else if constexpr (std::is_default_constructible_v<T>) {
        (void)owner;
        return new T();
    } else {
        (void)owner;
        return nullptr;
    }
}

// Declares the class identity of TThis, derived from TParent. Put it first in
// the class body; it leaves the access at public. It also names the parent
// `inherited`, as the class's own code calls it. The class's static Publish
// function (see platform/classes/TypInfo.h) may be private.
#define MG_CLASS(TThis, TParent)                                                                                       \
    template <class MgT>                                                                                               \
    friend void MgPublish(TClassTables& tables);                                                                       \
                                                                                                                       \
public:                                                                                                                \
    using inherited = TParent;                                                                                         \
    static TClass StaticClass()                                                                                        \
    {                                                                                                                  \
        static const TMetaClass meta(#TThis, TParent::StaticClass(), &MgCreate<TThis>, &MgPublish<TThis>,              \
                                     &TThis::ClassDescription, &TThis::ClassLongDescription,                           \
                                     &TThis::ClassEditorClass);                                                        \
        return &meta;                                                                                                  \
    }                                                                                                                  \
    [[nodiscard]] TClass ClassType() const override                                                                    \
    {                                                                                                                  \
        return StaticClass();                                                                                          \
    }

// Lists that keep "an integer or an object per line" store integers in the
// object slot; these two make that explicit.
inline TObject* ObjectFromInt(intptr_t value)
{
    return reinterpret_cast<TObject*>(value);
}
inline intptr_t IntFromObject(const TObject* object)
{
    return reinterpret_cast<intptr_t>(object);
}
