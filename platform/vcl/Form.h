// TCustomForm and TForm: top-level windows with a border style, a state
// (normal, minimised, maximised), a position rule for their first showing,
// modal runs, closing with its events, activation that remembers and restores
// the focused control, key preview, layered transparency (AlphaBlend), the
// main-menu slot and the MDI frame/child periphery.
//
// Modal runs: ShowModal disables the other forms, shows the form and runs a
// nested loop on the window system's loop (Application->HandleMessage) until
// ModalResult is set (Close sets mrCancel), the application terminates or
// the form is hidden; the OnCloseQuery/OnClose pair runs at the end and may
// veto it. Tests install a modal script (SetModalScript) that runs against
// each form shown modally; when the script leaves the form without a result
// and nothing is left to do, a default result ends the run instead of a wait.
//
// Dialog keys: a key the focused control does not want (its WM_GETDLGCODE
// says so) comes to the form as CM_DIALOGKEY. The form asks its controls
// first: the visible, enabled button whose Cancel is set takes Escape, the
// active default button takes Enter. Then Tab and the arrow keys move the
// focus. An Escape or Enter that no button takes does nothing: a form ends
// by its buttons or its close box, never by a key of its own.
//
// Ownership: a form is a component like any other; the application owns the
// forms CreateForm made. Release frees the form after the current message.
//
// Contents: types | TCustomForm | TForm | modal script | form-menu hook
#pragma once

#include "platform/vcl/WinControl.h"

#include <functional>
#include <memory>
#include <vector>

class TIcon;
class TMainMenu;
class TScrollBar;

// ===== Types ===============================================================

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
const TTypeInfo& EnumTypeInfo(TFormBorderStyle);
using TBorderStyle = TFormBorderStyle;
// The border of the controls that have only bsNone or bsSingle (edits, lists,
// grids, panels): any other style counts as bsSingle. A change is stored in
// `field`, rebuilds the control's window and announces CM_BORDERCHANGED.
void SetControlBorderStyle(TWinControl& control, TFormBorderStyle& field, TFormBorderStyle value);

enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
const TTypeInfo& EnumTypeInfo(TBorderIcon);
using TBorderIcons = TSet<TBorderIcon>;

enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
const TTypeInfo& EnumTypeInfo(TFormStyle);

enum TWindowState { wsNormal, wsMinimized, wsMaximized };
const TTypeInfo& EnumTypeInfo(TWindowState);

enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
const TTypeInfo& EnumTypeInfo(TPosition);

enum TCloseAction { caNone, caHide, caFree, caMinimize };
const TTypeInfo& EnumTypeInfo(TCloseAction);

enum TTileMode { tbHorizontal, tbVertical };
const TTypeInfo& EnumTypeInfo(TTileMode);

using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrAll = 8;
inline constexpr TModalResult mrNoToAll = 9;
inline constexpr TModalResult mrYesToAll = 10;

using TCloseEvent = TDelegate<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = TDelegate<void(TObject* Sender, bool& CanClose)>;

// ===== TCustomForm =========================================================

class TCustomForm : public TWinControl {
    MG_CLASS(TCustomForm, TWinControl)

    // A form without a form file. Forms with one call
    // InitComponentFromResource(this) in their own constructor.
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;

    static void Publish(TPublisher<TCustomForm>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    void AfterConstruction() override;
    void BeforeDestruction() override;
    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;
    void GetChildren(const TGetChildProc& proc, TComponent* root) override;
    [[nodiscard]] TCustomForm* AsForm() override { return this; }
    [[nodiscard]] bool KeyPreviewActive() const override { return keyPreview_; }

    // --- Showing ------------------------------------------------------------
    void Show();
    void Hide();
    void SetVisible(bool value) override;
    [[nodiscard]] bool Showing() const override;
    // The work area (the screen without task bars and docks) of the monitor
    // nearest the form: at every showing in the normal state a top-level form
    // is cut to it where it is larger and moved inside it where it lies out.
    [[nodiscard]] RECT WorkArea() const;
    // Raises EInvalidOperation "Cannot make a visible window modal" for a
    // visible, disabled or already modal form.
    TModalResult ShowModal();
    [[nodiscard]] TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult value) { modalResult_ = value; }
    [[nodiscard]] bool Modal() const { return modal_; }
    // Asks OnCloseQuery, then OnClose decides: hide, free, minimise or
    // nothing. A modal form only gets mrCancel; the run ends and asks then.
    // Closing the main form terminates the application.
    void Close();
    [[nodiscard]] virtual bool CloseQuery();
    // Frees the form once the messages already queued are handled.
    void Release();
    void BringToFront();

