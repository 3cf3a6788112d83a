// TGraphic, the base of every picture kind (bitmap, icon, metafile, JPEG), and
// TPicture, the holder that picks the kind from a file extension or a stream.
//
// File formats are registered by extension: TPicture::RegisterFileFormat(
// "jpg", "JPEG Image File", TJPEGImage::StaticClass()). Lookups search the
// newest registration first, so a later unit that registers the same
// extension takes it over, and UnregisterGraphicClass gives it back. The
// platform's own formats are always there: "bmp" (TBitmap), "ico" (TIcon),
// "emf" and "wmf" (TMetafile).
//
// In form streams a picture is the defined binary property "Data": a length
// byte and the graphic's class name, then the graphic's own data (ReadData,
// WriteData; for bitmaps a 4-byte length and a BMP file).
//
// Ownership: a TPicture owns its graphic; SetGraphic and Assign copy.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/classes/Persistent.h"
#include "platform/gdi/WinTypes.h"
#include "platform/rtl/Exception.h"

class TCanvas;
class TStream;
class TBitmap;
class TIcon;
class TMetafile;

// Raised for data a graphic cannot read, unknown extensions and the like.
class EInvalidGraphic : public Exception {
    using Exception::Exception;
};
// Raised for an operation a graphic does not support (resizing an icon).
class EInvalidGraphicOperation : public Exception {
    using Exception::Exception;
};

enum TProgressStage { psStarting, psRunning, psEnding };
const TTypeInfo& EnumTypeInfo(TProgressStage);

// Progress of a long load or save: the stage, the percentage done, whether
// the part in R may be redrawn now, and a text for a status line.
using TProgressEvent = TDelegate<void(TObject* Sender, TProgressStage Stage, std::uint8_t PercentDone, bool RedrawNow,
                                      const RECT& R, const AnsiString& Msg)>;

// A class reference to a TGraphic descendant.
using TGraphicClass = TClass;

// ===== TGraphic ============================================================

class TGraphic : public TPersistent {
    MG_CLASS(TGraphic, TPersistent)
    friend class TCanvas;
    friend class TPicture;

    TGraphic() = default;
    TGraphic(const TGraphic&) = delete;
    TGraphic& operator=(const TGraphic&) = delete;

    // A picture assigns its graphic (nullptr when it has none); the kinds of
    // graphic handle the rest.
    void Assign(TPersistent* source) override;

    [[nodiscard]] virtual bool Empty() const = 0;
    [[nodiscard]] virtual int Width() const = 0;
    virtual void SetWidth(int width) = 0;
    [[nodiscard]] virtual int Height() const = 0;
    virtual void SetHeight(int height) = 0;
    // Whether drawing leaves some pixels of the destination alone.
    [[nodiscard]] virtual bool Transparent() const { return transparent_; }
    virtual void SetTransparent(bool transparent);
    // None by default: the screen is true colour and palettes are plain data.
    [[nodiscard]] virtual HPALETTE Palette() { return nullptr; }
    virtual void SetPalette(HPALETTE) {}
    // Set by every change; cleared by whoever saved the picture.
    [[nodiscard]] bool Modified() const { return modified_; }
    void SetModified(bool modified);

    virtual void LoadFromStream(TStream& stream) = 0;
    virtual void SaveToStream(TStream& stream) = 0;
    // Open the file (raising EFOpenError) and read it with LoadFromStream.
    virtual void LoadFromFile(const AnsiString& fileName);
    // Create the file (raising EFCreateError), then write it with SaveToStream.
    virtual void SaveToFile(const AnsiString& fileName);

    // The same class and the same saved bytes.
    [[nodiscard]] virtual bool Equals(TGraphic* other);

    // "Data", written when the graphic is not empty and differs from the
    // ancestor's.
    void DefineProperties(TFiler& filer) override;

