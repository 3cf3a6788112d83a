// The ready-made image filters, the RGB/HLS colour-space routines, the
// filtered image control and the filter class registry.
//
// Every filter works in place on a 24-bit bitmap; the rectangle it is given
// is inclusive (right and bottom are the last column and row) and is cut to
// the bitmap before any pixel is touched.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "chart/engine/TeCanvas.h"
#include "platform/classes/TypInfo.h"
#include "platform/vcl/Image.h"

// ===== Colour spaces =========================================================

// HLS on a 0..240 scale, RGB on 0..255.
void RGBToHLS(const TRGB& rgb, std::uint16_t& hue, std::uint16_t& luminance, std::uint16_t& saturation);
// Takes hue, luminance and saturation on the same 0..240 scale and gives channels on 0..255.
[[nodiscard]] TRGB HLSToRGB(std::uint16_t hue, std::uint16_t luminance, std::uint16_t saturation);
// Works like RGBToHLS but starts from a TColor. HLSToColor below is the TColor form of HLSToRGB.
void ColorToHLS(TColor color, std::uint16_t& hue, std::uint16_t& luminance, std::uint16_t& saturation);
[[nodiscard]] TColor HLSToColor(std::uint16_t hue, std::uint16_t luminance, std::uint16_t saturation);

// ===== Filters ===============================================================

enum TGrayMethod { gmSimple, gmEye, gmEye2 };
// The argument only picks the overload, so each enum gets its own type table.
const TTypeInfo& EnumTypeInfo(TGrayMethod);
enum TMirrorDirection { mdDown, mdUp, mdRight, mdLeft };
// The same kind of table for TMirrorDirection.
const TTypeInfo& EnumTypeInfo(TMirrorDirection);

// Declares a static Description and overrides GetDescription to return it. The text can then be
// read from the class without an instance and through a TTeeFilter pointer alike. The macro is
// undefined after the last filter, so it does not reach files that include this header.
#define MG_FILTER_DESCRIPTION                                                                                          \
    [[nodiscard]] static AnsiString Description();                                                                     \
    [[nodiscard]] AnsiString GetDescription() const override                                                           \
    {                                                                                                                  \
        return Description();                                                                                          \
    }

// Stretches the whole bitmap smoothly to Width x Height (both at least 1).
class TResizeFilter : public TTeeFilter {
    MG_CLASS(TResizeFilter, TTeeFilter)

    explicit TResizeFilter(TCollection* collection = nullptr) : TTeeFilter(collection) {}
    // Overridden because the class adds width_ and height_. TCropFilter overrides it again for its
    // own fields.
    void Assign(TPersistent* source) override;
    using TTeeFilter::Apply;
    // The using-declaration above keeps TTeeFilter's other Apply overloads callable. Without it,
    // this override would hide them by name. Every filter repeats the pair for the same reason.
    void Apply(TBitmap* bitmap, const TRect& rect) override;
    // The editor is built through creator, with onChange passed for its edits.
    void CreateEditor(IFormCreator* creator, const TNotifyEvent& onChange) override;
    MG_FILTER_DESCRIPTION

    [[nodiscard]] int Width() const { return width_; }
    // This and the other inline setters only store the value: there is no range check, and nothing
    // is recalculated or redrawn. Keeping both sizes at least 1 is left to the caller.
    void SetWidth(int value) { width_ = value; }
    [[nodiscard]] int Height() const { return height_; }
    void SetHeight(int value) { height_ = value; }

private:
    static void Publish(TPublisher<TResizeFilter>& p);
    int width_ = 0;
    int height_ = 0;
};

// Fills the bitmap with the part at (Left, Top) of Width x Height.
class TCropFilter : public TResizeFilter {
    // Width and Height come from TResizeFilter and here give the size of the cut-out part, with
    // Left and Top as its corner. Assign and Publish are redone to carry the three extra fields.
    MG_CLASS(TCropFilter, TResizeFilter)

    explicit TCropFilter(TCollection* collection = nullptr) : TResizeFilter(collection) {}
    void Assign(TPersistent* source) override;
    using TTeeFilter::Apply;
    void Apply(TBitmap* bitmap, const TRect& rect) override;
    void CreateEditor(IFormCreator* creator, const TNotifyEvent& onChange) override;
    MG_FILTER_DESCRIPTION

