// File themes and the theme manager: the non-visual components that carry a
// theme to the skinned controls of a form, and the rule by which a control
// chooses between a built-in style and its file theme.
//
// - TsuiFileTheme loads a theme pack (SUIThemeFile.h) and serves its
//   elements by index; setting ThemeFile re-themes the owner form's skinned
//   components that use it.
// - TsuiBuiltInFileTheme keeps the pack's bytes in the form stream
//   ("SkinData") and loads them straight from memory.
// - TsuiThemeManager writes "UIStyle" and "FileTheme", by name, to the
//   components of its owner listed in CompList.
//
// Skinned components re-read their whole theme whenever UIStyle or
// FileTheme is assigned, even with the value they already hold: that is how
// a manager or a reloaded file theme re-themes them.
#pragma once

#include "platform/classes/Component.h"
#include "platform/classes/Event.h"
#include "platform/rtl/StringList.h"
#include "skin/SUIThemes.h"

#include <memory>

class TBitmap;
class TFiler;
class TStream;

class TsuiFileTheme;

// True when a control of `style` must draw from `fileTheme`: the style is
// FromThemeFile and the file theme has loaded a pack. `effectiveStyle` is
// the style to use otherwise: the given one, or DeepBlue in place of
// FromThemeFile without a usable file theme.
bool UsingFileTheme(TsuiFileTheme* fileTheme, TsuiUIStyle style, TsuiUIStyle& effectiveStyle);

// One theme element read by that rule: from `fileTheme` when UsingFileTheme
// answers true, else from the built-in tables of the effective style. Every
// skinned control reads its theme through these.
void SUIThemeBitmap(TsuiFileTheme* fileTheme, TsuiUIStyle style, int index, TBitmap* bitmap, int frameCount = 0,
                    int frameNumber = 0);
[[nodiscard]] TColor SUIThemeColor(TsuiFileTheme* fileTheme, TsuiUIStyle style, int index);
[[nodiscard]] int SUIThemeInt(TsuiFileTheme* fileTheme, TsuiUIStyle style, int index);
[[nodiscard]] bool SUIThemeBool(TsuiFileTheme* fileTheme, TsuiUIStyle style, int index);

// Points a skinned component's weak FileTheme reference `slot` at `value`,
// moving the free notification with it, so that the component's
// Notification hears when the theme goes.
void SUIAssignFileTheme(TComponent* holder, TsuiFileTheme*& slot, TsuiFileTheme* value);

// ============================================================================
// TsuiFileTheme
// ============================================================================

// Ownership: owns its TsuiFileThemeMgr.
class TsuiFileTheme : public TComponent {
    MG_CLASS(TsuiFileTheme, TComponent)

    explicit TsuiFileTheme(TComponent* owner);
    ~TsuiFileTheme() override;
    static void Publish(TPublisher<TsuiFileTheme>& p);

    // True once a pack has loaded.
    [[nodiscard]] bool CanUse() const { return canUse_; }
    [[nodiscard]] bool CheckThemeFile(const AnsiString& path) const;

    // The full path of the loaded pack; empty until one has loaded.
    [[nodiscard]] const AnsiString& ThemeFile() const { return themeFile_; }
    // Finds the file (the value itself, else its name in the program folder),
    // checks and loads it, then re-themes the owner form's skinned components
    // that use this file theme. The same text again does nothing; a file found
    // nowhere changes nothing; a file that is no pack raises Exception
    // "Invalid skin file for Tessrow!". A failed load keeps the previous theme.
    virtual void SetThemeFile(const AnsiString& path);

    // The element's picture: frame `frameNumber` of `frameCount` when both are
    // non-zero, else the whole strip. A missing entry leaves `bitmap` as it was
    // for the whole strip and empty for a frame.
    void GetBitmap(int index, TBitmap* bitmap, int frameCount = 0, int frameNumber = 0) const;
    // 0 / 0 / false before a load; -1 / -1 / false for a key the pack lacks.
    [[nodiscard]] TColor GetColor(int index) const;
    [[nodiscard]] int GetInt(int index) const;
    [[nodiscard]] bool GetBool(int index) const;

