// TImageList: cutting bitmaps into images with their masks, drawing them
// (normal, blended, disabled, mask only), change links and the stream form.
#include "platform/vcl/ImageList.h"

#include <algorithm>
#include <cstring>

#include "platform/classes/Filer.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Icon.h"

// Names the values of TDrawingStyle for the streaming system, listed in the enum's own declaration
// order with dsFocus first. The static local is built once, on the first call.
const TTypeInfo& EnumTypeInfo(TDrawingStyle)
{
    static const TTypeInfo info =
        MakeEnumTypeInfo("TDrawingStyle", {"dsFocus", "dsSelected", "dsNormal", "dsTransparent"});
    return info;
}

// Names the values of TImageType, in declaration order.
const TTypeInfo& EnumTypeInfo(TImageType)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TImageType", {"itImage", "itMask"});
    return info;
}

// ===== TChangeLink =========================================================

TChangeLink::~TChangeLink()
{
    // A link destroyed while still registered takes itself out of its list, so the list's Change
    // never reaches a dead link. The list clears sender_ through SetSender when it unregisters the
    // link or is destroyed, and a null sender_ skips this call.
    if (sender_ != nullptr)
        sender_->UnRegisterChanges(this);
}

// The list is passed as the sender, so one handler shared by several links can tell which list
// changed. With no handler assigned, nothing happens.
void TChangeLink::Change()
{
    if (OnChange.Assigned())
        OnChange(sender_);
}

// ===== Helpers =============================================================

namespace {

// The alpha byte of a stored pixel. Stored pixels are either an RGB value with this OR'd in, or
// exactly 0, so (p & kOpaque) != 0 separates shown pixels from transparent ones.
constexpr std::uint32_t kOpaque = 0xFF000000u;
// Upper bound for Width, Height and the sizes read from streams. At 4096 x 4096 one image is
// 16,777,216 pixels, which is 64 MiB of stored data.
constexpr int kMaxSide = 4096;

// Keeps the 0x00RRGGBB part of a pixel. For example, 0xFF123456 gives 0x00123456.
[[nodiscard]] std::uint32_t Rgb(std::uint32_t argb)
{
    return argb & 0x00FFFFFFu;
}

// 0x00RRGGBB of a TColor.
[[nodiscard]] std::uint32_t ArgbOf(TColor color)
{
    // ColorToRGB resolves system colours such as clBtnShadow to a COLORREF, which holds
    // 0x00BBGGRR. The shifts reorder it into the 0x00RRGGBB form the stored pixels use, so pure
    // red, COLORREF 0x0000FF, becomes 0xFF0000.
    const COLORREF c = ColorToRGB(color);
    return static_cast<std::uint32_t>(GetRValue(c)) << 16 | static_cast<std::uint32_t>(GetGValue(c)) << 8 |
           GetBValue(c);
}

// The bitmap's pixels as 0x00RRGGBB, top row first.
std::vector<std::uint32_t> PixelsOf(TBitmap* bitmap)
{
    const int width = bitmap->Width();
    const int height = bitmap->Height();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // The header asks for a 32-bit DIB. The negative height makes it top-down, so row 0 is the top
    // row and a pixel is found at y * width + x without flipping.
    BITMAPINFO info{};
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biBitCount = 32;
    GetDIBits(nullptr, bitmap->Handle(), 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
    for (std::uint32_t& p : pixels)
        p = Rgb(p);
    return pixels;
}

// Blends each of the three colour bytes linearly: percent 0 returns color and percent 100 returns
// with, and the +50 rounds to the nearest value. Example: black and 0x0000FF at 25 % give (0 * 75
// + 255 * 25 + 50) / 100 = 64, which is 0x000040.
std::uint32_t Mix(std::uint32_t color, std::uint32_t with, int percent)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t a = (color >> shift) & 0xFF;
        const std::uint32_t b = (with >> shift) & 0xFF;
        out |= ((a * static_cast<std::uint32_t>(100 - percent) + b * static_cast<std::uint32_t>(percent) + 50) / 100)
               << shift;
    }
    return out;
}

// Writes the low 16 bits of v, little-endian; the cast drops any higher bits.
void Put16(TStream& stream, std::uint32_t v)
{
    stream.WriteUInt16LE(static_cast<std::uint16_t>(v));
}

