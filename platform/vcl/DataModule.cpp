// TDataModule: creation and destruction events, the screen's list.
#include "platform/vcl/DataModule.h"

#include "platform/vcl/Application.h"
#include "platform/vcl/Screen.h"

// Adds each module to the screen's list when a screen exists, and takes it out again before
// destruction. OnCreate fires from AfterConstruction, after the base class has finished. OnDestroy
// fires from BeforeDestruction while the module is still listed, before the base class runs.
TDataModule::TDataModule(TComponent* owner) : TComponent(owner)
{
    if (Screen != nullptr)
        Screen->AddDataModule(this);
}

TDataModule::~TDataModule() = default;

TDataModule* TDataModule::CreateNew(TComponent* owner)
{
    return New<TDataModule>(owner);
}

void TDataModule::Publish(TPublisher<TDataModule>& p)
{
    p.Property("OldCreateOrder", &TDataModule::OldCreateOrder, &TDataModule::SetOldCreateOrder);
    p.Property("Left", &TDataModule::Left, &TDataModule::SetLeft);
    p.Property("Top", &TDataModule::Top, &TDataModule::SetTop);
    p.Property("Height", &TDataModule::Height, &TDataModule::SetHeight);
    p.Property("Width", &TDataModule::Width, &TDataModule::SetWidth);
    p.Property("OnCreate", &TDataModule::GetOnCreate, &TDataModule::SetOnCreate);
    p.Property("OnDestroy", &TDataModule::GetOnDestroy, &TDataModule::SetOnDestroy);
}

void TDataModule::AfterConstruction()
{
    TComponent::AfterConstruction();
    DoCreate();
}

void TDataModule::BeforeDestruction()
{
    // An exception from OnDestroy is handled here, so removing the module from the screen's list
    // and the base destruction still go on.
    RunHandlingExceptions(this, [this] { DoDestroy(); });
    if (Screen != nullptr)
        Screen->RemoveDataModule(this);
    // The base runs last, after the module has left the screen's list.
    TComponent::BeforeDestruction();
}

void TDataModule::DoCreate()
{
    if (OnCreate.Assigned())
        OnCreate(this);
}

void TDataModule::DoDestroy()
{
    if (OnDestroy.Assigned())
        OnDestroy(this);
}