    [[nodiscard]] int Left() const { return left_; }
    void SetLeft(int value) { left_ = value; }
    [[nodiscard]] int Top() const { return top_; }
    void SetTop(int value) { top_ = value; }
    [[nodiscard]] bool Smooth() const { return smooth_; }
    void SetSmooth(bool value) { smooth_ = value; }

private:
    static void Publish(TPublisher<TCropFilter>& p);
    int left_ = 0;
    int top_ = 0;
    bool smooth_ = false;
};

// With no settings it declares neither Assign, Publish nor CreateEditor, and all its work is in
// Apply.
class TInvertFilter : public TTeeFilter {
    MG_CLASS(TInvertFilter, TTeeFilter)

    explicit TInvertFilter(TCollection* collection = nullptr) : TTeeFilter(collection) {}
    using TTeeFilter::Apply;
    void Apply(TBitmap* bitmap, const TRect& rect) override;
    MG_FILTER_DESCRIPTION
};

// The only setting is method_, gmSimple by default. No CreateEditor is declared, so the editor is
// whatever TTeeFilter provides.
class TGrayScaleFilter : public TTeeFilter {
    MG_CLASS(TGrayScaleFilter, TTeeFilter)

    explicit TGrayScaleFilter(TCollection* collection = nullptr) : TTeeFilter(collection) {}
    void Assign(TPersistent* source) override;
    using TTeeFilter::Apply;
    void Apply(TBitmap* bitmap, const TRect& rect) override;
    MG_FILTER_DESCRIPTION

    [[nodiscard]] TGrayMethod Method() const { return method_; }
    void SetMethod(TGrayMethod value) { method_ = value; }

private:
    static void Publish(TPublisher<TGrayScaleFilter>& p);
    TGrayMethod method_ = gmSimple;
};

// Exchanges the rows top to bottom.
class TFlipFilter : public TTeeFilter {
    // Like TReverseFilter and TInvertFilter, it keeps no state and adds only Apply and its
    // description.
    MG_CLASS(TFlipFilter, TTeeFilter)

    explicit TFlipFilter(TCollection* collection = nullptr) : TTeeFilter(collection) {}
    using TTeeFilter::Apply;
    void Apply(TBitmap* bitmap, const TRect& rect) override;
    MG_FILTER_DESCRIPTION
};

// Exchanges the columns left to right.
class TReverseFilter : public TTeeFilter {
    MG_CLASS(TReverseFilter, TTeeFilter)

    explicit TReverseFilter(TCollection* collection = nullptr) : TTeeFilter(collection) {}
    using TTeeFilter::Apply;
    void Apply(TBitmap* bitmap, const TRect& rect) override;
    MG_FILTER_DESCRIPTION
};

// A filter with one amount, in percent or in channel steps.
class TAmountFilter : public TTeeFilter {
    // Supplies Amount, Percent and the editor range, but no Apply. TMosaicFilter,
    // TBrightnessFilter, TContrastFilter and TGammaCorrectionFilter each bring their own. The
    // fields are protected, so derived constructors can set them directly.
    MG_CLASS(TAmountFilter, TTeeFilter)

    explicit TAmountFilter(TCollection* collection = nullptr) : TTeeFilter(collection) {}
    void Assign(TPersistent* source) override;
    void CreateEditor(IFormCreator* creator, const TNotifyEvent& onChange) override;

    [[nodiscard]] int Amount() const { return amount_; }
    void SetAmount(int value) { amount_ = value; }
    [[nodiscard]] bool Percent() const { return percent_; }
    void SetPercent(bool value) { percent_ = value; }
    // The editor's range for Amount.
    [[nodiscard]] int ScrollMinimum() const;
    // With percent_ true the range tops out at 100. With it false it tops out at 255, the top of
    // an 8-bit channel. ScrollMinimum is defined out of line.
    [[nodiscard]] int ScrollMaximum() const { return percent_ ? 100 : 255; }

protected:
    static void Publish(TPublisher<TAmountFilter>& p);
    // A new filter starts at 5 percent, inside the 100 maximum.
    int amount_ = 5;
    bool percent_ = true;
    // No accessor is declared, so only this class and derived classes can set it.
    bool nonNegative_ = false;
};

