// Where the keyboard goes in every window made from a form file: Tab walks
// each window's controls in the order they are shown (rows from the top,
// then left to right within a row; a panel takes its place by its own
// position and its controls are walked inside it before moving on), every
// showing of a window starts in its first box whatever had the focus when it
// closed, and wherever Tab stops, the control shows it (its picture with the
// focus differs from its picture without). Pictures of every window at each
// of its stops go to the folder MG_SHOT_DIR names.
#include "forms/FormAddTicket.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/PngFile.h"
#include "platform/vcl/DateTimePicker.h"
#include "platform/vcl/Screen.h"
#include "skin/SUIButton.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIEdit.h"
#include "skin/SUIImagePanel.h"
#include "tests/app/ProgramFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The first box of every window made from a form file: where the focus is
// when the window shows. The main window's start-up puts it in the chat's
// message box; every other window starts in the first control of its tab
// order.
const std::map<std::string, std::string> kFirstBoxes = {
    {"AboutForm", "suiButton2"},
    {"AddCurrencyForm", "infoGrid"},
    {"AddStrategyForm", "nameEdit"},
    {"AddTicketForm", "strategyCB"},
    {"AddUserForm", "usernameEdit"},
    {"AdminAddCurrencyForm", "currencyEdit"},
    {"BroadcastEmailForm", "optionsList"},
    {"ConfigureAllLotsizeForm", "positionEdit"},
    {"ConfigureLotsizeForm", "currencyEdit"},
    {"ContactForm", "suiButton2"},
    {"CurrencyAdminForm", "suiDBGrid1"},
    {"DisclaimerForm", "suiButton1"},
    {"LoginForm", "usernameEdit"},
    {"LotsizeAdminForm", "DBGRID"},
    {"MainForm", "msgEdit"},
    {"NewUserForm", "usernameEdit"},
    {"RulesForm", "suiButton2"},
    {"SignalAdminForm", "stateCB"},
    {"StatusForm", "messageEdit"},
    {"StrategyAdminForm", "suiDBGrid1"},
    {"SystemSettingsForm", "tradingStatusCB"},
    {"UploadPatchForm", "majorEdit"},
    {"UserAdminForm", "usernameEdit"},
    {"UserPreferencesForm", "chatSoundCB"},
    {"VersionManagerForm", "suiDBGrid1"},
    {"ViewLogForm", "typeEdit"},
    {"WaitForm", "messageLabel"},
};

std::string NameOf(const TControl* c)
{
    return c == nullptr ? std::string("(none)") : std::string(c->Name());
}

