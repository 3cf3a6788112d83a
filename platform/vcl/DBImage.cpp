// TDBImage: the picture bound to a blob field.
#include "platform/vcl/DBImage.h"

#include "platform/db/BlobField.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Graphic.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/win/User.h"

// Setting OnChange here routes every later assignment to the picture into PictureChanged,
// including the ones LoadPicture and DataChange make; the loading_ flag is what tells those apart
// from a picture given by code.
TDBImage::TDBImage(TComponent* owner) : TFieldBound<TCustomControl>(owner), picture_(std::make_unique<TPicture>())
{
    // Paint fills the whole client rectangle on every pass, so the control can be marked opaque.
    controlStyle_ = controlStyle_ + TControlStyle{csOpaque, csDoubleClicks, csClickEvents};
    SetBounds(Left(), Top(), 105, 105);
    SetColor(clWindow);
    tabStopByDefault_ = true;
    SetTabStop(true);
    picture_->OnChange = MakeEvent<&TDBImage::PictureChanged>(this);
    binding_.Link().OnDataChange = MakeEvent<&TDBImage::DataChange>(this);
    binding_.Link().OnUpdateData = MakeEvent<&TDBImage::UpdateData>(this);
}

TDBImage::~TDBImage()
{
    // The picture is destroyed only after this body runs, so detaching OnChange first keeps
    // anything the picture does then from reaching PictureChanged on a control that is being torn
    // down.
    picture_->OnChange = {};
}

void TDBImage::Publish(TPublisher<TDBImage>& p)
{
    p.Property("AutoDisplay", &TDBImage::AutoDisplay, &TDBImage::SetAutoDisplay).Default(true);
    p.Property("Center", &TDBImage::Center, &TDBImage::SetCenter).Default(true);
    PublishFieldBinding(p);
    p.Property("Stretch", &TDBImage::Stretch, &TDBImage::SetStretch).Default(false);
}

void TDBImage::CreateParams(TCreateParams& params)
{
    TCustomControl::CreateParams(params);
    // This extended style gives the control the sunken frame.
    params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TDBImage::SetPicture(TPicture* value)
{
    // The picture is copied into the control's own picture, whose OnChange then asks the link to
    // edit, as for any picture given by code.
    picture_->Assign(value);
}

void TDBImage::SetAutoDisplay(bool value)
{
    // Turning AutoDisplay off keeps whatever picture is shown. Turning it on reads the field now,
    // which does nothing if the picture is already loaded.
    if (value == autoDisplay_)
        return;
    autoDisplay_ = value;
    if (value)
        LoadPicture();
}

void TDBImage::SetStretch(bool value)
{
    if (value == stretch_)
        return;
    stretch_ = value;
    Invalidate();
}

void TDBImage::SetCenter(bool value)
{
    if (value == center_)
        return;
    center_ = value;
    Invalidate();
}

void TDBImage::LoadPicture()
{
    // loaded_ is cleared by DataChange when the record changes, so repeated calls read the field
    // only once per record.
    if (loaded_)
        return;
    // While this is set, the Assign calls below only repaint in PictureChanged and do not ask the
    // link to edit.
    loading_ = true;
    auto* field = dynamic_cast<TBlobField*>(binding_.Field());
    try {
        // A missing field, or one that is not a blob field (the cast gives nullptr), shows no
        // picture.
        if (field == nullptr || field->IsNull())
            picture_->Assign(nullptr);
        else {
            TMemoryStream stream;
            field->SaveToStream(stream);
            // The stream is rewound so the bitmap reads the bytes that were just written, from
            // their start.
            stream.SetPosition(0);
            TBitmap bitmap;
            bitmap.LoadFromStream(stream);
            picture_->Assign(&bitmap);
        }
    } catch (const Exception&) {
        // Bytes that are no bitmap show as no picture.
        picture_->Assign(nullptr);
    }
    loading_ = false;
    loaded_ = true;
    Invalidate();
}

void TDBImage::DataChange(TObject*)
{
    if (loading_)
        return;
    // The shown picture no longer belongs to the current record.
    loaded_ = false;
    if (autoDisplay_)
        LoadPicture();
    else {
        // Without AutoDisplay the picture is cleared, and loaded_ stays false so a later
        // LoadPicture reads the field. The flag keeps the clearing from counting as a change to
        // the record.
        loading_ = true;
        picture_->Assign(nullptr);
        loading_ = false;
        Invalidate();
    }
}

void TDBImage::UpdateData(TObject*)
{
    auto* field = dynamic_cast<TBlobField*>(binding_.Field());
    if (field == nullptr)
        return;
    // A cleared picture empties the field; otherwise the field gets the picture's bitmap bytes,
    // the form LoadPicture reads back.
    if (picture_->Graphic() == nullptr) {
        field->Clear();
        return;
    }
    TMemoryStream stream;
    picture_->Bitmap()->SaveToStream(stream);
    stream.SetPosition(0);
    field->LoadFromStream(stream);
}

void TDBImage::PictureChanged(TObject*)
{
    if (!loading_) {
        // A picture given by code is a change of the record. Going into edit
        // mode shows the record again: that must not replace the new picture.
        loading_ = true;
        // If Edit shows the record again, DataChange returns at once because loading_ is set.
        const bool editing = binding_.Link().Edit();
        loading_ = false;
        if (editing) {
            // Modified makes the link call UpdateData before Post. loaded_ true keeps a later
            // LoadPicture from reading the old field over the new picture.
            binding_.Link().Modified();
            loaded_ = true;
        } else {
            // The dataset refused, so the field's picture replaces the one assigned. LoadPicture
            // repaints itself, hence the return.
            loaded_ = false;
            LoadPicture();
            return;
        }
    }
    Invalidate();
}

void TDBImage::Paint()
{
    TCanvas* canvas = Canvas();
    const RECT client = ClientRect();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    // The background is filled first so any part the picture does not cover shows the control's
    // colour.
    canvas->FillRect(client);
    TGraphic* graphic = picture_->Graphic();
    if (graphic == nullptr || graphic->Empty())
        return;
    // By default the picture is drawn at the top left at its own size.
    RECT dest{0, 0, picture_->Width(), picture_->Height()};
    if (stretch_)
        dest = client;
    else if (center_) {
        // Example: client 105 wide and picture 45 wide gives dx = 30, so the picture spans 30 to
        // 75. A 205 wide picture gives dx = -50, so it is centred and clipped on both sides.
        const int dx = (client.right - dest.right) / 2;
        const int dy = (client.bottom - dest.bottom) / 2;
        dest = RECT{dx, dy, dx + picture_->Width(), dy + picture_->Height()};
    }
    canvas->StretchDraw(dest, graphic);
}

void TDBImage::DoExit()
{
    // The record is updated before the base exit handling runs.
    binding_.UpdateRecordOnExit(this);
    TCustomControl::DoExit();
}