// Replaces blocks of Amount x Amount pixels by their average.
class TMosaicFilter : public TAmountFilter {
    // Unlike TBrightnessFilter and TContrastFilter, it has an out-of-line constructor and its own
    // Publish.
    MG_CLASS(TMosaicFilter, TAmountFilter)

    explicit TMosaicFilter(TCollection* collection = nullptr);
    using TTeeFilter::Apply;
    void Apply(TBitmap* bitmap, const TRect& rect) override;
    MG_FILTER_DESCRIPTION

private:
    static void Publish(TPublisher<TMosaicFilter>& p);
};

// Takes Amount, Percent and the editor from TAmountFilter and adds only Apply and its description.
class TBrightnessFilter : public TAmountFilter {
    MG_CLASS(TBrightnessFilter, TAmountFilter)

    explicit TBrightnessFilter(TCollection* collection = nullptr) : TAmountFilter(collection) {}
    using TTeeFilter::Apply;
    void Apply(TBitmap* bitmap, const TRect& rect) override;
    MG_FILTER_DESCRIPTION
};

class TContrastFilter : public TAmountFilter {
    MG_CLASS(TContrastFilter, TAmountFilter)

    explicit TContrastFilter(TCollection* collection = nullptr) : TAmountFilter(collection) {}
    using TTeeFilter::Apply;
    void Apply(TBitmap* bitmap, const TRect& rect) override;
    MG_FILTER_DESCRIPTION
};

// Like TMosaicFilter, it has an out-of-line constructor and its own Publish.
class TGammaCorrectionFilter : public TAmountFilter {
    MG_CLASS(TGammaCorrectionFilter, TAmountFilter)

    explicit TGammaCorrectionFilter(TCollection* collection = nullptr);
    using TTeeFilter::Apply;
    void Apply(TBitmap* bitmap, const TRect& rect) override;
    MG_FILTER_DESCRIPTION

private:
    static void Publish(TPublisher<TGammaCorrectionFilter>& p);
};

// Adds to the red, green and blue channels.
class TColorFilter : public TTeeFilter {
    // The three amounts are int and unchecked, so negative values can be stored as well as
    // positive ones.
    MG_CLASS(TColorFilter, TTeeFilter)

    explicit TColorFilter(TCollection* collection = nullptr) : TTeeFilter(collection) {}
    void Assign(TPersistent* source) override;
    using TTeeFilter::Apply;
    void Apply(TBitmap* bitmap, const TRect& rect) override;
    void CreateEditor(IFormCreator* creator, const TNotifyEvent& onChange) override;
    MG_FILTER_DESCRIPTION

    [[nodiscard]] int Red() const { return red_; }
    void SetRed(int value) { red_ = value; }
    [[nodiscard]] int Green() const { return green_; }
    void SetGreen(int value) { green_ = value; }
    [[nodiscard]] int Blue() const { return blue_; }
    void SetBlue(int value) { blue_ = value; }

private:
    static void Publish(TPublisher<TColorFilter>& p);
    int red_ = 0;
    int green_ = 0;
    int blue_ = 0;
};

// Adds to the hue, luminance and saturation.
class THueLumSatFilter : public TTeeFilter {
    // The offsets are int and may be negative, while the HLS routines above take unsigned 16-bit
    // values.
    MG_CLASS(THueLumSatFilter, TTeeFilter)

    explicit THueLumSatFilter(TCollection* collection = nullptr) : TTeeFilter(collection) {}
    void Assign(TPersistent* source) override;
    using TTeeFilter::Apply;
    void Apply(TBitmap* bitmap, const TRect& rect) override;
    void CreateEditor(IFormCreator* creator, const TNotifyEvent& onChange) override;
    MG_FILTER_DESCRIPTION

    [[nodiscard]] int Hue() const { return hue_; }
    void SetHue(int value) { hue_ = value; }
    [[nodiscard]] int Luminance() const { return luminance_; }
    void SetLuminance(int value) { luminance_ = value; }
    [[nodiscard]] int Saturation() const { return saturation_; }
    void SetSaturation(int value) { saturation_ = value; }

private:
    static void Publish(TPublisher<THueLumSatFilter>& p);
    int hue_ = 0;
    int luminance_ = 0;
    int saturation_ = 0;
};