// Every failure in ReadImages ends here, so callers see one EReadError message whatever went
// wrong.
[[noreturn]] void ReadFailed()
{
    throw EReadError("Failed to read ImageList data from stream");
}

}  // namespace

// ===== Construction and settings ===========================================

TCustomImageList::TCustomImageList(TComponent* owner) : TComponent(owner) {}

// Goes through the setters so the sizes are range-checked just as later changes are. An
// out-of-range size makes the constructor throw EInvalidOperation.
TCustomImageList::TCustomImageList(TComponent* owner, int width, int height) : TComponent(owner)
{
    SetWidth(width);
    SetHeight(height);
}

// Links that outlive the list are detached, so their destructors do not call UnRegisterChanges on
// a destroyed list.
TCustomImageList::~TCustomImageList()
{
    for (TChangeLink* link : links_)
        link->SetSender(nullptr);
}

// Only another image list is copied here; any other source goes to the base class, and assigning a
// list to itself does nothing. links_ and onChange_ are not copied: each list keeps its own
// subscribers, and those subscribers are told once, after the copy.
void TCustomImageList::Assign(TPersistent* source)
{
    auto* list = dynamic_cast<TCustomImageList*>(source);
    if (list == nullptr) {
        inherited::Assign(source);
        return;
    }
    if (list == this)
        return;
    width_ = list->width_;
    height_ = list->height_;
    masked_ = list->masked_;
    bkColor_ = list->bkColor_;
    blendColor_ = list->blendColor_;
    drawingStyle_ = list->drawingStyle_;
    imageType_ = list->imageType_;
    allocBy_ = list->allocBy_;
    shareImages_ = list->shareImages_;
    images_ = list->images_;
    Change();
}

// Accepts widths from 1 to kMaxSide and throws before changing anything otherwise. A new width
// discards every image, because stored pixels are laid out for the old width. Setting the same
// width keeps the images and does not notify.
void TCustomImageList::SetWidth(int width)
{
    if (width < 1 || width > kMaxSide)
        throw EInvalidOperation("Invalid image size");
    if (width == width_)
        return;
    width_ = width;
    images_.clear();
    Change();
}

// Follows the same rules as SetWidth: the height must be from 1 to kMaxSide, and a new height
// empties the list.
void TCustomImageList::SetHeight(int height)
{
    if (height < 1 || height > kMaxSide)
        throw EInvalidOperation("Invalid image size");
    if (height == height_)
        return;
    height_ = height;
    images_.clear();
    Change();
}

// Masked is consulted when images are cut and when they are drawn or read back. Flipping it later
// changes how the stored pixels are treated without rewriting them. Images cut while Masked was
// false hold no transparent pixels.
void TCustomImageList::SetMasked(bool masked)
{
    if (masked == masked_)
        return;
    masked_ = masked;
    Change();
}

// Like the other setters below, an unchanged value returns without calling Change, so repeated
// assignments do not fire the change links.
void TCustomImageList::SetBkColor(TColor color)
{
    if (color == bkColor_)
        return;
    bkColor_ = color;
    Change();
}

void TCustomImageList::SetBlendColor(TColor color)
{
    if (color == blendColor_)
        return;
    blendColor_ = color;
    Change();
}

void TCustomImageList::SetDrawingStyle(TDrawingStyle style)
{
    if (style == drawingStyle_)
        return;
    drawingStyle_ = style;
    Change();
}

void TCustomImageList::SetImageType(TImageType type)
{
    if (type == imageType_)
        return;
    imageType_ = type;
    Change();
}

// ===== Adding and removing =================================================

