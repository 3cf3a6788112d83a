// Events and interfaces.
#include "platform/classes/Event.h"
#include "platform/classes/Interface.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Strings.h"

#include <gtest/gtest.h>

namespace {

class TTarget : public TObject {
public:
    void Click(TObject*) { ++clicks; }
    void Other(TObject*) { ++others; }
    // Appends to the caller's string, so the test can see that the handler received the caller's
    // own AnsiString by reference.
    void Label(TObject*, AnsiString& text) { text += "!"; }
    int clicks = 0;
    int others = 0;
};

}  // namespace

TEST(TEvent, BoundEventsHaveIdentityAndCanBeCalled)
{
    TTarget a;
    TTarget b;
    TNotifyEvent e1 = MakeEvent<&TTarget::Click>(&a);
    TNotifyEvent e2 = MakeEvent<&TTarget::Click>(&a);
    TNotifyEvent e3 = MakeEvent<&TTarget::Click>(&b);
    TNotifyEvent e4 = MakeEvent<&TTarget::Other>(&a);
    // Equality compares both the bound object and the method: e2 matches e1, e3 differs by object,
    // and e4 differs by method.
    EXPECT_TRUE(e1 == e2);
    EXPECT_FALSE(e1 == e3);
    EXPECT_FALSE(e1 == e4);
    e1(nullptr);
    EXPECT_EQ(a.clicks, 1);
    TNotifyEvent none;
    EXPECT_FALSE(none.Assigned());
    // Calling an unassigned event throws EAssertionFailed instead of doing nothing.
    EXPECT_THROW(none(nullptr), EAssertionFailed);
    // Assigning nullptr leaves the event empty, and its bool conversion then reports false.
    none = nullptr;
    EXPECT_FALSE(static_cast<bool>(none));
}

TEST(TEvent, ByReferenceArgumentsReachTheHandler)
{
    TTarget t;
    auto e = MakeEvent<&TTarget::Label>(&t);
    AnsiString text = "mark";
    e(nullptr, text);
    EXPECT_EQ(text, "mark!");
    // FromFunction wraps a lambda of the same signature; it overwrites the "mark!" that Label
    // produced, which shows that the reference reaches lambdas too.
    auto lambda = TDelegate<void(TObject*, AnsiString&)>::FromFunction([](TObject*, AnsiString& s) { s = "set"; });
    lambda(nullptr, text);
    EXPECT_EQ(text, "set");
    // A delegate built from a lambda still compares equal to itself.
    EXPECT_TRUE(lambda == lambda);
}

TEST(TEvent, MethodsConvertBackOnlyToTheirOwnEventType)
{
    TTarget t;
    // ToMethod drops the signature, so FromMethod must check which event type the TMethod came
    // from.
    TMethod m = MakeEvent<&TTarget::Click>(&t).ToMethod();
    TNotifyEvent back = TNotifyEvent::FromMethod(m);
    back(nullptr);
    EXPECT_EQ(t.clicks, 1);
    using TLabelEvent = TDelegate<void(TObject*, AnsiString&)>;
    // A TMethod taken from a TNotifyEvent is refused, with EConvertError, by a delegate of a
    // different signature.
    EXPECT_THROW((void)TLabelEvent::FromMethod(m), EConvertError);
    // An empty TMethod converts to an unassigned event rather than throwing.
    EXPECT_FALSE(TNotifyEvent::FromMethod(TMethod{}).Assigned());
}

namespace {

class IShape : public IInterface {
public:
    static constexpr TGUID IID{0x11111111, 0x2222, 0x3333, {0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB}};
    virtual int Sides() = 0;
};

class IColored : public IInterface {
public:
    // This differs from IShape::IID, so QueryInterface can tell the two interfaces apart.
    static constexpr TGUID IID{0x11111111, 0x2222, 0x3333, {0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBC}};
    virtual int Color() = 0;
};

class TSquare : public TObject, public IShape {
public:
    explicit TSquare(bool* destroyed) : destroyed_(destroyed) {}
    // Sets a flag owned by the test, so the test can confirm that the last release deleted the
    // square.
    ~TSquare() override { *destroyed_ = true; }
    HRESULT QueryInterface(const TGUID& iid, void** object) override
    {
        // The test expects IShape and IInterface to be answered here and IColored to be refused.
        return QueryInterfaceOf<IShape>(this, iid, object);
    }
    int _AddRef() override { return ++refs_; }
    // The count starts at 0 and the object deletes itself when a release brings it back to 0, so
    // it must only ever be held through counted references.
    int _Release() override
    {
        const int n = --refs_;
        if (n == 0)
            delete this;
        return n;
    }
    int Sides() override { return 4; }

private:
    bool* destroyed_;
    int refs_ = 0;
};

}  // namespace

TEST(IInterface, QueryInterfaceAnswersTheSupportedOnesAndCountsReferences)
{
    bool destroyed = false;
    {
        TInterfacePtr<IShape> shape(new TSquare(&destroyed));
        void* found = nullptr;
        // A refused query returns E_NOINTERFACE and leaves the out pointer null.
        EXPECT_EQ(shape->QueryInterface(IColored::IID, &found), E_NOINTERFACE);
        EXPECT_EQ(found, nullptr);
        EXPECT_EQ(static_cast<std::uint32_t>(E_NOINTERFACE), 0x80004002u);
        TInterfacePtr<IShape> again = Supports<IShape>(shape.Get());
        ASSERT_TRUE(again);
        EXPECT_EQ(again->Sides(), 4);
        EXPECT_FALSE(Supports<IColored>(shape.Get()));
        EXPECT_TRUE(Supports<IInterface>(shape.Get()));
    }
    // Leaving the block releases both smart pointers, which brings the count to zero and runs the
    // destructor.
    EXPECT_TRUE(destroyed);
}
