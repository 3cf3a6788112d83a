// TDBImage: shows the picture held in a blob field of the current record and
// writes a picture assigned to it back.
//
// The field holds a bitmap file's bytes (as the graphic fields do). The
// picture is read again when the record changes (AutoDisplay; without it,
// LoadPicture reads it). Assigning to Picture asks the link to edit; the
// picture's bitmap goes into the field before Post. A field whose bytes are
// no bitmap shows nothing. It draws the picture at the top left, Centered, or
// Stretched over the client area, on the control's colour.
#pragma once

#include "platform/vcl/CustomControl.h"
#include "platform/vcl/DBFieldBinding.h"

#include <memory>

class TPicture;

class TDBImage : public TFieldBound<TCustomControl> {
    MG_CLASS(TDBImage, TCustomControl)

    // 105 x 105, a sunken frame.
    explicit TDBImage(TComponent* owner);
    ~TDBImage() override;

    static void Publish(TPublisher<TDBImage>& p);

    [[nodiscard]] TPicture* Picture() const { return picture_.get(); }
    void SetPicture(TPicture* value);
    [[nodiscard]] bool AutoDisplay() const { return autoDisplay_; }
    void SetAutoDisplay(bool value);
    [[nodiscard]] bool Stretch() const { return stretch_; }
    void SetStretch(bool value);
    [[nodiscard]] bool Center() const { return center_; }
    void SetCenter(bool value);
    // Reads the field's picture now.
    void LoadPicture();

protected:
    void Paint() override;
    void CreateParams(TCreateParams& params) override;
    void DoExit() override;

private:
    void DataChange(TObject* sender);
    void UpdateData(TObject* sender);
    void PictureChanged(TObject* sender);

    std::unique_ptr<TPicture> picture_;
    bool autoDisplay_ = true;
    bool stretch_ = false;
    bool center_ = true;
    bool loading_ = false;
    bool loaded_ = false;
};