    [[nodiscard]] TsuiFileThemeMgr* ThemeMgr() const { return themeMgr_.get(); }

protected:
    // Loads a pack already in memory as the theme of `path` and re-themes.
    void LoadThemeStream(TStream& stream, const AnsiString& path);

private:
    // Steps after a successful load: the owner form's components that use
    // this file theme get it again; the frame repaints unless it was the
    // first load.
    void ApplyToOwner(bool firstLoad);

    std::unique_ptr<TsuiFileThemeMgr> themeMgr_;
    AnsiString themeFile_;
    bool canUse_ = false;
};

// ============================================================================
// TsuiBuiltInFileTheme
// ============================================================================

class TsuiBuiltInFileTheme : public TsuiFileTheme {
    MG_CLASS(TsuiBuiltInFileTheme, TsuiFileTheme)

    explicit TsuiBuiltInFileTheme(TComponent* owner);
    static void Publish(TPublisher<TsuiBuiltInFileTheme>& p);

    // The pack chosen at design time; setting it only stores the path. The
    // published "ThemeFile" of this class is this path.
    [[nodiscard]] const AnsiString& ThemeFile2() const { return themeFile2_; }
    void SetThemeFile2(const AnsiString& path) { themeFile2_ = path; }

    // "SkinData": the pack's bytes, written when ThemeFile2 exists.
    void DefineProperties(TFiler& filer) override;
    // Loads the pack from the stream's bytes, in memory (no temporary file).
    void ReadSkinData(TStream& stream);
    // Copies the whole file ThemeFile2 into the stream.
    void WriteSkinData(TStream& stream);

private:
    AnsiString themeFile2_;
};

// ============================================================================
// TsuiThemeManager
// ============================================================================

// The names of the components a theme manager themes.
class TsuiThemeMgrCompList : public TStringList {};

// Ownership: owns CompList; FileTheme is a weak reference, cleared when that
// component goes.
class TsuiThemeManager : public TComponent {
    MG_CLASS(TsuiThemeManager, TComponent)

    explicit TsuiThemeManager(TComponent* owner);
    ~TsuiThemeManager() override;
    static void Publish(TPublisher<TsuiThemeManager>& p);

    [[nodiscard]] TsuiUIStyle UIStyle() const { return uiStyle_; }
    // Stores the style, pushes it (UpdateAll), then OnUIStyleChanged when
    // the value changed.
    void SetUIStyle(TsuiUIStyle style);
    [[nodiscard]] TsuiFileTheme* FileTheme() const { return fileTheme_; }
    // Stores the file theme, then sets the current style again.
    void SetFileTheme(TsuiFileTheme* fileTheme);
    [[nodiscard]] TsuiThemeMgrCompList* CompList() const { return compList_.get(); }
    // Copies the lines of `list`.
    void SetList(TsuiThemeMgrCompList* list);
    [[nodiscard]] const TNotifyEvent& OnUIStyleChanged() const { return onUIStyleChanged_; }
    void SetOnUIStyleChanged(const TNotifyEvent& handler) { onUIStyleChanged_ = handler; }

    // For each name of CompList, the owner's component of that name gets
    // "UIStyle" and then "FileTheme" (names without a component are skipped;
    // a component without the properties raises EPropertyError). Only for an
    // owner that is a form or a frame.
    void UpdateAll();
    void UpdateTheme() { UpdateAll(); }

    // Forgets a listed component that goes (its name leaves CompList) and
    // the file theme when it goes (the style falls back to DeepBlue).
    void Notification(TComponent* component, TOperation operation) override;

private:
    TsuiUIStyle uiStyle_ = DeepBlue;
    TsuiFileTheme* fileTheme_ = nullptr;
    std::unique_ptr<TsuiThemeMgrCompList> compList_;
    TNotifyEvent onUIStyleChanged_;
};

// True for a form (TCustomForm and its descendants).
[[nodiscard]] bool SUIIsForm(const TComponent* component);
// True for a form or a frame (a frame is known by its class name).
[[nodiscard]] bool SUIIsFormOrFrame(const TComponent* component);