    TNotifyEvent OnChange;
    TProgressEvent OnProgress;

protected:
    // Marks the graphic modified and fires OnChange.
    virtual void Changed(TObject* sender);
    // Calls OnProgress when it is assigned.
    virtual void Progress(TObject* sender, TProgressStage stage, std::uint8_t percentDone, bool redrawNow,
                          const RECT& r, const AnsiString& msg);
    // Draws into the rectangle of the canvas (the canvas has its DC ready).
    virtual void Draw(TCanvas* canvas, const RECT& rect) = 0;
    // The "Data" property: by default exactly what LoadFromStream and
    // SaveToStream read and write.
    virtual void ReadData(TStream& stream);
    virtual void WriteData(TStream& stream);
    // The canvas's DC, made if needed, without selecting its objects: what a
    // graphic draws or copies from.
    [[nodiscard]] static HDC CanvasDC(TCanvas* canvas);
    // Another graphic's Draw, for graphics drawn through a picture they hold
    // (a JPEG image through its decoded bitmap).
    static void DrawGraphic(TGraphic* graphic, TCanvas* canvas, const RECT& rect) { graphic->Draw(canvas, rect); }

private:
    bool transparent_ = false;
    bool modified_ = false;
};

// ===== TPicture ============================================================

class TPicture : public TPersistent {
    MG_CLASS(TPicture, TPersistent)

    TPicture();
    ~TPicture() override;
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    // The picture's graphic, or nullptr when it has none.
    [[nodiscard]] TGraphic* Graphic() const { return graphic_.get(); }
    // Keeps a copy of the graphic (of the same class); nullptr empties the picture.
    void SetGraphic(TGraphic* graphic);
    // The graphic as the kind asked for: a graphic of another kind is replaced
    // by an empty one of this kind (so assigning through it works).
    [[nodiscard]] TBitmap* Bitmap();
    void SetBitmap(TBitmap* bitmap);
    [[nodiscard]] TIcon* Icon();
    void SetIcon(TIcon* icon);
    [[nodiscard]] TMetafile* Metafile();
    void SetMetafile(TMetafile* metafile);

    // The graphic's size; 0 without one.
    [[nodiscard]] int Width() const;
    [[nodiscard]] int Height() const;

    // From a picture or a graphic (copied); nullptr empties the picture.
    void Assign(TPersistent* source) override;

    // Picks the graphic class from the extension; an unknown one raises
    // EInvalidGraphic "Unknown picture file extension (.xyz)". The picture
    // keeps its old graphic when loading fails.
    void LoadFromFile(const AnsiString& fileName);
    // Saves the graphic in its own format, whatever the extension says.
    void SaveToFile(const AnsiString& fileName);

    void DefineProperties(TFiler& filer) override;

    // --- File formats ---------------------------------------------------------
    // `extension` without the dot, any case. The newest registration of an
    // extension wins.
    static void RegisterFileFormat(const AnsiString& extension, const AnsiString& description,
                                   TGraphicClass graphicClass);
    // Removes every registration of the class and of classes derived from it.
    static void UnregisterGraphicClass(TGraphicClass graphicClass);
    // The class registered for the extension (with or without the dot), or nullptr.
    [[nodiscard]] static TGraphicClass FileFormatClass(const AnsiString& extension);
    // The graphic class a stream names: a registered format's class, or a
    // TGraphic descendant known to the class registry; nullptr otherwise.
    [[nodiscard]] static TGraphicClass GraphicClassByName(const AnsiString& className);

    TNotifyEvent OnChange;
    TProgressEvent OnProgress;

protected:
    void AssignTo(TPersistent* dest) override;
    virtual void Changed(TObject* sender);
    virtual void Progress(TObject* sender, TProgressStage stage, std::uint8_t percentDone, bool redrawNow,
                          const RECT& r, const AnsiString& msg);

private:
    // Takes ownership of a new graphic, hooks its events and announces it.
    void Adopt(std::unique_ptr<TGraphic> graphic);
    template <class T>
    T* ForceType();
    void ReadData(TStream& stream);
    void WriteData(TStream& stream);

    std::unique_ptr<TGraphic> graphic_;
};

// The open-dialog filter of the registered formats whose class derives from
// `graphicClass`: "All (*.bmp;*.ico)|*.bmp;*.ico|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico".
[[nodiscard]] AnsiString GraphicFilter(TGraphicClass graphicClass);
// The newest extension registered for exactly this class ("bmp"), or "".
[[nodiscard]] AnsiString GraphicExtension(TGraphicClass graphicClass);
// "*.bmp;*.ico" for the formats whose class derives from `graphicClass`.
[[nodiscard]] AnsiString GraphicFileMask(TGraphicClass graphicClass);