std::vector<TCustomImageList::TImage> TCustomImageList::Cut(TBitmap* image, TBitmap* mask, bool useColor,
                                                            TColor maskColor) const
{
    // Splits a bitmap into list-sized images for all four add, insert and replace paths. It throws
    // on a null or empty bitmap before the list is touched.
    if (image == nullptr || image->Empty())
        throw EInvalidOperation("Invalid image");
    const int sourceWidth = image->Width();
    const int sourceHeight = image->Height();
    const std::vector<std::uint32_t> pixels = PixelsOf(image);
    std::vector<std::uint32_t> maskPixels;
    // The mask bitmap is read only when it is non-empty and no colour key is used. Otherwise
    // maskPixels stays empty, and the mask makes no pixel transparent.
    if (mask != nullptr && !mask->Empty() && !useColor)
        maskPixels = PixelsOf(mask);
    const int maskWidth = mask != nullptr ? mask->Width() : 0;
    const int maskHeight = mask != nullptr ? mask->Height() : 0;
    // The key is in the same 0x00RRGGBB form as the output of PixelsOf, so a plain == compares
    // them. The clNone passed by Add is never compared, because useColor is false then.
    const std::uint32_t key = ArgbOf(maskColor);
    // A bitmap wider than the list holds one image per Width columns; a
    // narrower one still gives one image, its missing part transparent.
    const int count = std::max(1, sourceWidth / width_);
    // Each image starts all zero, which is transparent, and source pixels past the bitmap's right
    // or bottom edge leave it that way. Example: at Width 16, a 40-wide bitmap gives count 2, and
    // its columns 32 to 39 are dropped. A 10-wide bitmap gives one image whose columns 10 to 15
    // stay transparent.
    std::vector<TImage> images(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        TImage& out = images[static_cast<std::size_t>(i)];
        out.argb.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
        for (int y = 0; y < height_ && y < sourceHeight; ++y)
            for (int x = 0; x < width_; ++x) {
                // sx is the source column of image i. The break below ends the row once the source
                // runs out of columns.
                const int sx = i * width_ + x;
                if (sx >= sourceWidth)
                    break;
                const std::uint32_t color = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(sourceWidth) +
                                                   static_cast<std::size_t>(sx)];
                bool transparent = false;
                // With Masked false every pixel is stored opaque, whatever the mask or key. A mask
                // pixel is transparent only when it is exactly white. Mask pixels beyond the
                // mask's own size leave the image pixel opaque.
                if (masked_) {
                    if (useColor)
                        transparent = color == key;
                    else if (!maskPixels.empty() && sx < maskWidth && y < maskHeight)
                        transparent = maskPixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(maskWidth) +
                                                 static_cast<std::size_t>(sx)] == 0x00FFFFFFu;
                }
                // Pixels are stored only as colour with full alpha, or as exactly 0. DrawImage,
                // GetIcon and WriteImages rely on this two-valued form.
                out.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] =
                    transparent ? 0 : (color | kOpaque);
            }
    }
    return images;
}

// Cut runs before anything is inserted, so a bad bitmap throws with the list unchanged. Example: a
// list of 3 images at Width 16 that is given a 48-wide strip returns 3 and then holds 6 images.
int TCustomImageList::Add(TBitmap* image, TBitmap* mask)
{
    std::vector<TImage> added = Cut(image, mask, false, clNone);
    const int first = Count();
    images_.insert(images_.end(), added.begin(), added.end());
    Change();
    return first;
}

// Works like Add, with transparency taken from the colour key instead of a mask bitmap.
int TCustomImageList::AddMasked(TBitmap* image, TColor maskColor)
{
    std::vector<TImage> added = Cut(image, nullptr, true, maskColor);
    const int first = Count();
    images_.insert(images_.end(), added.begin(), added.end());
    Change();
    return first;
}

int TCustomImageList::AddIcon(TIcon* icon)
{
    if (icon == nullptr || icon->Empty())
        throw EInvalidOperation("Invalid image");
    std::vector<std::uint32_t> argb;
    int width = 0;
    int height = 0;
    // The icon is asked for pixels at the list's size but may answer another size in width and
    // height. The loop below maps each list pixel to one of those pixels.
    if (!icon->GetPixels(width_, height_, argb, width, height))
        throw EInvalidOperation("Invalid image");
    // Nearest-pixel scaling to the list's size; partly transparent pixels
    // count as opaque from half alpha up.
    TImage image;
    image.argb.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            // Example: a 32 x 32 icon in a 16 x 16 list reads source pixel (2x, 2y), so x = 5
            // reads column 5 * 32 / 16 = 10. An alpha of 128 or more counts as opaque, and with
            // Masked false every pixel is opaque.
            const std::uint32_t p =
                argb[static_cast<std::size_t>(y * height / height_) * static_cast<std::size_t>(width) +
                     static_cast<std::size_t>(x * width / width_)];
            image.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] =
                (p >> 24) >= 128 || !masked_ ? (Rgb(p) | kOpaque) : 0;
        }
    images_.push_back(std::move(image));
    Change();
    // The icon's image is always appended, so its index is Count() - 1 after the push.
    return Count() - 1;
}

