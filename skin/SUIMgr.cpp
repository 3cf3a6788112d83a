// File themes, the built-in file theme, the theme manager and the choice
// between a built-in style and a file theme.
#include "skin/SUIMgr.h"

#include "platform/classes/Filer.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/WinControl.h"
#include "platform/win/User.h"
#include "skin/SUIThemeFile.h"
#include "skin/Suipublic.h"

namespace {

// The theme file as the four-place search finds it: the value itself, then
// its file name in the program folder. The Windows and system folders of the
// original search do not exist here. "" when neither exists.
AnsiString FindThemeFile(const AnsiString& path)
{
    // The value is tried as given first; a relative path resolves against the current directory.
    if (FileExists(path))
        return path;
    // Only the file-name part is kept, so a path from another folder still finds a copy beside the
    // program.
    const AnsiString inProgramFolder = IncludeTrailingPathDelimiter(ProgramFolder()) + ExtractFileName(path);
    if (FileExists(inProgramFolder))
        return inProgramFolder;
    // An empty answer makes SetThemeFile return without changing anything.
    return AnsiString();
}

// Tells the form's window that its frame changed, so the skinned frame
// paints again.
void RepaintFrame(TComponent* form)
{
    // Owners that are not windows, or have no handle yet, are skipped. SWP_FRAMECHANGED makes
    // Windows recalculate and redraw the non-client area, and the other flags keep position, size,
    // z-order and activation as they are.
    auto* window = dynamic_cast<TWinControl*>(form);
    if (window == nullptr || !window->HandleAllocated())
        return;
    SetWindowPos(window->Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

}  // namespace

bool SUIIsForm(const TComponent* component)
{
    return dynamic_cast<const TCustomForm*>(component) != nullptr;
}

bool SUIIsFormOrFrame(const TComponent* component)
{
    return component != nullptr && (SUIIsForm(component) || SUIInheritsFromName(component, "TCustomFrame"));
}

bool UsingFileTheme(TsuiFileTheme* fileTheme, TsuiUIStyle style, TsuiUIStyle& effectiveStyle)
{
    // For example, with FromThemeFile and a file theme that has not loaded, the answer is false
    // and the effective style is DeepBlue; any other style gives false and keeps the style.
    effectiveStyle = style;
    if (style != FromThemeFile)
        return false;
    if (fileTheme != nullptr && fileTheme->CanUse())
        return true;
    effectiveStyle = DeepBlue;
    return false;
}

void SUIThemeBitmap(TsuiFileTheme* fileTheme, TsuiUIStyle style, int index, TBitmap* bitmap, int frameCount,
                    int frameNumber)
{
    TsuiUIStyle effective = style;
    if (UsingFileTheme(fileTheme, style, effective))
        fileTheme->GetBitmap(index, bitmap, frameCount, frameNumber);
    else
        GetInsideThemeBitmap(effective, index, bitmap, frameCount, frameNumber);
}

TColor SUIThemeColor(TsuiFileTheme* fileTheme, TsuiUIStyle style, int index)
{
    TsuiUIStyle effective = style;
    return UsingFileTheme(fileTheme, style, effective) ? fileTheme->GetColor(index)
                                                       : GetInsideThemeColor(effective, index);
}

int SUIThemeInt(TsuiFileTheme* fileTheme, TsuiUIStyle style, int index)
{
    TsuiUIStyle effective = style;
    return UsingFileTheme(fileTheme, style, effective) ? fileTheme->GetInt(index) : GetInsideThemeInt(effective, index);
}

bool SUIThemeBool(TsuiFileTheme* fileTheme, TsuiUIStyle style, int index)
{
    TsuiUIStyle effective = style;
    return UsingFileTheme(fileTheme, style, effective) ? fileTheme->GetBool(index)
                                                       : GetInsideThemeBool(effective, index);
}

void SUIAssignFileTheme(TComponent* holder, TsuiFileTheme*& slot, TsuiFileTheme* value)
{
    // Only a different old theme drops its notification; otherwise the old theme would still
    // notify this holder when freed.
    if (slot != nullptr && slot != value)
        slot->RemoveFreeNotification(holder);
    slot = value;
    if (slot != nullptr)
        slot->FreeNotification(holder);
}

// ============================================================================
// TsuiFileTheme
// ============================================================================

TsuiFileTheme::TsuiFileTheme(TComponent* owner) : TComponent(owner), themeMgr_(std::make_unique<TsuiFileThemeMgr>()) {}

TsuiFileTheme::~TsuiFileTheme() = default;

void TsuiFileTheme::Publish(TPublisher<TsuiFileTheme>& p)
{
    p.Property("ThemeFile", &TsuiFileTheme::ThemeFile, &TsuiFileTheme::SetThemeFile);
}

bool TsuiFileTheme::CheckThemeFile(const AnsiString& path) const
{
    return IsSUIThemeFile(path);
}

void TsuiFileTheme::SetThemeFile(const AnsiString& path)
{
    // An empty ThemeFile before this call means no pack has loaded yet; that decides whether the
    // frame repaints afterwards.
    const bool firstLoad = themeFile_.empty();
    // Compared with the stored found path, so a bare name that was found in the program folder
    // does not match it and is looked up again.
    if (path == themeFile_)
        return;
    const AnsiString found = FindThemeFile(path);
    if (found.empty())
        return;
    // The check happens before the load, so a rejected file leaves the loaded pack and ThemeFile
    // untouched.
    if (!CheckThemeFile(found))
        throw Exception(SUIInvalidSkinFileText);
    // The new pack replaces the old one only once it has loaded.
    const bool loaded = themeMgr_->LoadFromFile(found);
    // The path is stored whatever the load gave; CanUse follows the load result, and re-theming
    // runs only after a successful load.
    themeFile_ = found;
    canUse_ = loaded;
    if (canUse_)
        ApplyToOwner(firstLoad);
}

void TsuiFileTheme::LoadThemeStream(TStream& stream, const AnsiString& path)
{
    const bool firstLoad = themeFile_.empty();
    stream.SetPosition(0);
    char magic[12] = {};
    // Up to 12 bytes are read for the check; a shorter stream passes only the bytes it gave.
    const std::int64_t got = stream.Read(magic, sizeof magic);
    if (got < 0 || !IsSUIThemeData(magic, static_cast<std::size_t>(got)))
        throw Exception(SUIInvalidSkinFileText);
    themeMgr_->LoadFromStream(stream);
    themeFile_ = path;
    canUse_ = true;
    ApplyToOwner(firstLoad);
}

void TsuiFileTheme::ApplyToOwner(bool firstLoad)
{
    TComponent* form = Owner();
    // Only a form owner is re-themed; with a frame or any other owner, loading stops at the pack.
    if (!SUIIsForm(form))
        return;
    bool frameFound = false;
    for (int i = 0; i < form->ComponentCount(); ++i) {
        TComponent* component = form->Components(i);
        // Only components that publish FileTheme and point it at this theme are touched.
        const bool usesThis = IsHasProperty(component, "FileTheme") && GetObjectProp(component, "FileTheme") == this;
        if (!usesThis)
            continue;
        if (SUIInheritsFromName(component, "TsuiForm") || SUIInheritsFromName(component, "TsuiMDIForm"))
            frameFound = true;
        // Assigning the value it holds makes a skinned component re-read its theme.
        if (component->ClassName().compare(0, 4, "Tsui") == 0)
            SetObjectProp(component, "FileTheme", this);
    }
    // A repaint is asked for only when a skinned form frame uses this theme and an earlier pack
    // had loaded.
    if (frameFound && !firstLoad)
        RepaintFrame(form);
}

void TsuiFileTheme::GetBitmap(int index, TBitmap* bitmap, int frameCount, int frameNumber) const
{
    if (bitmap == nullptr)
        return;
    // Either number being zero gives the whole strip; for example GetBitmap(i, bmp, 3, 0) returns
    // the strip, not a frame.
    if (frameCount == 0 || frameNumber == 0) {
        themeMgr_->GetBitmap(index, bitmap);
        return;
    }
    themeMgr_->GetFrame(index, frameCount, frameNumber, bitmap);
}

TColor TsuiFileTheme::GetColor(int index) const
{
    return themeMgr_->GetColor(index);
}

int TsuiFileTheme::GetInt(int index) const
{
    return themeMgr_->GetInt(index);
}

bool TsuiFileTheme::GetBool(int index) const
{
    return themeMgr_->GetBool(index);
}

// ============================================================================
// TsuiBuiltInFileTheme
// ============================================================================

TsuiBuiltInFileTheme::TsuiBuiltInFileTheme(TComponent* owner) : TsuiFileTheme(owner) {}

void TsuiBuiltInFileTheme::Publish(TPublisher<TsuiBuiltInFileTheme>& p)
{
    p.Property("ThemeFile", &TsuiBuiltInFileTheme::ThemeFile2, &TsuiBuiltInFileTheme::SetThemeFile2);
}

void TsuiBuiltInFileTheme::DefineProperties(TFiler& filer)
{
    inherited::DefineProperties(filer);
    // The last argument decides whether SkinData is written: only when ThemeFile2 names an
    // existing file. Reading happens whenever the stream holds SkinData.
    filer.DefineBinaryProperty(
        "SkinData", [this](TStream& stream) { ReadSkinData(stream); },
        [this](TStream& stream) { WriteSkinData(stream); }, !themeFile2_.empty() && FileExists(themeFile2_));
}

void TsuiBuiltInFileTheme::ReadSkinData(TStream& stream)
{
    // The pack is loaded from memory: no temporary file that another program
    // could put in its place or read.
    TMemoryStream data;
    data.LoadFromStream(stream);
    // Without a stored path the pack gets a fixed name, so ThemeFile is not empty after this load
    // and the next load is not taken as the first.
    LoadThemeStream(data, themeFile2_.empty() ? AnsiString("TESSROW.sui") : themeFile2_);
}

void TsuiBuiltInFileTheme::WriteSkinData(TStream& stream)
{
    // fmShareDenyNone lets other programs keep the file open while it is copied.
    TFileStream file(themeFile2_, fmOpenRead | fmShareDenyNone);
    const std::int64_t size = file.Size();
    // An empty file writes no bytes.
    if (size > 0)
        stream.CopyFrom(file, size);
}

// ============================================================================
// TsuiThemeManager
// ============================================================================

TsuiThemeManager::TsuiThemeManager(TComponent* owner)
    : TComponent(owner), compList_(std::make_unique<TsuiThemeMgrCompList>())
{}

TsuiThemeManager::~TsuiThemeManager() = default;

void TsuiThemeManager::Publish(TPublisher<TsuiThemeManager>& p)
{
    p.Property("UIStyle", &TsuiThemeManager::UIStyle, &TsuiThemeManager::SetUIStyle).Default(DeepBlue);
    p.Property("FileTheme", &TsuiThemeManager::FileTheme, &TsuiThemeManager::SetFileTheme);
    p.Property("CompList", &TsuiThemeManager::CompList, &TsuiThemeManager::SetList);
    p.Property("OnUIStyleChanged", &TsuiThemeManager::OnUIStyleChanged, &TsuiThemeManager::SetOnUIStyleChanged);
}

void TsuiThemeManager::SetUIStyle(TsuiUIStyle style)
{
    // The change is judged before storing. UpdateAll runs even for the same style, which is how
    // setting it again re-themes the listed components.
    const bool changed = style != uiStyle_;
    uiStyle_ = style;
    UpdateAll();
    if (changed && onUIStyleChanged_)
        onUIStyleChanged_(this);
}

void TsuiThemeManager::SetFileTheme(TsuiFileTheme* fileTheme)
{
    if (fileTheme_ != nullptr && fileTheme_ != fileTheme)
        fileTheme_->RemoveFreeNotification(this);
    fileTheme_ = fileTheme;
    if (fileTheme_ != nullptr)
        fileTheme_->FreeNotification(this);
    // Setting the current style again is what pushes the new file theme to the listed components.
    SetUIStyle(uiStyle_);
}

void TsuiThemeManager::SetList(TsuiThemeMgrCompList* list)
{
    // nullptr empties the list instead of copying it.
    if (list == nullptr)
        compList_->Clear();
    else
        compList_->Assign(*list);
}

void TsuiThemeManager::UpdateAll()
{
    TComponent* owner = Owner();
    if (!SUIIsFormOrFrame(owner))
        return;
    for (int i = 0; i < compList_->Count(); ++i) {
        TComponent* component = owner->FindComponent(compList_->Strings(i));
        if (component == nullptr)
            continue;
        // UIStyle is set before FileTheme; each assignment makes the component read its theme
        // again.
        SetOrdProp(component, "UIStyle", uiStyle_);
        SetObjectProp(component, "FileTheme", fileTheme_);
    }
}

void TsuiThemeManager::Notification(TComponent* component, TOperation operation)
{
    inherited::Notification(component, operation);
    // The manager's own removal is ignored.
    if (operation != opRemove || component == this)
        return;
    // Unnamed components are skipped, since their empty name could match a blank line of CompList.
    if (!component->Name().empty()) {
        const int index = compList_->IndexOf(component->Name());
        if (index >= 0)
            compList_->Delete(index);
    }
    if (component == fileTheme_) {
        fileTheme_ = nullptr;
        // Only the fields change here; UpdateAll is not called, so the listed components are not
        // re-themed by this step.
        uiStyle_ = DeepBlue;
    }
}