    // --- Appearance -----------------------------------------------------------
    [[nodiscard]] TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle value);
    [[nodiscard]] TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons value);
    [[nodiscard]] TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle value);
    [[nodiscard]] TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState value);
    [[nodiscard]] TPosition Position() const { return position_; }
    void SetPosition(TPosition value) { position_ = value; }
    [[nodiscard]] bool AlphaBlend() const { return alphaBlend_; }
    void SetAlphaBlend(bool value);
    [[nodiscard]] int AlphaBlendValue() const { return alphaBlendValue_; }
    void SetAlphaBlendValue(int value);
    [[nodiscard]] TIcon* Icon() const { return icon_.get(); }
    void SetIcon(TIcon* value);
    // Kept for form files; the layout does not scale.
    [[nodiscard]] bool Scaled() const { return scaled_; }
    void SetScaled(bool value) { scaled_ = value; }
    // Client sizes read from a form file apply once the whole form is read,
    // when the border they depend on is known.
    void SetFormClientWidth(int value);
    void SetFormClientHeight(int value);
    [[nodiscard]] int FormClientWidth() { return ClientWidth(); }
    [[nodiscard]] int FormClientHeight() { return ClientHeight(); }
    // The client height the form file gave (-1: none), whatever a frame
    // drawn inside the window made of the client area since.
    [[nodiscard]] int DesignedClientHeight() const { return designedClientHeight_; }
    [[nodiscard]] int PixelsPerInch() const { return pixelsPerInch_; }
    void SetPixelsPerInch(int value) { pixelsPerInch_ = value; }
    [[nodiscard]] bool AutoScroll() const { return autoScroll_; }
    void SetAutoScroll(bool value) { autoScroll_ = value; }
    [[nodiscard]] bool OldCreateOrder() const { return oldCreateOrder_; }
    void SetOldCreateOrder(bool value) { oldCreateOrder_ = value; }
    [[nodiscard]] int TextHeight() const { return textHeight_; }
    void SetTextHeight(int value) { textHeight_ = value; }

    // --- Focus ------------------------------------------------------------------
    [[nodiscard]] bool Active() const { return active_; }
    [[nodiscard]] TWinControl* ActiveControl() const { return activeControl_; }
    // Raises EInvalidOperation "Cannot focus a disabled or invisible window"
    // for a control that cannot take the focus (outside loading).
    void SetActiveControl(TWinControl* control);
    // Gives the focus to a control of this form (now when the form is
    // active, else when it next is).
    void FocusControl(TWinControl* control);
    void SetFocusedControl(TWinControl* control) override;
    void PrepareFocus(TWinControl* control) override;
    // A control leaves the form: the focus records forget it.
    void ControlRemoved(const TControl* control);
    [[nodiscard]] bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool value) { keyPreview_ = value; }

    // --- Menu -------------------------------------------------------------------
    // The main menu; its type stays incomplete here and the menus unit
    // completes the behaviour through SetFormMenuHook.
    [[nodiscard]] TMainMenu* Menu() const { return menu_; }
    template <class M = TMainMenu>
    void SetMenu(M* menu)
    {
        SetMenuSlot(menu, menu);
    }
    void SetMenuSlot(TMainMenu* menu, TComponent* component);
    // The slot as a component, for form files ("Menu = MainMenu1"): the
    // menus unit's cast (SetMainMenuCast) turns it into the menu.
    [[nodiscard]] TComponent* MenuComponent() const { return menuComponent_; }
    void SetMenuComponent(TComponent* component);
    // The menu changed (items, captions): sends CM_MENUCHANGED and calls the
    // form-menu hook.
    virtual void MenuChanged(bool rebuild);

    // --- MDI (periphery) --------------------------------------------------------
    // The client window of an MDI frame (nullptr for other forms).
    [[nodiscard]] HWND ClientHandle() const { return clientHandle_; }
    [[nodiscard]] int MDIChildCount() const;
    [[nodiscard]] TCustomForm* MDIChildren(int index) const;
    [[nodiscard]] TCustomForm* ActiveMDIChild() const;
    [[nodiscard]] TComponent* WindowMenu() const { return windowMenu_; }
    void SetWindowMenu(TComponent* value) { windowMenu_ = value; }
    [[nodiscard]] TTileMode TileMode() const { return tileMode_; }
    void SetTileMode(TTileMode value) { tileMode_ = value; }
    void Cascade();
    void Tile();
    void Next();
    void Previous();

    // --- Events -------------------------------------------------------------------
    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnPaint;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    [[nodiscard]] TNotifyEvent GetOnCreate() const { return OnCreate; }
    void SetOnCreate(const TNotifyEvent& e) { OnCreate = e; }
    [[nodiscard]] TNotifyEvent GetOnDestroy() const { return OnDestroy; }
    void SetOnDestroy(const TNotifyEvent& e) { OnDestroy = e; }
    [[nodiscard]] TNotifyEvent GetOnShow() const { return OnShow; }
    void SetOnShow(const TNotifyEvent& e) { OnShow = e; }
    [[nodiscard]] TNotifyEvent GetOnHide() const { return OnHide; }
    void SetOnHide(const TNotifyEvent& e) { OnHide = e; }
    [[nodiscard]] TNotifyEvent GetOnActivate() const { return OnActivate; }
    void SetOnActivate(const TNotifyEvent& e) { OnActivate = e; }
    [[nodiscard]] TNotifyEvent GetOnDeactivate() const { return OnDeactivate; }
    void SetOnDeactivate(const TNotifyEvent& e) { OnDeactivate = e; }
    [[nodiscard]] TNotifyEvent GetOnPaint() const { return OnPaint; }
    void SetOnPaint(const TNotifyEvent& e) { OnPaint = e; }
    [[nodiscard]] TCloseEvent GetOnClose() const { return OnClose; }
    void SetOnClose(const TCloseEvent& e) { OnClose = e; }
    [[nodiscard]] TCloseQueryEvent GetOnCloseQuery() const { return OnCloseQuery; }
    void SetOnCloseQuery(const TCloseQueryEvent& e) { OnCloseQuery = e; }

    // The canvas OnPaint draws on.
    [[nodiscard]] TControlCanvas* Canvas() const { return canvas_.get(); }