// Adding a null list, or the list to itself, is ignored. The sizes must match exactly, since
// stored pixels are copied as they are, without regard to either list's Masked.
void TCustomImageList::AddImages(TCustomImageList* list)
{
    if (list == nullptr || list == this)
        return;
    if (list->width_ != width_ || list->height_ != height_)
        throw EInvalidOperation("Invalid image size");
    images_.insert(images_.end(), list->images_.begin(), list->images_.end());
    Change();
}

// allowEnd lets Insert take Count() to mean appending; every other caller needs an existing index.
// Example: with 4 images, Insert accepts 0 to 4 and Delete accepts 0 to 3.
void TCustomImageList::CheckIndex(int index, bool allowEnd) const
{
    if (index < 0 || index > Count() || (!allowEnd && index == Count()))
        throw EInvalidOperation("Invalid ImageList Index");
}

// The index is checked before the bitmap is cut. A wide bitmap inserts all its pieces, in order,
// starting at index.
void TCustomImageList::Insert(int index, TBitmap* image, TBitmap* mask)
{
    CheckIndex(index, true);
    std::vector<TImage> added = Cut(image, mask, false, clNone);
    images_.insert(images_.begin() + index, added.begin(), added.end());
    Change();
}

void TCustomImageList::InsertMasked(int index, TBitmap* image, TColor maskColor)
{
    CheckIndex(index, true);
    std::vector<TImage> added = Cut(image, nullptr, true, maskColor);
    images_.insert(images_.begin() + index, added.begin(), added.end());
    Change();
}

// Only the first piece of the cut replaces the image; further pieces from a wider bitmap are
// discarded.
void TCustomImageList::Replace(int index, TBitmap* image, TBitmap* mask)
{
    CheckIndex(index);
    images_[static_cast<std::size_t>(index)] = Cut(image, mask, false, clNone).front();
    Change();
}

void TCustomImageList::ReplaceMasked(int index, TBitmap* image, TColor maskColor)
{
    CheckIndex(index);
    images_[static_cast<std::size_t>(index)] = Cut(image, nullptr, true, maskColor).front();
    Change();
}

// Later images shift down by one, so an index a control holds past this one now names the next
// image.
void TCustomImageList::Delete(int index)
{
    CheckIndex(index);
    images_.erase(images_.begin() + index);
    Change();
}

// Both indexes must name existing images. newIndex counts in the list after the removal, so moving
// 0 to 2 in [A, B, C] gives [B, C, A], and moving 2 to 0 gives [C, A, B].
void TCustomImageList::Move(int currentIndex, int newIndex)
{
    CheckIndex(currentIndex);
    CheckIndex(newIndex);
    if (currentIndex == newIndex)
        return;
    TImage moved = std::move(images_[static_cast<std::size_t>(currentIndex)]);
    images_.erase(images_.begin() + currentIndex);
    images_.insert(images_.begin() + newIndex, std::move(moved));
    Change();
}

// Clearing a list that is already empty does not notify.
void TCustomImageList::Clear()
{
    if (images_.empty())
        return;
    images_.clear();
    Change();
}

// ===== Drawing and reading back ============================================

void TCustomImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled)
{
    Draw(canvas, x, y, index, drawingStyle_, imageType_, enabled);
}

void TCustomImageList::Draw(TCanvas* canvas, int x, int y, int index, TDrawingStyle style, TImageType type,
                            bool enabled)
{
    // A null canvas or an out-of-range index draws nothing instead of throwing. GetBitmap, GetIcon
    // and GetPixels throw instead, through CheckIndex.
    if (canvas == nullptr || index < 0 || index >= Count())
        return;
    DrawImage(canvas, RECT{x, y, x + width_, y + height_}, images_[static_cast<std::size_t>(index)], style, type,
              enabled);
}

