// TDataModule: a windowless owner of non-visual components (connections,
// queries, timers), read from its form file like a form and listed by the
// screen. OnCreate runs once the module is whole, OnDestroy while it still is.
#pragma once

#include "platform/classes/Component.h"
#include "platform/classes/Event.h"

class TDataModule : public TComponent {
    MG_CLASS(TDataModule, TComponent)

    explicit TDataModule(TComponent* owner);
    ~TDataModule() override;
    // A module without a form file (the same as New<TDataModule>).
    [[nodiscard]] static TDataModule* CreateNew(TComponent* owner);

    static void Publish(TPublisher<TDataModule>& p);
    void AfterConstruction() override;
    void BeforeDestruction() override;

    // The design-time place and size kept in form files.
    [[nodiscard]] int Left() const { return left_; }
    void SetLeft(int v) { left_ = v; }
    [[nodiscard]] int Top() const { return top_; }
    void SetTop(int v) { top_ = v; }
    [[nodiscard]] int Width() const { return width_; }
    void SetWidth(int v) { width_ = v; }
    [[nodiscard]] int Height() const { return height_; }
    void SetHeight(int v) { height_ = v; }
    [[nodiscard]] bool OldCreateOrder() const { return oldCreateOrder_; }
    void SetOldCreateOrder(bool v) { oldCreateOrder_ = v; }

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    [[nodiscard]] TNotifyEvent GetOnCreate() const { return OnCreate; }
    void SetOnCreate(const TNotifyEvent& e) { OnCreate = e; }
    [[nodiscard]] TNotifyEvent GetOnDestroy() const { return OnDestroy; }
    void SetOnDestroy(const TNotifyEvent& e) { OnDestroy = e; }

protected:
    virtual void DoCreate();
    virtual void DoDestroy();

private:
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool oldCreateOrder_ = false;
};
