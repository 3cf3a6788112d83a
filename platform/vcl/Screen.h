// TScreen: what the program knows of the screen and of its own windows: the
// forms and data modules alive, the active form and control, the screen and
// work-area sizes, the monitors, the pixels per inch, the screen cursor and
// the table of cursors by TCursor number (custom ones such as 2020 included).
//
// The one instance is `Screen` (FormsInit/FormsShutdown).
#pragma once

#include "platform/classes/Component.h"
#include "platform/classes/Cursor.h"
#include "platform/classes/Event.h"
#include "platform/win/UserTypes.h"

#include <memory>
#include <vector>

class TCustomForm;
class TDataModule;
class TWinControl;

// A monitor: its whole area and its work area (without task bars). (The
// window system keeps its own plain TMonitor record of the display.)
class TScreenMonitor : public TObject {
    MG_CLASS(TScreenMonitor, TObject)

    explicit TScreenMonitor(HMONITOR handle) : handle_(handle) {}
    [[nodiscard]] HMONITOR Handle() const { return handle_; }
    [[nodiscard]] RECT BoundsRect() const;
    [[nodiscard]] RECT WorkareaRect() const;
    [[nodiscard]] bool Primary() const;
    [[nodiscard]] int Left() const { return BoundsRect().left; }
    [[nodiscard]] int Top() const { return BoundsRect().top; }
    [[nodiscard]] int Width() const;
    [[nodiscard]] int Height() const;

private:
    HMONITOR handle_;
};

class TScreen : public TComponent {
    MG_CLASS(TScreen, TComponent)

    explicit TScreen(TComponent* owner);
    ~TScreen() override;

    // --- Forms and data modules -------------------------------------------
    [[nodiscard]] int FormCount() const { return static_cast<int>(forms_.size()); }
    // In creation order; raises EListError outside the list.
    [[nodiscard]] TCustomForm* Forms(int index) const;
    [[nodiscard]] int CustomFormCount() const { return FormCount(); }
    [[nodiscard]] TCustomForm* CustomForms(int index) const { return Forms(index); }
    [[nodiscard]] int DataModuleCount() const { return static_cast<int>(dataModules_.size()); }
    [[nodiscard]] TDataModule* DataModules(int index) const;
    [[nodiscard]] TCustomForm* ActiveForm() const { return activeForm_; }
    [[nodiscard]] TCustomForm* ActiveCustomForm() const { return activeForm_; }
    // The focused control of the active form.
    [[nodiscard]] TWinControl* ActiveControl() const;

    // --- Sizes --------------------------------------------------------------------
    // Never 0: without a display the headless screen (1024 x 768) answers.
    [[nodiscard]] int Width() const;
    [[nodiscard]] int Height() const;
    [[nodiscard]] RECT DesktopRect() const;
    [[nodiscard]] int DesktopLeft() const { return DesktopRect().left; }
    [[nodiscard]] int DesktopTop() const { return DesktopRect().top; }
    [[nodiscard]] int DesktopWidth() const;
    [[nodiscard]] int DesktopHeight() const;
    [[nodiscard]] RECT WorkAreaRect() const;
    [[nodiscard]] int WorkAreaLeft() const { return WorkAreaRect().left; }
    [[nodiscard]] int WorkAreaTop() const { return WorkAreaRect().top; }
    [[nodiscard]] int WorkAreaWidth() const;
    [[nodiscard]] int WorkAreaHeight() const;
    [[nodiscard]] int PixelsPerInch() const;
    [[nodiscard]] int MonitorCount() const;
    [[nodiscard]] TScreenMonitor* Monitors(int index) const;
    // The monitor nearest the window (the primary one for nullptr).
    [[nodiscard]] TScreenMonitor* MonitorFromWindow(HWND hwnd) const;
    [[nodiscard]] TScreenMonitor* MonitorFromPoint(POINT point) const;

    // --- Cursors ------------------------------------------------------------------
    // The screen cursor; anything but crDefault overrides the controls' own
    // cursors until set back.
    [[nodiscard]] TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor value);
    // The window system's cursor of a number: standard numbers are built in,
    // others (the chart's hand 2020) are registered by setting them.
    [[nodiscard]] HCURSOR Cursors(int index) const;
    // nullptr removes a custom cursor.
    void SetCursors(int index, HCURSOR handle);

    // --- Events ---------------------------------------------------------------------
    TNotifyEvent OnActiveFormChange;
    TNotifyEvent OnActiveControlChange;

    // --- Used by the framework ------------------------------------------------------
    void AddForm(TCustomForm* form);
    void RemoveForm(TCustomForm* form);
    void AddDataModule(TDataModule* module);
    void RemoveDataModule(TDataModule* module);
    void SetActiveForm(TCustomForm* form);
    void ActiveControlChanged();

private:
    TScreenMonitor* MonitorOf(HMONITOR handle) const;

    std::vector<TCustomForm*> forms_;
    std::vector<TDataModule*> dataModules_;
    TCustomForm* activeForm_ = nullptr;
    TCursor cursor_ = crDefault;
    mutable std::vector<std::unique_ptr<TScreenMonitor>> monitors_;
};

// The screen of the program; nullptr outside FormsInit/FormsShutdown.
extern TScreen* Screen;
