// TGraphic, TPicture and the registry of picture file formats.
//
// Contents
//   1. TGraphic
//   2. File formats
//   3. TPicture
#include "platform/vcl/Graphic.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Filer.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Icon.h"
#include "platform/vcl/Metafile.h"

const TTypeInfo& EnumTypeInfo(TProgressStage)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TProgressStage", {"psStarting", "psRunning", "psEnding"});
    return info;
}

// ===== 1. TGraphic =========================================================

void TGraphic::Assign(TPersistent* source)
{
    // A picture source is unwrapped: Assign runs again on its graphic, which is nullptr when the
    // picture is empty, so a descendant's Assign only ever sees the graphic and not the TPicture.
    if (auto* picture = dynamic_cast<TPicture*>(source))
        Assign(picture->Graphic());
    else
        inherited::Assign(source);
}

void TGraphic::SetTransparent(bool transparent)
{
    // An unchanged value returns early, so Changed and OnChange run only on a real change.
    if (transparent == transparent_)
        return;
    transparent_ = transparent;
    Changed(this);
}

void TGraphic::SetModified(bool modified)
{
    // Setting true goes through Changed, so it also fires OnChange; only clearing the flag is
    // silent.
    if (modified)
        Changed(this);
    else
        modified_ = false;
}

void TGraphic::LoadFromFile(const AnsiString& fileName)
{
    // Other processes may still read the file while it loads, but not write it.
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(stream);
}

void TGraphic::SaveToFile(const AnsiString& fileName)
{
    // fmCreate creates the file or truncates an existing one before SaveToStream writes it.
    TFileStream stream(fileName, fmCreate);
    SaveToStream(stream);
}

bool TGraphic::Equals(TGraphic* other)
{
    // The checks run in this order: a different class is never equal, the same object always is,
    // and two empty graphics of one class are equal while an empty one never equals a non-empty
    // one.
    if (other == nullptr || other->ClassType() != ClassType())
        return false;
    if (other == this)
        return true;
    if (Empty() || other->Empty())
        return Empty() && other->Empty();
    // Both graphics are serialized with WriteData; the sizes are compared first, so memcmp runs
    // only over equal lengths.
    TMemoryStream mine;
    TMemoryStream theirs;
    WriteData(mine);
    other->WriteData(theirs);
    return mine.Size() == theirs.Size() &&
           std::memcmp(mine.Memory(), theirs.Memory(), static_cast<std::size_t>(mine.Size())) == 0;
}

void TGraphic::DefineProperties(TFiler& filer)
{
    // Without an ancestor, Data is written only for a non-empty graphic. With an ancestor graphic,
    // it is written whenever the two differ, which includes this graphic being empty and the
    // ancestor's not.
    bool hasData = !Empty();
    if (auto* ancestor = dynamic_cast<TGraphic*>(filer.Ancestor()))
        hasData = !Equals(ancestor);
    filer.DefineBinaryProperty(
        "Data", [this](TStream& stream) { ReadData(stream); }, [this](TStream& stream) { WriteData(stream); }, hasData);
}

void TGraphic::Changed(TObject*)
{
    // The flag is set before the handler runs, so the handler already sees Modified() true.
    modified_ = true;
    if (OnChange.Assigned())
        OnChange(this);
}

void TGraphic::Progress(TObject* sender, TProgressStage stage, std::uint8_t percentDone, bool redrawNow, const RECT& r,
                        const AnsiString& msg)
{
    if (OnProgress.Assigned())
        OnProgress(sender, stage, percentDone, redrawNow, r, msg);
}

void TGraphic::ReadData(TStream& stream)
{
    LoadFromStream(stream);
}

void TGraphic::WriteData(TStream& stream)
{
    SaveToStream(stream);
}

HDC TGraphic::CanvasDC(TCanvas* canvas)
{
    // Asking for csHandleValid makes the canvas create its DC if it has none, before CurrentHandle
    // reads it.
    canvas->RequiredState({csHandleValid});
    return canvas->CurrentHandle();
}

// ===== 2. File formats =====================================================