// Declares no fields, so any settings come from TConvolveFilter. TEmbossFilter and TSoftenFilter
// below are built the same way.
class TSharpenFilter : public TConvolveFilter {
    MG_CLASS(TSharpenFilter, TConvolveFilter)

    explicit TSharpenFilter(TCollection* collection = nullptr) : TConvolveFilter(collection) {}
    using TTeeFilter::Apply;
    void Apply(TBitmap* bitmap, const TRect& rect) override;
    MG_FILTER_DESCRIPTION
};

class TEmbossFilter : public TConvolveFilter {
    MG_CLASS(TEmbossFilter, TConvolveFilter)

    explicit TEmbossFilter(TCollection* collection = nullptr) : TConvolveFilter(collection) {}
    using TTeeFilter::Apply;
    void Apply(TBitmap* bitmap, const TRect& rect) override;
    MG_FILTER_DESCRIPTION
};

class TSoftenFilter : public TConvolveFilter {
    MG_CLASS(TSoftenFilter, TConvolveFilter)

    explicit TSoftenFilter(TCollection* collection = nullptr) : TConvolveFilter(collection) {}
    using TTeeFilter::Apply;
    void Apply(TBitmap* bitmap, const TRect& rect) override;
    MG_FILTER_DESCRIPTION
};

// Turns the whole bitmap by Angle degrees counter-clockwise.
class TRotateFilter : public TTeeFilter {
    MG_CLASS(TRotateFilter, TTeeFilter)

    explicit TRotateFilter(TCollection* collection = nullptr) : TTeeFilter(collection) {}
    void Assign(TPersistent* source) override;
    using TTeeFilter::Apply;
    void Apply(TBitmap* bitmap, const TRect& rect) override;
    void CreateEditor(IFormCreator* creator, const TNotifyEvent& onChange) override;
    MG_FILTER_DESCRIPTION

    [[nodiscard]] double Angle() const { return angle_; }
    // This is the one setter in this class defined out of line rather than inline.
    void SetAngle(double value);
    [[nodiscard]] bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value) { autoSize_ = value; }
    [[nodiscard]] TColor BackColor() const { return backColor_; }
    void SetBackColor(TColor value) { backColor_ = value; }

private:
    static void Publish(TPublisher<TRotateFilter>& p);
    // A new filter turns by 0 degrees, with AutoSize on and white as BackColor.
    double angle_ = 0;
    bool autoSize_ = true;
    TColor backColor_ = clWhite;
};

// Doubles the bitmap with its mirror image.
class TMirrorFilter : public TTeeFilter {
    MG_CLASS(TMirrorFilter, TTeeFilter)

    explicit TMirrorFilter(TCollection* collection = nullptr) : TTeeFilter(collection) {}
    void Assign(TPersistent* source) override;
    using TTeeFilter::Apply;
    void Apply(TBitmap* bitmap, const TRect& rect) override;
    MG_FILTER_DESCRIPTION

    [[nodiscard]] TMirrorDirection Direction() const { return direction_; }
    void SetDirection(TMirrorDirection value) { direction_ = value; }

private:
    static void Publish(TPublisher<TMirrorFilter>& p);
    // mdDown by default.
    TMirrorDirection direction_ = mdDown;
};

// Repeats a shrunk copy NumCols x NumRows times.
class TTileFilter : public TTeeFilter {
    MG_CLASS(TTileFilter, TTeeFilter)

    explicit TTileFilter(TCollection* collection = nullptr) : TTeeFilter(collection) {}
    void Assign(TPersistent* source) override;
    using TTeeFilter::Apply;
    void Apply(TBitmap* bitmap, const TRect& rect) override;
    void CreateEditor(IFormCreator* creator, const TNotifyEvent& onChange) override;
    MG_FILTER_DESCRIPTION