// The window's own children in its tab order.
std::vector<TWinControl*> TabList(TWinControl* parent)
{
    std::vector<TWinControl*> list;
    for (int i = 0; i < parent->ControlCount(); ++i)
        if (auto* w = dynamic_cast<TWinControl*>(parent->Controls(i)))
            list.push_back(w);
    std::sort(list.begin(), list.end(), [](TWinControl* a, TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
    return list;
}

// Tab stops at the control, or inside it (a panel, a page). The unnamed
// parts a control makes itself (a combo box's edit, a frame's title bar) are
// its own business.
bool Reachable(TWinControl* c)
{
    if (c->Name().empty())
        return false;
    if (c->TabStop())
        return true;
    const std::vector<TWinControl*> children = TabList(c);
    return std::any_of(children.begin(), children.end(), Reachable);
}

// A control's place in the reading order: its row, then its left. A row is
// the controls whose tops lie less than half the shorter one's height below
// the top of the row's first (highest) control, so a box, its pips box and
// the check box beside it are one row however they are centred on it.
struct TPlace {
    int row = 0;
    int left = 0;
    auto operator<=>(const TPlace&) const = default;
};

std::map<TWinControl*, TPlace> Places(std::vector<TWinControl*> controls)
{
    std::sort(controls.begin(), controls.end(), [](TWinControl* a, TWinControl* b) {
        return a->Top() != b->Top() ? a->Top() < b->Top() : a->Left() < b->Left();
    });
    std::map<TWinControl*, TPlace> places;
    TWinControl* rowFirst = nullptr;
    int row = -1;
    for (TWinControl* c : controls) {
        if (rowFirst == nullptr || 2 * (c->Top() - rowFirst->Top()) >= std::min(rowFirst->Height(), c->Height())) {
            rowFirst = c;
            ++row;
        }
        places[c] = {row, c->Left()};
    }
    return places;
}

// Each parent's reachable children in tab order lie in reading order;
// controls in the same place (alternatives shown one at a time) may come
// in either order. The mismatches, described.
void CheckTabOrder(TWinControl* parent, const std::string& path, std::vector<std::string>& faults)
{
    std::vector<TWinControl*> reached;
    for (TWinControl* c : TabList(parent))
        if (Reachable(c))
            reached.push_back(c);
    const std::map<TWinControl*, TPlace> places = Places(reached);
    for (std::size_t i = 1; i < reached.size(); ++i) {
        const TPlace before = places.at(reached[i - 1]);
        const TPlace after = places.at(reached[i]);
        if (after < before)
            faults.push_back(path + ": " + NameOf(reached[i]) + " (row " + std::to_string(after.row) + ", left " +
                             std::to_string(after.left) + ") comes after " + NameOf(reached[i - 1]) + " (row " +
                             std::to_string(before.row) + ", left " + std::to_string(before.left) + ")");
    }
    for (TWinControl* c : reached)
        CheckTabOrder(c, path + "." + NameOf(c), faults);
}

TCustomForm* FormNamed(const std::string& name)
{
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (Screen->Forms(i)->Name() == name)
            return Screen->Forms(i);
    return nullptr;
}

void Settle()
{
    for (int i = 0; i < 3; ++i)
        Application->ProcessMessages();
}

void PressTab()
{
    keybd_event(VK_TAB, 0, 0, 0);
    keybd_event(VK_TAB, 0, KEYEVENTF_KEYUP, 0);
    Settle();
}

TWinControl* Focused()
{
    return FindControl(GetFocus());
}

// The control's pixels as its window shows them.
std::vector<std::uint32_t> Picture(TWinControl* c)
{
    Settle();
    TCustomForm* form = c->GetParentForm();
    std::vector<std::uint32_t> pixels;
    HBITMAP shot = CurrentDisplay().Screenshot(form->Handle());
    if (shot == nullptr)
        return pixels;
    BITMAP info{};
    GetObject(shot, sizeof info, &info);
    RECT window{};
    GetWindowRect(form->Handle(), &window);
    const POINT origin = c->ClientToScreen({0, 0});
    const int left = std::max(0, static_cast<int>(origin.x - window.left));
    const int top = std::max(0, static_cast<int>(origin.y - window.top));
    const int right = std::min(static_cast<int>(info.bmWidth), left + c->Width());
    const int bottom = std::min(static_cast<int>(info.bmHeight), top + c->Height());
    const auto* bits = static_cast<const std::uint8_t*>(info.bmBits);
    for (int y = top; y < bottom && bits != nullptr; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(bits + static_cast<std::ptrdiff_t>(y) * info.bmWidthBytes);
        pixels.insert(pixels.end(), row + left, row + std::max(left, right));
    }
    DeleteObject(shot);
    return pixels;
}

int Differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
    int n = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        n += a[i] != b[i] ? 1 : 0;
    return n;
}

// The window as it shows, saved as "<name>.png" in the folder MG_SHOT_DIR
// names (nothing without one).
void Shot(TCustomForm* form, const std::string& name)
{
    const char* dir = std::getenv("MG_SHOT_DIR");
    if (dir == nullptr)
        return;
    Settle();
    HBITMAP shot = CurrentDisplay().Screenshot(form->Handle());
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(SavePngFile(shot, std::string(dir) + "/" + name + ".png"));
    DeleteObject(shot);
}

// One stop of a walk: the control Tab reached and how many of its pixels
// differ between its pictures with and without the focus (0: nothing
// shows the focus).
struct TStop {
    std::string name;
    int marked = 0;
};

// Tab from the focused control round to it again (at most `limit` stops).
// At each stop the control is pictured with the focus and with the focus
// on the window itself. Tab leaves every control (a list of rows keeps no
// Tab for itself); the walk stops at one that keeps it.
std::vector<TStop> Walk(TCustomForm* form, const std::function<void(TWinControl*)>& atStop = nullptr, int limit = 40)
{
    std::vector<TStop> stops;
    TWinControl* first = Focused();
    TWinControl* at = first;
    for (int n = 0; n < limit && at != nullptr; ++n) {
        if (atStop)
            atStop(at);
        const std::vector<std::uint32_t> focused = Picture(at);
        ::SetFocus(form->Handle());
        stops.push_back({NameOf(at), Differing(focused, Picture(at))});
        at->SetFocus();
        Settle();
        PressTab();
        if (Focused() == at) {
            // Only the one stop of a window comes round to itself.
            if (stops.size() > 1 || at != first)
                ADD_FAILURE() << NameOf(at) << " keeps Tab";
            break;
        }
        at = Focused();
        if (at == first)
            break;
    }
    return stops;
}

class TabOrderTest : public TCreatedProgramTest {
protected:
    void SetUp() override
    {
        TCreatedProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        AcceptDisclaimerBefore();
    }
};

// Every window's tab order, parent by parent, is its reading order.
TEST_F(TabOrderTest, EveryWindowsTabOrderIsTheOrderItsControlsAreShownIn)
{
    std::set<std::string> seen;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm* form = Screen->Forms(i);
        if (form->Name().empty())
            continue;  // made in code, not from a form file
        SCOPED_TRACE(form->Name());
        seen.insert(std::string(form->Name()));
        std::vector<std::string> faults;
        CheckTabOrder(form, std::string(form->Name()), faults);
        EXPECT_EQ(faults, std::vector<std::string>{});
    }
    std::set<std::string> tabled;
    for (const auto& [form, box] : kFirstBoxes)
        tabled.insert(form);
    EXPECT_EQ(seen, tabled) << "every window made from a form file has its first box in the table";
}