namespace {

struct TFileFormat {
    AnsiString Extension;  // lower case, no dot
    AnsiString Description;
    TGraphicClass GraphicClass;
};

AnsiString NormalExtension(const AnsiString& extension)
{
    // Only one leading dot is removed and the result is lower-cased: ".BMP" and "bmp" both give
    // "bmp", and "" stays "".
    std::string_view e = extension;
    if (!e.empty() && e.front() == '.')
        e.remove_prefix(1);
    return LowerCase(AnsiString(e));
}

// Oldest first; lookups search from the back. The platform's own formats are
// there from the start.
std::vector<TFileFormat>& FileFormats()
{
    // As a function-local static, the registry is built on first use, so a RegisterFileFormat call
    // made during another unit's static initialization still finds the platform's formats in
    // place.
    static std::vector<TFileFormat> formats{
        {"wmf", "Metafiles", TMetafile::StaticClass()},
        {"emf", "Enhanced Metafiles", TMetafile::StaticClass()},
        {"ico", "Icons", TIcon::StaticClass()},
        {"bmp", "Bitmaps", TBitmap::StaticClass()},
    };
    return formats;
}

// Every registered format whose class derives from `graphicClass`, newest first.
std::vector<const TFileFormat*> FormatsOf(TGraphicClass graphicClass)
{
    // A nullptr class matches every format. The pointers point into the registry's vector, so they
    // stay valid only until the next registration or removal.
    std::vector<const TFileFormat*> found;
    const auto& formats = FileFormats();
    for (auto it = formats.rbegin(); it != formats.rend(); ++it)
        if (graphicClass == nullptr || it->GraphicClass->InheritsFrom(graphicClass))
            found.push_back(&*it);
    return found;
}

}  // namespace

void TPicture::RegisterFileFormat(const AnsiString& extension, const AnsiString& description,
                                  TGraphicClass graphicClass)
{
    // A nullptr class or a class outside the TGraphic hierarchy is rejected before anything is
    // stored.
    if (graphicClass == nullptr || !graphicClass->InheritsFrom(TGraphic::StaticClass()))
        throw EInvalidGraphic("Only graphic classes can be registered for a file format");
    // The format is appended, so searches from the back meet it first. A duplicate extension is
    // kept rather than replaced, and the older entry answers again once the newer class is
    // unregistered.
    FileFormats().push_back(TFileFormat{NormalExtension(extension), description, graphicClass});
}

void TPicture::UnregisterGraphicClass(TGraphicClass graphicClass)
{
    if (graphicClass == nullptr)
        return;
    auto& formats = FileFormats();
    // Descendants go too, so unregistering TGraphic itself would empty the registry, built-in
    // formats included.
    std::erase_if(formats, [graphicClass](const TFileFormat& f) { return f.GraphicClass->InheritsFrom(graphicClass); });
}

TGraphicClass TPicture::FileFormatClass(const AnsiString& extension)
{
    // Matching is exact on the normalized form, which is also how registered extensions are
    // stored, so "JPG", ".jpg" and "jpg" all find a "jpg" registration.
    const AnsiString ext = NormalExtension(extension);
    const auto& formats = FileFormats();
    for (auto it = formats.rbegin(); it != formats.rend(); ++it)
        if (it->Extension == ext)
            return it->GraphicClass;
    return nullptr;
}

TGraphicClass TPicture::GraphicClassByName(const AnsiString& className)
{
    const auto& formats = FileFormats();
    // Registered formats are tried first, by case-insensitive class name, newest first. Only then
    // is the general class registry asked, and only TGraphic descendants are accepted from it.
    for (auto it = formats.rbegin(); it != formats.rend(); ++it)
        if (SameText(it->GraphicClass->ClassName(), className))
            return it->GraphicClass;
    TClass registered = GetClass(className);
    if (registered != nullptr && registered->InheritsFrom(TGraphic::StaticClass()))
        return registered;
    return nullptr;
}

AnsiString GraphicFilter(TGraphicClass graphicClass)
{
    AnsiString masks;
    AnsiString filters;
    // Formats come newest first. For TBitmap only "bmp" matches, giving "All (*.bmp)|*.bmp|Bitmaps
    // (*.bmp)|*.bmp". For nullptr the order is bmp, ico, emf, wmf, plus any later registrations
    // ahead of them.
    for (const TFileFormat* f : FormatsOf(graphicClass)) {
        const AnsiString mask = "*." + f->Extension;
        if (!masks.empty())
            masks += ';';
        masks += mask;
        filters += '|' + f->Description + " (" + mask + ")|" + mask;
    }
    // With no matching format the result is "" rather than an "All ()" entry with nothing to pick.
    if (masks.empty())
        return {};
    return "All (" + masks + ")|" + masks + filters;
}