    [[nodiscard]] int NumCols() const { return numCols_; }
    void SetNumCols(int value) { numCols_ = value; }
    [[nodiscard]] int NumRows() const { return numRows_; }
    void SetNumRows(int value) { numRows_ = value; }

private:
    static void Publish(TPublisher<TTileFilter>& p);
    // A new filter makes a 3 x 3 grid, so the shrunk copy appears nine times.
    int numCols_ = 3;
    int numRows_ = 3;
};

// Lightens the top and left edges and darkens the bottom and right ones.
class TBevelFilter : public TTeeFilter {
    MG_CLASS(TBevelFilter, TTeeFilter)

    explicit TBevelFilter(TCollection* collection = nullptr) : TTeeFilter(collection) {}
    void Assign(TPersistent* source) override;
    using TTeeFilter::Apply;
    void Apply(TBitmap* bitmap, const TRect& rect) override;
    void CreateEditor(IFormCreator* creator, const TNotifyEvent& onChange) override;
    MG_FILTER_DESCRIPTION

    [[nodiscard]] int Bright() const { return bright_; }
    void SetBright(int value) { bright_ = value; }
    [[nodiscard]] int Size() const { return size_; }
    void SetSize(int value) { size_ = value; }

private:
    static void Publish(TPublisher<TBevelFilter>& p);
    // A new bevel uses Bright 64 and Size 15.
    int bright_ = 64;
    int size_ = 15;
};

// Enlarges the middle of the rectangle, cutting Percent / 2 off each side.
class TZoomFilter : public TTeeFilter {
    MG_CLASS(TZoomFilter, TTeeFilter)

    explicit TZoomFilter(TCollection* collection = nullptr) : TTeeFilter(collection) {}
    void Assign(TPersistent* source) override;
    using TTeeFilter::Apply;
    void Apply(TBitmap* bitmap, const TRect& rect) override;
    MG_FILTER_DESCRIPTION

    [[nodiscard]] double Percent() const { return percent_; }
    void SetPercent(double value) { percent_ = value; }
    [[nodiscard]] bool Smooth() const { return smooth_; }
    void SetSmooth(bool value) { smooth_ = value; }

private:
    static void Publish(TPublisher<TZoomFilter>& p);
    // Example: the default 10 cuts 5 percent off each side. Of a rectangle 200 wide that is 10
    // pixels per side, so the middle 180 pixels are enlarged to 200.
    double percent_ = 10.0;
    bool smooth_ = false;
};

#undef MG_FILTER_DESCRIPTION

// ===== Filtered image control =================================================

// An image control that paints its picture through a list of filters.
class TImageFiltered : public TImage {
    MG_CLASS(TImageFiltered, TImage)

    explicit TImageFiltered(TComponent* owner);
    ~TImageFiltered() override;

    // filters_ keeps ownership, so the caller must not free the result. It is nullptr when no list
    // exists.
    [[nodiscard]] TFilterItems* Filters() const { return filters_.get(); }
    void SetFilters(TFilterItems* value);
    // A new bitmap (the caller frees it): the picture at the size of the
    // destination rectangle with the enabled filters applied in order.
    [[nodiscard]] TBitmap* Filtered();

    // "FilterItems", present when there are filters.
    void DefineProperties(TFiler& filer) override;
    // A null list and an empty one count the same.
    [[nodiscard]] bool FiltersStored() const { return filters_ != nullptr && filters_->Count() > 0; }

protected:
    void Paint() override;

private:
    // Owns the filter list and may be null, which FiltersStored checks.
    std::unique_ptr<TFilterItems> filters_;
};

// ===== Registry, grey scale, start-up =======================================

// The registered filter classes in registration order; nullptr before the
// first registration and after shutdown.
[[nodiscard]] const std::vector<TClass>* FilterClasses();
// Takes any number of classes at once, appended in the order given.
void TeeRegisterFilters(std::initializer_list<TClass> filters);
// Takes classes in the same form as TeeRegisterFilters.
void TeeUnRegisterFilters(std::initializer_list<TClass> filters);
// Grey scale by eye (any non-zero mode) or simple average, then inverted.
void TeeGrayScale(TBitmap* bitmap, bool inverted, int mode);

// Registers the filter classes and installs the gradient rotation (counted).
void TeeFiltersInit();
// Call once for each TeeFiltersInit, since the installation is counted.
void TeeFiltersShutdown();