protected:
    void CreateParams(TCreateParams& params) override;
    [[nodiscard]] bool HasMenuBar() const override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void PaintWindow(HDC dc) override;
    virtual void Paint();
    virtual void DoCreate();
    virtual void DoDestroy();
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& action);
    virtual void Activate();
    virtual void Deactivate();
    // Places the form by Position: at its first showing, and a centred one
    // at every showing.
    void ApplyPosition();
    // A top-level form's minimum size stays within its work area, so a form
    // whose Constraints ask for more than the screen has can still fit it.
    void SizeLimits(int& minWidth, int& minHeight, int& maxWidth, int& maxHeight) override;
    // A top-level form in the normal state that does not fit its work area
    // is cut to it, and one lying partly outside is moved inside.
    void FitInWorkArea();
    // The content's area: the client area, or, while the form is smaller
    // than its minimum (a work area smaller than the minimum), the minimum's
    // client area moved by the scroll bars. A frame (ContentFrame) gets it
    // with room beside for the scroll bars, and covers the client area.
    void AdjustClientRect(RECT& rect) override;
    // While the content scrolls, a frame's bars stay in view: its shown
    // part follows the scroll bars, which sit between its bars.
    void AlignControls(TControl* control, RECT& rect) override;

    void WMActivate(TMessage& message);
    void WMClose(TMessage& message);
    void WMSize(TMessage& message);
    void WMShowWindow(TMessage& message);
    void WMGetMinMaxInfo(TMessage& message);
    void WMPaint(TMessage& message);
    void CMVisibleChanged(TMessage& message);
    void CMDialogKey(TMessage& message);
    void CMRelease(TMessage& message);

