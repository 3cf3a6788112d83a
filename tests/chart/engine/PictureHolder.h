// A component with a published chart picture, for the stream tests and the
// fuzz target of "FilterItems".
#pragma once

#include <memory>

#include "chart/engine/TeCanvas.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Component.h"

class TPictureHolder : public TComponent {
    MG_CLASS(TPictureHolder, TComponent)

    explicit TPictureHolder(TComponent* owner) : TComponent(owner)
    {
        if (GetClass("TPictureHolder") == nullptr) {
            RegisterClass(StaticClass());
        }
    }
    [[nodiscard]] TTeePicture* Picture() const { return picture_.get(); }
    void SetPicture(TTeePicture* picture) { picture_->Assign(picture); }

private:
    static void Publish(TPublisher<TPictureHolder>& p)
    {
        p.Property("Picture", &TPictureHolder::Picture, &TPictureHolder::SetPicture);
    }

    std::unique_ptr<TTeePicture> picture_ = std::make_unique<TTeePicture>();
};
