// TsuiMDIForm: the skinned frame of an MDI parent form. A non-visual
// component on the form: it puts a top panel there with the title bar, the
// menu bar and three control buttons for a maximised child, hooks the
// form's window procedure and the MDI client window's procedure, shows the
// active child's menu in its menu bar (or its own), keeps a list of the
// children in the form's window menu and arranges the children by its own
// rules when the client is asked to tile or cascade them.
#pragma once

#include "platform/classes/Component.h"
#include "platform/vcl/Control.h"
#include "skin/SUIForm.h"
#include "skin/SUIMainMenu.h"
#include "skin/SUIThemes.h"
#include "skin/SUITitleBar.h"

#include <memory>
#include <vector>

class TCustomForm;
class TMainMenu;
class TMenuItem;
class TPanel;
class TsuiFileTheme;
class TsuiToolBarSpeedButton;

// The control buttons, in the frames of "MDI_CONTROL_BUTTON".
enum TsuiMDIControlButton { suiMDIClose, suiMDIRestore, suiMDIMinimize };

// Ownership: owns the top panel (with the title bar, menu bar and control
// buttons), the left border picture, the application-events object and the
// window-menu items it added. Menu and FileTheme are weak references.
class TsuiMDIForm : public TComponent, public TsuiFrameCommon {
    MG_CLASS(TsuiMDIForm, TComponent)

    // Raises "Sorry, TsuiMDIForm must be placed on a form" for an owner
    // that is no form.
    explicit TsuiMDIForm(TComponent* owner);
    ~TsuiMDIForm() override;

    static void Publish(TPublisher<TsuiMDIForm>& p);

    void SetUIStyle(TsuiUIStyle value);
    void SetFileTheme(TsuiFileTheme* value);
    void SetMenu(TMainMenu* value);
    void SetMenuBarColor(TColor value);
    void SetBorderColor(TColor value);
    [[nodiscard]] int RoundCorner() const { return roundCorner_; }
    void SetRoundCorner(int value);
    [[nodiscard]] int RoundCornerBottom() const { return roundCornerBottom_; }
    void SetRoundCornerBottom(int value);
    [[nodiscard]] const AnsiString& Caption() const;
    void SetCaption(const AnsiString& value);
    void SetTitleBarVisible(bool value);
    [[nodiscard]] bool TitleBarDrawChildCaptions() const { return drawChildCaptions_; }
    void SetTitleBarDrawChildCaptions(bool value) { drawChildCaptions_ = value; }
    [[nodiscard]] bool TitleBarDrawChildMenus() const { return drawChildMenus_; }
    void SetTitleBarDrawChildMenus(bool value);

    [[nodiscard]] TPanel* TopPanel() const { return topPanel_; }
    [[nodiscard]] TsuiToolBarSpeedButton* ControlButton(TsuiMDIControlButton which) const
    {
        return controlButtons_[which];
    }
    // The menu the menu bar shows now (the active child's, or Menu).
    [[nodiscard]] TMainMenu* ShownMenu() const { return shownMenu_; }

    // Shows the active child's menu (its own, else its frame's) when child
    // menus are drawn and a child is active, else Menu; one menu-bar button
    // per top-level item.
    void UpdateMenu() override;
    // A separator and one item per child (last to first) at the end of the
    // form's window menu, while Menu is shown.
    void UpdateWindowMenu();
    // The buttons the active child's title bar has (minimise, maximise as
    // restore, close); hiding hides all three.
    void ShowControlButtons();
    void HideControlButtons();
    // The arrangements the client's WM_MDITILE and WM_MDICASCADE end in.
    void Tile();
    void Cascade();
    // The frame on the active child, or none.
    [[nodiscard]] TsuiForm* GetActiveChildSUIForm() const;
    // The border and top strip over the window's edges, as the form frame
    // paints them, with this frame's colours, pictures and corners.
    void PaintBorder();
    void RegionWindow();

    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;

protected:
    // The menu the menu bar shows.
    [[nodiscard]] TMainMenu* PaintedMenu() const override { return shownMenu_; }

private:
    friend struct TsuiMDIClientHook;

    void CreateMenuBar();
    void NewParentWndProc(TMessage& message);
    void ClientMessage(UINT msg);
    void OnControlButtonClick(TObject* sender);
    void OnWindowItemClick(TObject* sender);
    void OnTitleBarResize(TObject* sender);
    void ClearWindowMenu();
    void Detach();

    WNDPROC savedClientProc_ = nullptr;
    HWND client_ = nullptr;
    TPanel* topPanel_ = nullptr;
    TsuiToolBarSpeedButton* controlButtons_[3] = {};
    bool drawChildCaptions_ = true;
    bool drawChildMenus_ = true;
    TMainMenu* shownMenu_ = nullptr;
    int roundCorner_ = 0;
    int roundCornerBottom_ = 0;
    // The theme's form background, inside the border.
    TColor color_ = clBtnFace;
    std::vector<TMenuItem*> windowItems_;
};
