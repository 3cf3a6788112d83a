// TImageList: a list of pictures of one size, drawn by index (menu glyphs,
// status-bar pictures, tray icons, the skins' nine-piece frames).
//
// Each image is kept with a transparency mask. Add takes the mask from a
// monochrome bitmap (set bits are transparent); AddMasked makes it from a
// colour (usually magenta, the skins' transparent colour). A list whose
// Masked is false draws every pixel.
//
// Draw(canvas, x, y, index, enabled) copies the image's opaque pixels; with
// enabled false it draws the greyed "disabled" look instead: every opaque
// pixel that is not white becomes the button-shadow colour, over a copy in
// the button-highlight colour moved one pixel right and down.
//
// Changing Width or Height empties the list. Controls that show images of a
// list register a TChangeLink and hear every change.
//
// Form streams hold the images as the defined binary property "Bitmap":
// "MGIL", a 16-bit version (1) and flags (1 = masked), the 32-bit width,
// height and count, then every image's pixels as B, G, R, A bytes, top row
// first, with alpha 0 where the image is transparent.
//
// Ownership: the list owns its images; Add copies the bitmaps it is given.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/classes/Color.h"
#include "platform/classes/Component.h"
#include "platform/gdi/WinTypes.h"

class TBitmap;
class TCanvas;
class TIcon;
class TCustomImageList;
class TStream;

enum TDrawingStyle { dsFocus, dsSelected, dsNormal, dsTransparent };
enum TImageType { itImage, itMask };
const TTypeInfo& EnumTypeInfo(TDrawingStyle);
const TTypeInfo& EnumTypeInfo(TImageType);

// A control's subscription to an image list's changes.
class TChangeLink : public TObject {
public:
    TChangeLink() = default;
    ~TChangeLink() override;
    TChangeLink(const TChangeLink&) = delete;
    TChangeLink& operator=(const TChangeLink&) = delete;

    [[nodiscard]] TCustomImageList* Sender() const { return sender_; }
    void SetSender(TCustomImageList* sender) { sender_ = sender; }
    // Called by the list; fires OnChange.
    virtual void Change();

    TNotifyEvent OnChange;

private:
    TCustomImageList* sender_ = nullptr;
};

class TCustomImageList : public TComponent {
    MG_CLASS(TCustomImageList, TComponent)

    // 16 x 16, masked, no background colour.
    explicit TCustomImageList(TComponent* owner);
    TCustomImageList(TComponent* owner, int width, int height);
    ~TCustomImageList() override;

    // Copies the images and settings of another image list.
    void Assign(TPersistent* source) override;
    void DefineProperties(TFiler& filer) override;

    [[nodiscard]] int Width() const { return width_; }
    void SetWidth(int width);
    [[nodiscard]] int Height() const { return height_; }
    void SetHeight(int height);
    [[nodiscard]] int Count() const { return static_cast<int>(images_.size()); }
    [[nodiscard]] bool Masked() const { return masked_; }
    void SetMasked(bool masked);
    // Painted behind the images where they are transparent; clNone leaves
    // the background alone.
    [[nodiscard]] TColor BkColor() const { return bkColor_; }
    void SetBkColor(TColor color);
    // dsFocus and dsSelected blend the image with BlendColor (25 % and 50 %).
    [[nodiscard]] TColor BlendColor() const { return blendColor_; }
    void SetBlendColor(TColor color);
    [[nodiscard]] TDrawingStyle DrawingStyle() const { return drawingStyle_; }
    void SetDrawingStyle(TDrawingStyle style);
    [[nodiscard]] TImageType ImageType() const { return imageType_; }
    void SetImageType(TImageType type);
    // Growth step of the underlying storage; kept for streams.
    [[nodiscard]] int AllocBy() const { return allocBy_; }
    void SetAllocBy(int allocBy) { allocBy_ = allocBy; }
    [[nodiscard]] bool ShareImages() const { return shareImages_; }
    void SetShareImages(bool share) { shareImages_ = share; }