void TCustomImageList::StretchDraw(TCanvas* canvas, const RECT& rect, int index, bool enabled)
{
    if (canvas == nullptr || index < 0 || index >= Count())
        return;
    DrawImage(canvas, rect, images_[static_cast<std::size_t>(index)], drawingStyle_, imageType_, enabled);
}

void TCustomImageList::DrawImage(TCanvas* canvas, const RECT& rect, const TImage& image, TDrawingStyle style,
                                 TImageType type, bool enabled)
{
    // out starts all zero, so any pixel not set below is drawn with alpha 0. The normal path
    // relies on this for transparent pixels.
    HDC dc = canvas->Handle();
    const std::size_t n = image.argb.size();
    std::vector<std::uint32_t> out(n);
    if (!enabled) {
        // The disabled look: the shape of the image's non-white opaque pixels,
        // in the highlight colour one pixel down and right, then in the
        // shadow colour in place.
        const auto shape = [&](TColor color) {
            // c is the given colour with full alpha. White pixels are left out of the shape, so a
            // white area inside an image casts no shadow.
            const std::uint32_t c = ArgbOf(color) | kOpaque;
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint32_t p = image.argb[i];
                const bool opaque = !masked_ || (p & kOpaque) != 0;
                out[i] = opaque && Rgb(p) != 0x00FFFFFFu ? c : 0;
            }
        };
        shape(clBtnHighlight);
        // The highlight pass is drawn first and the shadow pass on top of it, so only the
        // highlight's offset edge stays visible. A disabled image returns before the background
        // fill.
        DrawArgbPixels(dc, RECT{rect.left + 1, rect.top + 1, rect.right + 1, rect.bottom + 1}, width_, height_, out);
        shape(clBtnShadow);
        DrawArgbPixels(dc, rect, width_, height_, out);
        return;
    }
    // The fill covers the whole rectangle before the image, transparent areas included.
    // dsTransparent skips the fill whatever BkColor is.
    if (bkColor_ != clNone && style != dsTransparent) {
        HBRUSH brush = CreateSolidBrush(ColorToRGB(bkColor_));
        FillRect(dc, &rect, brush);
        DeleteObject(brush);
    }
    // The mask is drawn with every pixel opaque: black for shown pixels and white (0xFFFFFFFF) for
    // transparent ones. With Masked false the whole mask is black.
    if (type == itMask) {
        // Black where the image shows, white where it is transparent.
        for (std::size_t i = 0; i < n; ++i)
            out[i] = (!masked_ || (image.argb[i] & kOpaque) != 0) ? kOpaque : 0xFFFFFFFFu;
        DrawArgbPixels(dc, rect, width_, height_, out);
        return;
    }
    // dsFocus blends 25 % and dsSelected 50 %, and only when BlendColor is not clNone; clDefault
    // means the system highlight colour. Example: black blended with 0xFFFFFF at 50 % gives (0 *
    // 50 + 255 * 50 + 50) / 100 = 128 per byte, which is 0x808080.
    int percent = 0;
    if (blendColor_ != clNone && (style == dsFocus || style == dsSelected))
        percent = style == dsFocus ? 25 : 50;
    const std::uint32_t blendWith = ArgbOf(blendColor_ == clDefault ? clHighlight : blendColor_);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t p = image.argb[i];
        if (masked_ && (p & kOpaque) == 0)
            continue;  // transparent: alpha 0, no colour
        out[i] = (percent != 0 ? Mix(Rgb(p), blendWith, percent) : Rgb(p)) | kOpaque;
    }
    DrawArgbPixels(dc, rect, width_, height_, out);
}

// The white fill makes transparent pixels come out white. Draw then applies the list's
// DrawingStyle, ImageType and colours to the copy. A null image returns before the index is
// checked.
void TCustomImageList::GetBitmap(int index, TBitmap* image)
{
    if (image == nullptr)
        return;
    CheckIndex(index);
    image->SetSize(width_, height_);
    TCanvas* canvas = image->Canvas();
    canvas->Brush()->SetColor(clWhite);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->FillRect(RECT{0, 0, width_, height_});
    Draw(canvas, 0, 0, index, true);
}

