// TImage: placing and drawing the picture.
#include "platform/vcl/Image.h"

#include "platform/vcl/Graphic.h"
#include "platform/vcl/GraphicsObjects.h"

// Shows a TPicture owned by the control: the picture's OnChange runs PictureChanged, which resizes
// the control when AutoSize is on, pushes the Transparent setting to the graphic and repaints. The
// Stretch, Center and Proportional setters only repaint. Paint draws the graphic into the
// rectangle DestRect works out from those flags and the control's size.
TImage::TImage(TComponent* owner) : TGraphicControl(owner), picture_(std::make_unique<TPicture>())
{
    controlStyle_ << csReplicatable;
    picture_->OnChange = MakeEvent<&TImage::PictureChanged>(this);
    SetBounds(0, 0, 105, 105);
}

TImage::~TImage()
{
    // The handler is cleared before the member picture is destroyed, so a change it reports then
    // does not call into the destroyed control.
    picture_->OnChange = nullptr;
}

void TImage::Publish(TPublisher<TImage>& p)
{
    p.Property("AutoSize", &TImage::AutoSize, &TImage::SetAutoSize).Default(false);
    p.Property("Center", &TImage::Center, &TImage::SetCenter).Default(false);
    p.Property("Picture", &TImage::Picture, &TImage::SetPicture);
    p.Property("Proportional", &TImage::Proportional, &TImage::SetProportional).Default(false);
    p.Property("Stretch", &TImage::Stretch, &TImage::SetStretch).Default(false);
    p.Property("Transparent", &TImage::Transparent, &TImage::SetTransparent).Default(false);
}

void TImage::SetPicture(TPicture* value)
{
    picture_->Assign(value);
}

void TImage::SetAutoSize(bool value)
{
    if (value == autoSize_)
        return;
    autoSize_ = value;
    // Applies the new setting at once, resizing the control to the picture when it is turned on.
    PictureChanged(this);
}

void TImage::SetStretch(bool value)
{
    if (value == stretch_)
        return;
    stretch_ = value;
    Invalidate();
}

void TImage::SetCenter(bool value)
{
    if (value == center_)
        return;
    center_ = value;
    Invalidate();
}

void TImage::SetProportional(bool value)
{
    if (value == proportional_)
        return;
    proportional_ = value;
    Invalidate();
}

void TImage::SetTransparent(bool value)
{
    if (value == transparent_)
        return;
    transparent_ = value;
    if (TGraphic* g = picture_->Graphic())
        g->SetTransparent(value);
    Invalidate();
}

RECT TImage::DestRect() const
{
    const int pw = picture_->Width();
    const int ph = picture_->Height();
    const int cw = Width();
    const int ch = Height();
    int w = pw;
    int h = ph;
    // Proportional alone only shrinks a picture that is too large; Stretch fills the control.
    if (stretch_ || (proportional_ && (pw > cw || ph > ch))) {
        if (proportional_ && pw > 0 && ph > 0) {
            // The largest size of the picture's aspect that fits.
            if (static_cast<long long>(cw) * ph <= static_cast<long long>(ch) * pw) {
                w = cw;
                h = static_cast<int>(static_cast<long long>(ph) * cw / pw);
            } else {
                h = ch;
                w = static_cast<int>(static_cast<long long>(pw) * ch / ph);
            }
        } else {
            w = cw;
            h = ch;
        }
    }
    int x = 0;
    int y = 0;
    if (center_) {
        // The offset is negative when an unscaled picture is larger than the control.
        x = (cw - w) / 2;
        y = (ch - h) / 2;
    }
    return {x, y, x + w, y + h};
}

void TImage::Paint()
{
    TCanvas* canvas = Canvas();
    // At design time an empty image shows a dashed outline, so it can still be seen and selected.
    if (HasState(csDesigning) && picture_->Graphic() == nullptr) {
        canvas->Pen()->SetStyle(psDash);
        canvas->Brush()->SetStyle(bsClear);
        canvas->Rectangle(0, 0, Width(), Height());
        return;
    }
    TGraphic* graphic = picture_->Graphic();
    if (graphic == nullptr || graphic->Empty())
        return;
    canvas->StretchDraw(DestRect(), graphic);
}

void TImage::PictureChanged(TObject*)
{
    // An empty picture leaves the control's size alone.
    if (autoSize_ && picture_->Width() > 0 && picture_->Height() > 0)
        SetBounds(Left(), Top(), picture_->Width(), picture_->Height());
    if (TGraphic* g = picture_->Graphic()) {
        if (g->Transparent() != transparent_)
            g->SetTransparent(transparent_);
    }
    Invalidate();
}