AnsiString GraphicExtension(TGraphicClass graphicClass)
{
    const auto& formats = FileFormats();
    for (auto it = formats.rbegin(); it != formats.rend(); ++it)
        if (it->GraphicClass == graphicClass)
            return it->Extension;
    return {};
}

AnsiString GraphicFileMask(TGraphicClass graphicClass)
{
    AnsiString masks;
    // Same order and separator as the "All" entry of GraphicFilter.
    for (const TFileFormat* f : FormatsOf(graphicClass)) {
        if (!masks.empty())
            masks += ';';
        masks += "*." + f->Extension;
    }
    return masks;
}

// ===== 3. TPicture =========================================================

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

namespace {

// A new, empty graphic of the class (or of its nearest creatable ancestor).
std::unique_ptr<TGraphic> NewGraphic(TGraphicClass graphicClass)
{
    // The object stays owned as a TObject until the cast succeeds, so a class that creates
    // something other than a TGraphic is deleted before the exception leaves. release() then hands
    // the same pointer over without a double delete.
    std::unique_ptr<TObject> object(graphicClass->Create(nullptr));
    auto* graphic = dynamic_cast<TGraphic*>(object.get());
    if (graphic == nullptr)
        throw EInvalidGraphic("Cannot create a picture of class " + graphicClass->ClassName());
    object.release();
    return std::unique_ptr<TGraphic>(graphic);
}

}  // namespace

void TPicture::Adopt(std::unique_ptr<TGraphic> graphic)
{
    // Hooking both events routes the graphic's later changes and progress through this picture's
    // handlers. A nullptr graphic is allowed and empties the picture.
    if (graphic != nullptr) {
        graphic->OnChange = MakeEvent<&TPicture::Changed>(this);
        graphic->OnProgress = MakeEvent<&TPicture::Progress>(this);
    }
    // Moving in destroys the previous graphic here; Changed runs afterwards, so handlers already
    // see the new one.
    graphic_ = std::move(graphic);
    Changed(this);
}

void TPicture::SetGraphic(TGraphic* graphic)
{
    // Passing the picture's own graphic does nothing, but SetGraphic(nullptr) on an empty picture
    // still reaches Adopt and fires OnChange.
    if (graphic == graphic_.get() && graphic != nullptr)
        return;
    std::unique_ptr<TGraphic> copy;
    if (graphic != nullptr) {
        // The copy is made with the source's own class and filled by Assign. If creating or
        // assigning throws, Adopt is never reached and the old graphic stays.
        copy = NewGraphic(graphic->ClassType());
        copy->Assign(graphic);
    }
    Adopt(std::move(copy));
}

template <class T>
T* TPicture::ForceType()
{
    // A graphic that is already T or derived from it is returned as is. Otherwise the old graphic
    // is discarded for an empty T, and OnChange fires.
    if (auto* typed = dynamic_cast<T*>(graphic_.get()))
        return typed;
    Adopt(std::make_unique<T>());
    return static_cast<T*>(graphic_.get());
}

TBitmap* TPicture::Bitmap()
{
    return ForceType<TBitmap>();
}

void TPicture::SetBitmap(TBitmap* bitmap)
{
    SetGraphic(bitmap);
}

TIcon* TPicture::Icon()
{
    return ForceType<TIcon>();
}

void TPicture::SetIcon(TIcon* icon)
{
    SetGraphic(icon);
}

TMetafile* TPicture::Metafile()
{
    return ForceType<TMetafile>();
}

void TPicture::SetMetafile(TMetafile* metafile)
{
    SetGraphic(metafile);
}

int TPicture::Width() const
{
    return graphic_ != nullptr ? graphic_->Width() : 0;
}

int TPicture::Height() const
{
    return graphic_ != nullptr ? graphic_->Height() : 0;
}

void TPicture::Assign(TPersistent* source)
{
    // nullptr, a picture and a graphic all go through SetGraphic, so each case copies; any other
    // source is left to TPersistent.
    if (source == nullptr)
        SetGraphic(nullptr);
    else if (auto* picture = dynamic_cast<TPicture*>(source))
        SetGraphic(picture->Graphic());
    else if (auto* graphic = dynamic_cast<TGraphic*>(source))
        SetGraphic(graphic);
    else
        inherited::Assign(source);
}

