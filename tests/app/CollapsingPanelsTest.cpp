// Every skinned panel of the program's windows that offers its caption
// button: collapsed, it hides its children and the window shows just what a
// fresh painting of it shows (nothing of the panel is left behind where it
// was, the controls below an aligned panel move up); expanded, the children
// are back and the window shows again what it showed before.
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Screen.h"
#include "skin/SUIImagePanel.h"
#include "tests/app/ProgramFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

class CollapsingPanelsTest : public TCreatedProgramTest {};

// What the screen shows over the panel's place when expanded.
std::vector<COLORREF> OnScreen(TsuiPanel* panel)
{
    const POINT origin = panel->ClientToScreen({0, 0});
    const RECT r{origin.x, origin.y, origin.x + panel->Width(), origin.y + panel->FullHeight()};
    std::vector<COLORREF> pixels;
    HDC screen = GetDC(nullptr);
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x)
            pixels.push_back(GetPixel(screen, x, y));
    }
    ReleaseDC(nullptr, screen);
    return pixels;
}

// Where two pictures of the window differ first, or "" when they do not.
std::string FirstDifference(TsuiPanel* panel, const std::vector<COLORREF>& a, const std::vector<COLORREF>& b)
{
    const int width = panel->Width();
    int count = 0;
    std::string first;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] == b[i])
            continue;
        if (count++ == 0)
            first = std::to_string(static_cast<int>(i) % width) + "," + std::to_string(static_cast<int>(i) / width);
    }
    return count == 0 ? std::string() : "at " + first + " and " + std::to_string(count - 1) + " more";
}

// What a fresh painting of the whole window shows there.
std::vector<COLORREF> Repainted(TCustomForm* form, TsuiPanel* panel)
{
    RedrawWindow(form->Handle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Application->ProcessMessages();
    return OnScreen(panel);
}

TEST_F(CollapsingPanelsTest, EveryPanelWithACaptionButtonCollapsesAndExpandsCleanly)
{
    std::set<std::string> seen;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm* form = Screen->Forms(i);
        std::vector<TsuiPanel*> panels;
        for (int c = 0; c < form->ComponentCount(); ++c) {
            auto* panel = dynamic_cast<TsuiPanel*>(form->Components(c));
            const bool fills = panel != nullptr &&
                               (panel->Align() == alClient || panel->Align() == alLeft || panel->Align() == alRight);
            if (panel != nullptr && panel->ShowButton() && !fills)
                panels.push_back(panel);
        }
        if (panels.empty())
            continue;
        // Shown as a user opens it, without the program's own handlers of
        // showing (they read the server).
        form->OnShow = {};
        form->OnActivate = {};
        form->Show();
        Application->ProcessMessages();
        for (TsuiPanel* panel : panels) {
            const std::string name = std::string(form->Name()) + "." + std::string(panel->Name());
            SCOPED_TRACE(name);
            seen.insert(name);
            const std::vector<COLORREF> expanded = Repainted(form, panel);
            // The focus passes on from a panel that collapses and stays
            // where it went; given back, the window is as it was.
            TWinControl* focused = form->ActiveControl();
            std::vector<TControl*> children;
            for (int c = 0; c < panel->ControlCount(); ++c)
                children.push_back(panel->Controls(c));
            ASSERT_FALSE(children.empty());
            panel->Push();
            Application->ProcessMessages();
            EXPECT_LT(panel->Height(), 30);
            for (TControl* child : children)
                EXPECT_FALSE(child->Visible()) << std::string(child->Name());
            const std::vector<COLORREF> collapsed = OnScreen(panel);
            EXPECT_EQ(FirstDifference(panel, collapsed, Repainted(form, panel)), "")
                << "something of the panel is left behind";
            panel->Pop();
            Application->ProcessMessages();
            EXPECT_EQ(panel->Height(), panel->FullHeight());
            if (focused != nullptr && focused->CanFocus())
                focused->SetFocus();
            Application->ProcessMessages();
            for (TControl* child : children)
                EXPECT_TRUE(child->Visible()) << std::string(child->Name());
            EXPECT_EQ(FirstDifference(panel, OnScreen(panel), expanded), "") << "expanded, it does not show as before";
        }
        form->Hide();
    }
    EXPECT_EQ(seen, (std::set<std::string>{"AdminAddCurrencyForm.suiPanel1", "AdminAddCurrencyForm.suiPanel2",
                                           "UserAdminForm.suiPanel1", "AddUserForm.suiPanel1", "AddUserForm.suiPanel2",
                                           "AddUserForm.suiPanel3"}));
}

}  // namespace