private:
    friend class TApplication;

    void CloseModal();
    void UpdateLayered();
    void SetFocusToActiveControl();
    // A closed form opens again at its first box.
    void ForgetFocus();
    void ShowWindowNow();
    // A top-level form at run time (no parent, no MDI child): the kind that
    // keeps to its work area.
    [[nodiscard]] bool KeepsToWorkArea() const;
    // The least client area the content keeps (the Constraints' minimum
    // less the frame; 0 where there is none).
    [[nodiscard]] SIZE ContentMinimum();
    // Shows, places or removes the scroll bars that reach the content cut
    // off while the client area is smaller than ContentMinimum.
    void UpdateContentScroll();
    void ContentScrolled(TObject* sender);
    // The one control filling the client area when it carries bars along
    // its top or bottom (a skin's frame: its title bar, menu bar and status
    // bar): while the content scrolls those bars stay in view, the scroll
    // bars sit between them and only the rest scrolls. None otherwise: the
    // content scrolls whole.
    [[nodiscard]] TWinControl* ContentFrame() const;
    // The frame's part in view, as the scroll bars have it.
    void ShowFramePart(TWinControl* frame);
    // Places the scroll bars along the client area's right and bottom edges
    // (between a frame's bars) and sets their ranges.
    void PlaceContentBars();

    TFormBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_{biSystemMenu, biMinimize, biMaximize};
    TFormStyle formStyle_ = fsNormal;
    TWindowState windowState_ = wsNormal;
    TPosition position_ = poDesigned;
    bool alphaBlend_ = false;
    int alphaBlendValue_ = 255;
    std::unique_ptr<TIcon> icon_;
    std::unique_ptr<TControlCanvas> canvas_;
    bool scaled_ = true;
    int pixelsPerInch_ = 96;
    bool autoScroll_ = false;
    bool oldCreateOrder_ = false;
    int textHeight_ = 13;
    bool active_ = false;
    TWinControl* activeControl_ = nullptr;
    TWinControl* designedActiveControl_ = nullptr;  // the form file's ActiveControl
    bool keyPreview_ = false;
    TMainMenu* menu_ = nullptr;
    TComponent* menuComponent_ = nullptr;
    TComponent* windowMenu_ = nullptr;
    TTileMode tileMode_ = tbHorizontal;
    HWND clientHandle_ = nullptr;
    TModalResult modalResult_ = mrNone;
    bool modal_ = false;
    bool positioned_ = false;
    // The scroll bars over the content's right and bottom edges, while the
    // client area is smaller than the content's minimum (children of the
    // form, which frees them).
    TScrollBar* contentHorz_ = nullptr;
    TScrollBar* contentVert_ = nullptr;
    bool updatingScroll_ = false;
    bool created_ = false;
    bool showWhenCreated_ = false;
    bool releasing_ = false;
    int pendingClientWidth_ = -1;
    int pendingClientHeight_ = -1;
    int designedClientHeight_ = -1;
};

// ===== TForm ===============================================================

class TForm : public TCustomForm {
    MG_CLASS(TForm, TCustomForm)

    explicit TForm(TComponent* owner) : TCustomForm(owner) {}
    // A form made in code, with no form file (the same as New<TForm>).
    [[nodiscard]] static TForm* CreateNew(TComponent* owner) { return New<TForm>(owner); }
};

// The form a control sits on, or nullptr.
[[nodiscard]] TCustomForm* GetParentForm(const TControl* control);

// ===== Modal script (a seam for tests) =====================================

// Runs against each form shown modally, once it is showing; it may edit
// fields, click, press keys, set ModalResult or close the form. When the run
// has nothing left to do and no result, `defaultResult` ends it.
using TModalScript = std::function<void(TCustomForm& form)>;
void SetModalScript(TModalScript script, TModalResult defaultResult = mrCancel);
void ClearModalScript();
[[nodiscard]] bool ModalScriptInstalled();

// ===== Form-menu hook ======================================================

// What a form does with its main menu when it changes (the menus unit
// installs the menu bar's behaviour here).
using TFormMenuHook = void (*)(TCustomForm* form, TMainMenu* menu);
void SetFormMenuHook(TFormMenuHook hook);
// Turns a component read from a form file into a main menu (nullptr when it
// is none); the menus unit installs it.
using TMainMenuCast = TMainMenu* (*)(TComponent* component);
void SetMainMenuCast(TMainMenuCast cast);
