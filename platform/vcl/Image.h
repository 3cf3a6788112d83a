// TImage: a picture without a window. It draws its Picture at its own size
// (centred with Center), stretched to the bounds (Stretch, keeping the
// aspect with Proportional), or resizes itself to the picture (AutoSize).
// At design time an empty image shows a dashed outline.
//
// Ownership: the image owns its picture.
#pragma once

#include "platform/vcl/GraphicControl.h"

#include <memory>

class TPicture;

class TImage : public TGraphicControl {
    MG_CLASS(TImage, TGraphicControl)

    // 105 x 105.
    explicit TImage(TComponent* owner);
    ~TImage() override;

    static void Publish(TPublisher<TImage>& p);

    [[nodiscard]] TPicture* Picture() const { return picture_.get(); }
    void SetPicture(TPicture* value);
    [[nodiscard]] bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    [[nodiscard]] bool Stretch() const { return stretch_; }
    void SetStretch(bool value);
    [[nodiscard]] bool Center() const { return center_; }
    void SetCenter(bool value);
    [[nodiscard]] bool Proportional() const { return proportional_; }
    void SetProportional(bool value);
    [[nodiscard]] bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);
    // Where the picture is drawn, in the image's coordinates.
    [[nodiscard]] RECT DestRect() const;

protected:
    void Paint() override;
    void PictureChanged(TObject* sender);

private:
    std::unique_ptr<TPicture> picture_;
    bool autoSize_ = false;
    bool stretch_ = false;
    bool center_ = false;
    bool proportional_ = false;
    bool transparent_ = false;
};