// Transparent pixels become exactly 0, and with Masked false every pixel gets full alpha.
// SetPixels receives a buffer of Width x Height pixels.
void TCustomImageList::GetIcon(int index, TIcon* icon)
{
    if (icon == nullptr)
        return;
    CheckIndex(index);
    std::vector<std::uint32_t> argb = images_[static_cast<std::size_t>(index)].argb;
    for (std::uint32_t& p : argb)
        if (!masked_)
            p |= kOpaque;
        else if ((p & kOpaque) == 0)
            p = 0;
    icon->SetPixels(width_, height_, argb);
}

// Returns a copy. With Masked true the stored pixels come back as they are; with Masked false each
// one is forced opaque.
std::vector<std::uint32_t> TCustomImageList::GetPixels(int index) const
{
    CheckIndex(index);
    std::vector<std::uint32_t> argb = images_[static_cast<std::size_t>(index)].argb;
    if (!masked_)
        for (std::uint32_t& p : argb)
            p |= kOpaque;
    return argb;
}

// ===== Changes =============================================================

void TCustomImageList::RegisterChanges(TChangeLink* link)
{
    // Registering a link twice is ignored. A link still registered with another list is first
    // taken from it, so each link belongs to at most one list.
    if (link == nullptr || std::find(links_.begin(), links_.end(), link) != links_.end())
        return;
    if (link->Sender() != nullptr && link->Sender() != this)
        link->Sender()->UnRegisterChanges(link);
    link->SetSender(this);
    links_.push_back(link);
}

// An unknown link is ignored. Clearing its sender stops the link's destructor from calling back.
void TCustomImageList::UnRegisterChanges(TChangeLink* link)
{
    auto it = std::find(links_.begin(), links_.end(), link);
    if (it == links_.end())
        return;
    links_.erase(it);
    link->SetSender(nullptr);
}

// Nothing changes when slot already holds value, including when both are null. The old list loses
// both the link and the owner's free notification before slot moves, and the new list gains both,
// so the owner stays subscribed only to the list it points at.
bool ChangeImageList(TCustomImageList*& slot, TCustomImageList* value, TChangeLink* link, TComponent* owner)
{
    if (slot == value)
        return false;
    if (slot != nullptr) {
        slot->UnRegisterChanges(link);
        slot->RemoveFreeNotification(owner);
    }
    slot = value;
    if (slot != nullptr) {
        slot->RegisterChanges(link);
        slot->FreeNotification(owner);
    }
    return true;
}

// Calls nest; each BeginUpdate needs one matching EndUpdate.
void TCustomImageList::BeginUpdate()
{
    ++updateCount_;
}

void TCustomImageList::EndUpdate()
{
    // An EndUpdate with no open update does nothing. Only the outermost EndUpdate notifies: once,
    // however many changes happened, and not at all if none did.
    if (updateCount_ > 0 && --updateCount_ == 0 && changedInUpdate_) {
        changedInUpdate_ = false;
        Change();
    }
}

// Inside an update, a change only sets changedInUpdate_.
void TCustomImageList::Change()
{
    if (updateCount_ > 0) {
        changedInUpdate_ = true;
        return;
    }
    // A link's handler may unregister it; walk a copy.
    const std::vector<TChangeLink*> links = links_;
    // A link that an earlier handler in this walk unregistered is skipped by checking links_
    // again. OnChange fires after all the links.
    for (TChangeLink* link : links)
        if (std::find(links_.begin(), links_.end(), link) != links_.end())
            link->Change();
    if (onChange_.Assigned())
        onChange_(this);
}

// ===== Streams =============================================================

void TCustomImageList::DefineProperties(TFiler& filer)
{
    // hasData decides whether "Bitmap" is written. With no ancestor, any images count. With an
    // ancestor image list, the list counts only when its size, count or any pixel differs, so an
    // inherited list that is unchanged stores no copy.
    inherited::DefineProperties(filer);
    bool hasData = !images_.empty();
    if (auto* ancestor = dynamic_cast<TCustomImageList*>(filer.Ancestor())) {
        hasData =
            ancestor->width_ != width_ || ancestor->height_ != height_ || ancestor->images_.size() != images_.size();
        for (std::size_t i = 0; !hasData && i < images_.size(); ++i)
            hasData = ancestor->images_[i].argb != images_[i].argb;
    }
    filer.DefineBinaryProperty(
        "Bitmap", [this](TStream& stream) { ReadImages(stream); }, [this](TStream& stream) { WriteImages(stream); },
        hasData);
}