// Each showing of a window starts in its first box, also after it was
// closed with the focus somewhere else; from there Tab reaches every stop,
// and each stop shows the focus.
TEST_F(TabOrderTest, EveryShowingStartsInTheFirstBoxAndEveryStopShowsTheFocus)
{
    // The ticket editor as it opens: one of its three state panels shown.
    AddTicketForm->stateCB->SetItemIndex(0);
    AddTicketForm->ShowStatePanel();
    for (const auto& [name, box] : kFirstBoxes) {
        if (name == "MainForm")
            continue;  // closing it ends the program; the main window test below
        SCOPED_TRACE(name);
        TCustomForm* form = FormNamed(name);
        ASSERT_NE(form, nullptr);
        for (int showing = 1; showing <= 2; ++showing) {
            SCOPED_TRACE(showing);
            form->Show();
            Settle();
            EXPECT_EQ(NameOf(Focused()), box);
            EXPECT_EQ(NameOf(form->ActiveControl()), box);
            if (showing == 1) {
                const std::vector<TStop> stops =
                    Walk(form, [form](TWinControl* at) { Shot(form, std::string(form->Name()) + "-" + NameOf(at)); });
                for (const TStop& stop : stops)
                    EXPECT_GT(stop.marked, 0) << stop.name << " shows no focus";
                // Closed with the focus on the last stop.
                form->SelectNext(Focused(), false, true);
                Settle();
                if (stops.size() > 1)
                    EXPECT_NE(NameOf(Focused()), box);
            }
            form->Close();
            Settle();
        }
    }
}

// The main window opens in the chat's message box.
TEST_F(TabOrderTest, TheMainWindowOpensInItsFirstBox)
{
    LoginAs("testadmin", "adminpass1");
    MainForm->Show();
    Settle();
    EXPECT_EQ(NameOf(Focused()), kFirstBoxes.at("MainForm"));
    for (const TStop& stop : Walk(MainForm, [](TWinControl* at) { Shot(MainForm, "MainForm-" + NameOf(at)); }))
        EXPECT_GT(stop.marked, 0) << stop.name << " shows no focus";
    MainForm->loggedIn = false;
}

// --- The ticket editor ---------------------------------------------------------------------

class TicketEditorTabTest : public TabOrderTest {
protected:
    void SetUp() override
    {
        TabOrderTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        LogInOnTheDouble("testadmin", "1-2-3-4", "adminpass1");
        MainForm->userId = "1";
        Local("delete from strategy_tbl");
        Local("insert into strategy_tbl (strategy_id, name, status, type, beta_flag) values (1, 'Trend Rider', 1, 1, "
              "0)");
    }

    static void Local(const AnsiString& sql)
    {
        MainForm->miscQuery->Close();
        MainForm->miscQuery->SQL()->SetText(sql);
        MainForm->miscQuery->ExecSQL();
    }