    // --- Adding and removing --------------------------------------------------
    // Adds the image cut into pieces of Width (a bitmap wider than the list
    // adds several images), with the mask's set (white) pixels transparent;
    // a null mask makes every pixel opaque. Answers the first new index.
    int Add(TBitmap* image, TBitmap* mask);
    // Adds with every pixel of `maskColor` transparent.
    int AddMasked(TBitmap* image, TColor maskColor);
    int AddIcon(TIcon* icon);
    // Appends copies of another list's images.
    void AddImages(TCustomImageList* list);
    void Insert(int index, TBitmap* image, TBitmap* mask);
    void InsertMasked(int index, TBitmap* image, TColor maskColor);
    void Replace(int index, TBitmap* image, TBitmap* mask);
    void ReplaceMasked(int index, TBitmap* image, TColor maskColor);
    void Delete(int index);
    void Move(int currentIndex, int newIndex);
    void Clear();

    // --- Drawing and reading back -------------------------------------------
    void Draw(TCanvas* canvas, int x, int y, int index, bool enabled = true);
    void Draw(TCanvas* canvas, int x, int y, int index, TDrawingStyle style, TImageType type, bool enabled = true);
    // Stretched into the rectangle.
    void StretchDraw(TCanvas* canvas, const RECT& rect, int index, bool enabled = true);
    // Makes `image` Width x Height and draws the image on white into it.
    void GetBitmap(int index, TBitmap* image);
    // The image as an icon (its transparent pixels transparent).
    void GetIcon(int index, TIcon* icon);
    // The image's pixels, top row first: 0xFFRRGGBB where it shows, 0 where
    // it is transparent.
    [[nodiscard]] std::vector<std::uint32_t> GetPixels(int index) const;

    // --- Changes --------------------------------------------------------------
    void RegisterChanges(TChangeLink* link);
    void UnRegisterChanges(TChangeLink* link);
    // Bracket many changes into one notification.
    void BeginUpdate();
    void EndUpdate();

    [[nodiscard]] const TNotifyEvent& OnChange() const { return onChange_; }
    void SetOnChange(const TNotifyEvent& handler) { onChange_ = handler; }

protected:
    // Tells the change links and OnChange (once, at the end of an update).
    virtual void Change();

private:
    // 0xFFRRGGBB for an opaque pixel, 0 for a transparent one; top row first.
    struct TImage {
        std::vector<std::uint32_t> argb;
    };
    [[nodiscard]] std::vector<TImage> Cut(TBitmap* image, TBitmap* mask, bool useColor, TColor maskColor) const;
    void CheckIndex(int index, bool allowEnd = false) const;
    void ReadImages(TStream& stream);
    void WriteImages(TStream& stream);
    void DrawImage(TCanvas* canvas, const RECT& rect, const TImage& image, TDrawingStyle style, TImageType type,
                   bool enabled);

    int width_ = 16;
    int height_ = 16;
    bool masked_ = true;
    TColor bkColor_ = clNone;
    TColor blendColor_ = clNone;
    TDrawingStyle drawingStyle_ = dsNormal;
    TImageType imageType_ = itImage;
    int allocBy_ = 4;
    bool shareImages_ = false;
    std::vector<TImage> images_;
    std::vector<TChangeLink*> links_;
    int updateCount_ = 0;
    bool changedInUpdate_ = false;
    TNotifyEvent onChange_;
};

// Points a control's image-list reference `slot` at `value`: the change link
// and the owner's free notification move with it. False when it was there.
bool ChangeImageList(TCustomImageList*& slot, TCustomImageList* value, TChangeLink* link, TComponent* owner);

// The image list of the forms, with its properties published.
class TImageList : public TCustomImageList {
    MG_CLASS(TImageList, TCustomImageList)

    using TCustomImageList::TCustomImageList;
    static void Publish(TPublisher<TImageList>& p);
};