// The data is checked in order: the magic, then the header fields, then an exact length for the
// rest. The members change only after every image has been read, so a failed read leaves the list
// as it was. Example: width 16, height 16 and count 3 need exactly 3 * 16 * 16 * 4 = 3072 bytes
// after the header.
void TCustomImageList::ReadImages(TStream& stream)
{
    char magic[4];
    if (stream.Read(magic, 4) != 4 || std::memcmp(magic, "MGIL", 4) != 0)
        ReadFailed();
    try {
        const std::uint16_t version = stream.ReadUInt16LE();
        const std::uint16_t flags = stream.ReadUInt16LE();
        const std::uint32_t width = stream.ReadUInt32LE();
        const std::uint32_t height = stream.ReadUInt32LE();
        const std::uint32_t count = stream.ReadUInt32LE();
        if (version != 1 || width < 1 || width > kMaxSide || height < 1 || height > kMaxSide)
            ReadFailed();
        const std::uint64_t bytesPerImage = std::uint64_t{width} * height * 4;
        if (std::uint64_t{count} * bytesPerImage != static_cast<std::uint64_t>(stream.Size() - stream.Position()))
            ReadFailed();
        // The exact-length check above bounds count by the bytes in the stream before this
        // allocation.
        std::vector<TImage> images(count);
        for (TImage& image : images) {
            image.argb.resize(static_cast<std::size_t>(width) * height);
            stream.ReadBuffer(image.argb.data(), static_cast<std::int64_t>(bytesPerImage));
            for (std::uint32_t& p : image.argb) {
                // Stored as B, G, R, A bytes: little-endian 0xAARRGGBB. Any
                // alpha but 0 counts as opaque.
                p = (p & kOpaque) != 0 ? (p | kOpaque) : 0;
            }
        }
        width_ = static_cast<int>(width);
        height_ = static_cast<int>(height);
        // Only bit 0 of flags is read, and version must be 1.
        masked_ = (flags & 1) != 0;
        images_ = std::move(images);
    } catch (const EReadError&) {
        ReadFailed();
    }
    // Reached only after a successful read, since ReadFailed throws.
    Change();
}

void TCustomImageList::WriteImages(TStream& stream)
{
    // Writes the layout that ReadImages expects. Stored pixels are 0xFFRRGGBB or 0, so the
    // little-endian words come out as B, G, R, A bytes with alpha 0 or 255.
    stream.WriteBuffer("MGIL", 4);
    Put16(stream, 1);
    Put16(stream, masked_ ? 1 : 0);
    stream.WriteUInt32LE(static_cast<std::uint32_t>(width_));
    stream.WriteUInt32LE(static_cast<std::uint32_t>(height_));
    stream.WriteUInt32LE(static_cast<std::uint32_t>(images_.size()));
    for (const TImage& image : images_)
        for (std::uint32_t p : image.argb)
            stream.WriteUInt32LE(p);
}

// ===== TImageList ==========================================================

void TImageList::Publish(TPublisher<TImageList>& p)
{
    // The values given to Default match the members' initial values: AllocBy 4, Width and Height
    // 16, and Masked true.
    p.Property("AllocBy", &TImageList::AllocBy, &TImageList::SetAllocBy).Default(4);
    p.Color("BlendColor", &TImageList::BlendColor, &TImageList::SetBlendColor).Default(clNone);
    p.Color("BkColor", &TImageList::BkColor, &TImageList::SetBkColor).Default(clNone);
    p.Property("DrawingStyle", &TImageList::DrawingStyle, &TImageList::SetDrawingStyle).Default(dsNormal);
    p.Property("Height", &TImageList::Height, &TImageList::SetHeight).Default(16);
    p.Property("ImageType", &TImageList::ImageType, &TImageList::SetImageType).Default(itImage);
    p.Property("Masked", &TImageList::Masked, &TImageList::SetMasked).Default(true);
    p.Property("ShareImages", &TImageList::ShareImages, &TImageList::SetShareImages).Default(false);
    p.Property("Width", &TImageList::Width, &TImageList::SetWidth).Default(16);
    // OnChange is published without a default.
    p.Property("OnChange", &TImageList::OnChange, &TImageList::SetOnChange);
}