    // A completed EUR / USD ticket that has been live.
    static int CompletedTicket()
    {
        EXPECT_TRUE(AddTicketForm->AddTicket(1, "Trend Rider", Now(), "EUR / USD", Date() + 1, EncodeTime(14, 0, 0, 0),
                                             Date(), EncodeTime(8, 0, 0, 0), 3, "BUY LIMIT ORDER", "1.25", "1.2550",
                                             "1.26", "1.2650", "1.2470", 3, -1, -1, -1, false));
        return AddTicketForm->LastAddedTicketId();
    }
};

// The stops of each mode and state, in the order the window shows them:
// the four lists, the entry, each target with its pips and its "Active"
// box (the first is always active, so not a stop), the stop loss and its
// pips, the state's panel, Live Trade, then the buttons. Each stop shows
// the focus, and the walk comes round to the first box.
TEST_F(TicketEditorTabTest, TabWalksTheEditorInTheOrderItIsShown)
{
    const std::vector<std::string> head = {"strategyCB",      "currencyCB", "stateCB",        "typeCB",
                                           "entryEdit",       "targetEdit", "targetPipsEdit", "target2Edit",
                                           "target2PipsEdit", "tp2CB",      "target3Edit",    "target3PipsEdit",
                                           "tp3CB",           "slEdit",     "slPipsEdit"};
    auto stops = [&](std::initializer_list<std::string> panel, std::initializer_list<std::string> buttons) {
        std::vector<std::string> all = head;
        all.insert(all.end(), panel);
        all.emplace_back("liveTradeCB");
        all.insert(all.end(), buttons);
        return all;
    };
    struct Case {
        const char* name;
        int state;  // the item of the state box chosen before the walk (-1 as opened)
        bool update;
        std::vector<std::string> expected;
    };
    const int completed = CompletedTicket();
    const Case cases[] = {
        {"add-pending", -1, false,
         stops({"dateDT", "timeDT", "rb1", "rb2", "rb3", "rb4"}, {"okButton", "cancelButton"})},
        {"add-live", 1, false, stops({"entryDateDT", "entryTimeDT"}, {"okButton", "cancelButton"})},
        {"update-completed", -1, true,
         stops({"exitDateDT", "exitTimeDT", "exitPriceEdit"}, {"okButton", "cancelButton"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TStop> walked;
        OnModal[AddTicketForm] = [&] {
            Settle();
            if (c.state >= 0) {
                AddTicketForm->stateCB->SetItemIndex(c.state);
                AddTicketForm->ShowStatePanel();
            }
            walked = Walk(AddTicketForm, [&](TWinControl* at) {
                Shot(AddTicketForm, "ticket-editor-" + std::string(c.name) + "-" + NameOf(at));
            });
            AddTicketForm->SetModalResult(mrOk);
        };
        if (c.update)
            AddTicketForm->ShowUpdateTicket(completed);
        else
            AddTicketForm->ShowAddTicket();
        std::vector<std::string> names;
        for (const TStop& stop : walked) {
            names.push_back(stop.name);
            EXPECT_GT(stop.marked, 0) << stop.name << " shows no focus";
        }
        EXPECT_EQ(names, c.expected);
    }
}

// Every opening starts in the first box, whatever had the focus when the
// window last closed: a price typed right away lands in no target. In view
// mode the inputs are disabled and Close is the first box.
TEST_F(TicketEditorTabTest, EveryOpeningStartsInTheFirstBox)
{
    const int completed = CompletedTicket();
    std::vector<std::string> atOpening;
    OnModal[AddTicketForm] = [&] {
        Settle();
        atOpening.push_back(NameOf(Focused()));
        // Left where a typed price would go to a target, or on a button.
        AddTicketForm->targetEdit->SetFocus();
        Settle();
        for (int i = 0; i < 3; ++i)
            PressTab();
        Shot(AddTicketForm, "ticket-editor-left-at-" + NameOf(Focused()));
        AddTicketForm->SetModalResult(mrOk);
    };
    AddTicketForm->ShowAddTicket();
    AddTicketForm->ShowAddTicket();
    AddTicketForm->ShowUpdateTicket(completed);
    OnModal[AddTicketForm] = [&] {
        Settle();
        atOpening.push_back(NameOf(Focused()));
        AddTicketForm->SetModalResult(mrOk);
    };
    AddTicketForm->ShowViewTicket(completed);
    AddTicketForm->ShowAddTicket();
    EXPECT_EQ(atOpening,
              (std::vector<std::string>{"strategyCB", "strategyCB", "strategyCB", "closeButton", "strategyCB"}));
}

}  // namespace