void TPicture::AssignTo(TPersistent* dest)
{
    // Only a graphic destination with a graphic to give is filled here; everything else goes to
    // the inherited AssignTo.
    if (auto* graphic = dynamic_cast<TGraphic*>(dest); graphic != nullptr && graphic_ != nullptr)
        graphic->Assign(graphic_.get());
    else
        inherited::AssignTo(dest);
}

void TPicture::LoadFromFile(const AnsiString& fileName)
{
    // "photo.JPG" gives "jpg", which then picks the newest class registered for "jpg".
    const AnsiString ext = NormalExtension(ExtractFileExt(fileName));
    const TGraphicClass graphicClass = FileFormatClass(ext);
    if (graphicClass == nullptr)
        throw EInvalidGraphic(Format("Unknown picture file extension (.%s)", ext));
    std::unique_ptr<TGraphic> graphic = NewGraphic(graphicClass);
    // Only OnProgress is hooked before loading, so load progress reaches this picture. If
    // LoadFromFile throws, the new graphic is freed and graphic_ is left as it was.
    graphic->OnProgress = MakeEvent<&TPicture::Progress>(this);
    graphic->LoadFromFile(fileName);
    Adopt(std::move(graphic));
}

void TPicture::SaveToFile(const AnsiString& fileName)
{
    if (graphic_ != nullptr)
        graphic_->SaveToFile(fileName);
}

void TPicture::DefineProperties(TFiler& filer)
{
    bool hasData = graphic_ != nullptr;
    // With an ancestor there are three cases. The ancestor has no graphic: write if this one has
    // one. This one has none but the ancestor does: write, so the empty name clears the inherited
    // graphic. Both have one: write only if they differ.
    if (filer.Ancestor() != nullptr) {
        auto* ancestor = dynamic_cast<TPicture*>(filer.Ancestor());
        if (ancestor == nullptr || ancestor->Graphic() == nullptr)
            hasData = graphic_ != nullptr;
        else
            hasData = graphic_ == nullptr ? true : !graphic_->Equals(ancestor->Graphic());
    }
    filer.DefineBinaryProperty(
        "Data", [this](TStream& stream) { ReadData(stream); }, [this](TStream& stream) { WriteData(stream); }, hasData);
}

void TPicture::ReadData(TStream& stream)
{
    // The record is a length byte, that many name bytes, then the graphic's own data. A zero
    // length empties the picture and reads nothing more.
    const std::uint8_t length = stream.ReadUInt8();
    AnsiString className(length, '\0');
    stream.ReadBuffer(className.data(), length);
    if (className.empty()) {
        Adopt(nullptr);
        return;
    }
    const TGraphicClass graphicClass = GraphicClassByName(className);
    if (graphicClass == nullptr)
        throw EInvalidGraphic("Unknown picture class " + className);
    std::unique_ptr<TGraphic> graphic = NewGraphic(graphicClass);
    // The class comes from the stored name, not from an extension, so the name must resolve
    // through GraphicClassByName.
    graphic->ReadData(stream);
    Adopt(std::move(graphic));
}

void TPicture::WriteData(TStream& stream)
{
    if (graphic_ == nullptr) {
        // An ancestor had a picture and this one has none: an empty name.
        stream.WriteUInt8(0);
        return;
    }
    const std::string className = graphic_->ClassName();
    // The length byte and the written name are both capped at 255, so they always agree.
    stream.WriteUInt8(static_cast<std::uint8_t>(std::min<std::size_t>(className.size(), 255)));
    stream.WriteBuffer(className.data(), static_cast<std::int64_t>(std::min<std::size_t>(className.size(), 255)));
    graphic_->WriteData(stream);
}

void TPicture::Changed(TObject*)
{
    // Unlike TGraphic::Changed, no modified flag is kept here; only the handler is called.
    if (OnChange.Assigned())
        OnChange(this);
}

void TPicture::Progress(TObject* sender, TProgressStage stage, std::uint8_t percentDone, bool redrawNow, const RECT& r,
                        const AnsiString& msg)
{
    // The sender is passed through unchanged, so a handler sees the graphic that reported
    // progress, not the picture.
    if (OnProgress.Assigned())
        OnProgress(sender, stage, percentDone, redrawNow, r, msg);
}
