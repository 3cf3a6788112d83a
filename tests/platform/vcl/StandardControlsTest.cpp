// The standard controls: a form read from its form file, buttons with
// default/cancel/accelerators in modal runs, check boxes, radio buttons and
// groups, speed buttons, labels, panels, progress, status, scroll and track
// bars, images.
#include "tests/platform/vcl/ControlsTest.h"

#include "platform/classes/Reader.h"
#include "platform/classes/TextForm.h"
#include "platform/classes/Writer.h"
#include "platform/gdi/DeviceText.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/CheckBox.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Graphic.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/GroupBox.h"
#include "platform/vcl/Image.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Memo.h"
#include "platform/vcl/Panel.h"
#include "platform/vcl/ProgressBar.h"
#include "platform/vcl/RadioButton.h"
#include "platform/vcl/RadioGroup.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/ScrollBar.h"
#include "platform/vcl/SpeedButton.h"
#include "platform/vcl/StatusBar.h"
#include "platform/vcl/TrackBar.h"

// Exercises the standard controls on forms that come from form files bound to the small form
// classes here, from text streams converted to binary, or from code. A fixture brings up the forms
// system and registers the test form classes before each test, and takes them down in reverse
// order afterwards. The tests drive the controls with synthetic keys, mouse events and window
// messages, pumping the message queue between steps. They then check properties, focus, click
// handlers, update regions and painted pixels. Modal runs are steered by a script that types keys
// while the modal loop runs, and ShowModal's result shows which button, if any, ended the run.
void RegisterVclTestForms();
void UnRegisterVclTestForms();

namespace {

// The form of TestControlsForm.dfm.
class TControlsForm : public TForm {
    MG_CLASS(TControlsForm, TForm)

    explicit TControlsForm(TComponent* owner) : TForm(owner)
    {
        // Reads the resource first, so every control exists before the lookups. FindComponent goes
        // by the names in the form file. dynamic_cast leaves a field null if a name is missing or
        // names another class, and the first test asserts against that.
        InitComponentFromResource(this);
        okButton = dynamic_cast<TButton*>(FindComponent("OkButton"));
        cancelButton = dynamic_cast<TButton*>(FindComponent("CancelButton"));
        topPanel = dynamic_cast<TPanel*>(FindComponent("TopPanel"));
        nameLabel = dynamic_cast<TLabel*>(FindComponent("NameLabel"));
        status = dynamic_cast<TStatusBar*>(FindComponent("Status"));
        choice = dynamic_cast<TRadioGroup*>(FindComponent("Choice"));
        agree = dynamic_cast<TCheckBox*>(FindComponent("Agree"));
    }
    // Publishes the handlers by name. An event entry such as OnClick = BoxClick in a stream is
    // resolved against these names, as the check box stream test shows.
    static void Publish(TPublisher<TControlsForm>& p)
    {
        p.Method<&TControlsForm::FormCreate>("FormCreate");
        p.Method<&TControlsForm::OkButtonClick>("OkButtonClick");
    }
    void FormCreate(TObject*) { ++created; }
    void OkButtonClick(TObject*) { ++okClicks; }

    TButton* okButton = nullptr;
    TButton* cancelButton = nullptr;
    TPanel* topPanel = nullptr;
    TLabel* nameLabel = nullptr;
    TStatusBar* status = nullptr;
    TRadioGroup* choice = nullptr;
    TCheckBox* agree = nullptr;
    // CreateForm should leave created at 1. okClicks counts only presses of OK, so Cancel, Escape
    // and Shift+Enter leave it unchanged.
    int created = 0;
    int okClicks = 0;
};

// The form of TestVisibleForm.dfm, which says Visible = True.
class TVisibleForm : public TForm {
    MG_CLASS(TVisibleForm, TForm)

    explicit TVisibleForm(TComponent* owner) : TForm(owner) { InitComponentFromResource(this); }
    static void Publish(TPublisher<TVisibleForm>& p)
    {
        p.Method<&TVisibleForm::FormCreate>("FormCreate");
        p.Method<&TVisibleForm::FormShow>("FormShow");
    }
    // Each handler appends its event's name, so a test can check the order the events fire in:
    // create before show.
    void FormCreate(TObject*) { log.push_back("create"); }
    void FormShow(TObject*) { log.push_back("show"); }

    std::vector<std::string> log;
};

// A form whose check boxes come from a stream with their handler.
class TCheckForm : public TForm {
    MG_CLASS(TCheckForm, TForm)

    explicit TCheckForm(TComponent* owner) : TForm(owner) {}
    // BoxClick is the name the streamed check boxes' OnClick entries refer to.
    static void Publish(TPublisher<TCheckForm>& p) { p.Method<&TCheckForm::BoxClick>("BoxClick"); }
    // Records the Name of each sender in the order the clicks arrive, so a test can tell which box
    // fired and whether any fired while loading.
    void BoxClick(TObject* sender) { clicked.push_back(dynamic_cast<TComponent*>(sender)->Name()); }

    std::vector<AnsiString> clicked;
};

class StandardControlsTest : public ControlsTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, then the forms system, then the test form classes, which
        // CreateForm needs to find the form resources.
        ControlsTest::SetUp();
        FormsInit();
        RegisterVclTestForms();
    }
    void TearDown() override
    {
        // Drops any modal script before anything is torn down, so no script outlives its test. The
        // rest undoes SetUp in reverse order.
        ClearModalScript();
        UnRegisterVclTestForms();
        FormsShutdown();
        ControlsTest::TearDown();
    }

    // Each form is owned by Application and placed at 100,100 with a size of 300 x 200, so tests
    // can compute screen points and pixels against a known layout.
    TForm* MakeForm()
    {
        TForm* form = New<TForm>(Application);
        form->SetBounds(100, 100, 300, 200);
        return form;
    }
    // Presses a key while the modal loop of a script runs.
    void Type(BYTE vk)
    {
        // Sends the key's down and then its up, then processes messages, so the key's handlers run
        // inside the script while the modal loop is still going.
        Key(vk, false);
        Key(vk, true);
        Application->ProcessMessages();
    }
};

std::vector<int> Bounds(TControl* c)
{
    // Flattens BoundsRect into left, top, right and bottom, so whole rectangles compare with
    // EXPECT_EQ against a vector literal.
    const RECT r = c->BoundsRect();
    return {r.left, r.top, r.right, r.bottom};
}

}  // namespace

TEST_F(StandardControlsTest, AFormFileMakesTheFormWithItsControls)
{
    TControlsForm* form = nullptr;
    // The form's constructor reads TestControlsForm.dfm, and its OnCreate entry runs FormCreate
    // once.
    Application->CreateForm(&form);
    ASSERT_NE(form->okButton, nullptr);
    ASSERT_NE(form->topPanel, nullptr);
    ASSERT_NE(form->nameLabel, nullptr);
    ASSERT_NE(form->status, nullptr);
    ASSERT_NE(form->choice, nullptr);
    ASSERT_NE(form->agree, nullptr);
    EXPECT_EQ(form->created, 1);
    EXPECT_EQ(form->Caption(), "Streamed form");
    EXPECT_EQ(form->BorderStyle(), bsSingle);
    // The form file sets a client size of 320 x 200. The top panel and status bar below are
    // aligned against it: 41 high at the top, and 19 high at the bottom, from 181 to 200.
    EXPECT_EQ(form->ClientWidth(), 320);
    EXPECT_EQ(form->ClientHeight(), 200);
    EXPECT_TRUE(form->KeyPreview());
    EXPECT_EQ(form->okButton->Parent(), form->topPanel);
    EXPECT_TRUE(form->okButton->Default());
    EXPECT_EQ(form->okButton->ModalResult(), mrOk);
    EXPECT_EQ(Bounds(form->topPanel), (std::vector<int>{0, 0, 320, 41}));
    EXPECT_EQ(Bounds(form->status), (std::vector<int>{0, 181, 320, 200}));
    ASSERT_EQ(form->status->Panels()->Count(), 2);
    EXPECT_EQ(form->status->Panels()->Items(0)->Text(), "Ready");
    EXPECT_EQ(form->status->Panels()->Items(1)->Style(), psOwnerDraw);
    // ItemIndex 1 and the second button being checked are the same state, seen from the group and
    // from its button.
    EXPECT_EQ(form->choice->ItemIndex(), 1);
    ASSERT_EQ(form->choice->ButtonCount(), 2);
    EXPECT_TRUE(form->choice->Buttons(1)->Checked());
    EXPECT_EQ(form->choice->Buttons(0)->Caption(), "One");
    EXPECT_TRUE(form->agree->Checked());

    // Anchored to the right, the check box follows a wider form.
    form->SetClientWidth(420);
    // The box keeps its distance from the right edge. Widening the client by 100 moves its Left by
    // 100 as well, to 270, and the top-aligned panel stretches to 420.
    EXPECT_EQ(form->agree->Left(), 270);
    EXPECT_EQ(form->topPanel->Width(), 420);

    // Enter on the shown form goes to the default button and ends a modal run.
    SetModalScript([&](TCustomForm&) { Type(VK_RETURN); });
    // Enter reaches the default OK button. Its OnClick runs, and its ModalResult of mrOk ends the
    // run.
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(form->okClicks, 1);
}

TEST_F(StandardControlsTest, EscapeAndAcceleratorsPressTheirButtons)
{
    TControlsForm* form = nullptr;
    Application->CreateForm(&form);
    // Escape presses the Cancel button, whose result mrCancel ends the run without touching OK's
    // counter.
    SetModalScript([&](TCustomForm&) { Type(VK_ESCAPE); });
    EXPECT_EQ(form->ShowModal(), mrCancel);
    EXPECT_EQ(form->okClicks, 0);

    // Alt+O is the accelerator of "&OK".
    SetModalScript([&](TCustomForm&) {
        // Alt is held down around the 'O' press and then released. The messages are processed
        // before the script returns, so the accelerator is seen as Alt+O.
        Key(VK_MENU, false);
        Type('O');
        Key(VK_MENU, true);
        Application->ProcessMessages();
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(form->okClicks, 1);

    // Enter with Shift held is not a dialog key.
    SetModalScript(
        [&](TCustomForm&) {
            Key(VK_SHIFT, false);
            Type(VK_RETURN);
            Key(VK_SHIFT, true);
            Application->ProcessMessages();
        },
        mrIgnore);
    EXPECT_EQ(form->ShowModal(), mrIgnore);
}

// Escape presses the button whose Cancel is set while it can be used (it
// and its parents shown and enabled), in a modal run or not; with no such
// button it does nothing and the window stays.
TEST_F(StandardControlsTest, EscapePressesTheCancelButtonOnlyWhileItIsShownAndEnabled)
{
    // Each case sets the button's Cancel, its own Visible and Enabled, and its panel's Visible.
    // pressed says whether Escape should reach it.
    const struct {
        const char* name;
        bool cancel;
        bool visible;
        bool enabled;
        bool panelVisible;
        bool pressed;
    } cases[] = {
        {"a cancel button", true, true, true, true, true},
        {"no cancel button", false, true, true, true, false},
        {"hidden", true, false, true, true, false},
        {"disabled", true, true, false, true, false},
        {"on a hidden panel", true, true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TForm* form = MakeForm();
        // The edit takes the focus before Escape, so the key starts from a control that is not a
        // button.
        auto* edit = New<TEdit>(form);
        edit->SetParent(form);
        auto* panel = New<TPanel>(form);
        panel->SetParent(form);
        panel->SetBounds(0, 100, 300, 60);
        auto* button = New<TButton>(form);
        button->SetParent(panel);
        button->SetCancel(c.cancel);
        button->SetModalResult(mrCancel);
        button->SetVisible(c.visible);
        button->SetEnabled(c.enabled);
        panel->SetVisible(c.panelVisible);
        int clicks = 0;
        button->OnClick = TNotifyEvent::FromFunction([&](TObject*) { ++clicks; });
        // The expected mrIgnore, passed with the script, tells a run that Escape did not end apart
        // from one that it ended with the button's mrCancel.
        SetModalScript(
            [&](TCustomForm&) {
                edit->SetFocus();
                Type(VK_ESCAPE);
            },
            mrIgnore);
        EXPECT_EQ(form->ShowModal(), c.pressed ? mrCancel : mrIgnore);
        EXPECT_EQ(clicks, c.pressed ? 1 : 0);
        // The same key outside a modal run. When the button is pressed its click count goes from 1
        // to 2, and the test expects the form to stay shown in every case.
        ClearModalScript();
        form->Show();
        edit->SetFocus();
        Press(VK_ESCAPE);
        EXPECT_EQ(clicks, c.pressed ? 2 : 0);
        EXPECT_TRUE(form->Visible());
        // Hidden before the next case builds its own form, so only one form of the loop is shown
        // at a time.
        form->Hide();
    }

    // Of two cancel buttons that one window shows by turns, the shown one.
    TForm* form = MakeForm();
    std::vector<std::string> clicked;
    for (const char* caption : {"Close", "Cancel"}) {
        auto* button = New<TButton>(form);
        button->SetParent(form);
        button->SetCaption(caption);
        button->SetCancel(true);
        // Only "Cancel" is visible, so Escape must skip the hidden "Close" even though both have
        // Cancel set.
        button->SetVisible(std::string(caption) == "Cancel");
        // The caption is captured by value. It points at a string literal, which lives for the
        // whole program.
        button->OnClick = TNotifyEvent::FromFunction([&clicked, caption](TObject*) { clicked.push_back(caption); });
    }
    form->Show();
    Pump();
    Press(VK_ESCAPE);
    EXPECT_EQ(clicked, std::vector<std::string>{"Cancel"});

    // A focused control that wants every key keeps Escape.
    auto* keen = New<TRecordingControl>(form);
    keen->SetParent(form);
    // DLGC_WANTALLKEYS makes the focused control take Escape itself, so clicked stays at its
    // single "Cancel".
    keen->dialogCode = DLGC_WANTALLKEYS;
    keen->SetFocus();
    Pump();
    Press(VK_ESCAPE);
    EXPECT_EQ(clicked.size(), 1u);
}

// Enter presses the default button unless the focused control takes it: a
// button presses itself, a memo starts a new line, a combo box with its list
// open chooses from it. A check box leaves Enter to the window; Space
// toggles it.
TEST_F(StandardControlsTest, EnterPressesTheDefaultButtonUnlessTheFocusedControlTakesIt)
{
    TForm* form = MakeForm();
    std::vector<std::string> clicked;
    // Every button sits on the row at y = 140 and records its caption in clicked when pressed.
    auto makeButton = [&](const char* caption, int left) {
        auto* button = New<TButton>(form);
        button->SetParent(form);
        button->SetBounds(left, 140, 75, 25);
        button->SetCaption(caption);
        button->OnClick = TNotifyEvent::FromFunction([&clicked, caption](TObject*) { clicked.push_back(caption); });
        return button;
    };
    TButton* ok = makeButton("OK", 200);
    ok->SetDefault(true);
    TButton* other = makeButton("Other", 100);
    auto* edit = New<TEdit>(form);
    edit->SetParent(form);
    edit->SetBounds(10, 10, 100, 21);
    auto* box = New<TCheckBox>(form);
    box->SetParent(form);
    box->SetBounds(10, 40, 100, 17);
    auto* memo = New<TMemo>(form);
    memo->SetParent(form);
    memo->SetBounds(10, 70, 100, 50);
    auto* combo = New<TComboBox>(form);
    combo->SetParent(form);
    combo->SetBounds(150, 10, 100, 21);
    // A drop-down list with item 0 chosen. The open-list case should move the choice to item 1.
    combo->SetStyle(csDropDownList);
    combo->Items()->SetText("one\ntwo\nthree");
    combo->SetItemIndex(0);
    form->Show();
    Pump();

    // For each focused control, the captions Enter should press. An empty list means the control
    // keeps Enter for itself.
    const struct {
        const char* name;
        TWinControl* focus;
        bool listOpen;
        std::vector<std::string> clicked;
    } cases[] = {
        {"an edit", edit, false, {"OK"}},
        {"a check box", box, false, {"OK"}},
        {"a combo box", combo, false, {"OK"}},
        {"a combo box with its list open", combo, true, {}},
        {"a memo", memo, false, {}},
        {"another button", other, false, {"Other"}},
        {"the default button", ok, false, {"OK"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clicked.clear();
        // The focus is set and the queue pumped before any key, so the key goes to the intended
        // control.
        c.focus->SetFocus();
        Pump();
        if (c.listOpen) {
            // With the list open, Down highlights item 1, and Enter then chooses it and closes the
            // list instead of pressing OK.
            combo->SetDroppedDown(true);
            Press(VK_DOWN);
        }
        Press(VK_RETURN);
        EXPECT_EQ(clicked, c.clicked);
        // Pressing a button with Enter, or letting Enter go to the default button, must not move
        // the focus.
        EXPECT_TRUE(c.focus->Focused()) << "the focus stays";
    }
    // The loop's side effects: Enter never toggled the box, the memo case added one line break,
    // and the open-list case left item 1 chosen with the list closed.
    EXPECT_FALSE(box->Checked());
    EXPECT_EQ(memo->Text(), "\r\n");
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->ItemIndex(), 1) << "chosen from the list";

    clicked.clear();
    box->SetFocus();
    // Space toggles the focused box without pressing any button.
    Press(VK_SPACE);
    EXPECT_TRUE(box->Checked());
    EXPECT_TRUE(clicked.empty());
}

TEST_F(StandardControlsTest, ButtonsClickWithMouseAndSpace)
{
    TForm* form = MakeForm();
    auto* button = New<TButton>(form);
    button->SetParent(form);
    button->SetBounds(10, 10, 75, 25);
    int clicks = 0;
    button->OnClick = TNotifyEvent::FromFunction([&](TObject*) { ++clicks; });
    form->Show();
    Pump();
    // A point 10,10 inside the 75 x 25 button, in screen coordinates for the synthetic mouse.
    POINT p = ScreenPoint(button, 10, 10);
    MouseDown(p.x, p.y);
    Pump();
    // Between mouse down and up, the button shows pressed and has taken the focus.
    EXPECT_TRUE(button->Pressed());
    EXPECT_TRUE(button->Focused());
    MouseUp(p.x, p.y);
    Pump();
    EXPECT_EQ(clicks, 1);
    // Released outside: no click.
    MouseDown(p.x, p.y);
    Pump();
    POINT outside = ScreenPoint(button, 100, 10);
    MouseMove(outside.x, outside.y);
    Pump();
    EXPECT_FALSE(button->Pressed());
    MouseUp(outside.x, outside.y);
    Pump();
    EXPECT_EQ(clicks, 1);
    // The focus is still on the button from the mouse press, so Space clicks it.
    Press(VK_SPACE);
    EXPECT_EQ(clicks, 2);
}

TEST_F(StandardControlsTest, CheckBoxesStepThroughTheirStatesAndReportEveryChange)
{
    TForm* form = MakeForm();
    auto* box = New<TCheckBox>(form);
    box->SetParent(form);
    box->SetBounds(10, 10, 100, 17);
    int clicks = 0;
    box->OnClick = TNotifyEvent::FromFunction([&](TObject*) { ++clicks; });
    form->Show();
    Pump();
    // 5,8 lands on the box's check mark area within its 100 x 17 bounds.
    POINT p = ScreenPoint(box, 5, 8);
    Click(p.x, p.y);
    Pump();
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(clicks, 1);
    Press(VK_SPACE);
    EXPECT_FALSE(box->Checked());
    EXPECT_EQ(clicks, 2);
    // From code too; setting the same state is no change.
    box->SetChecked(true);
    box->SetChecked(true);
    EXPECT_EQ(clicks, 3);
    // With AllowGrayed, clicks cycle from unchecked to grayed to checked, starting here from
    // unchecked.
    box->SetAllowGrayed(true);
    box->SetChecked(false);
    Click(p.x, p.y);
    Pump();
    EXPECT_EQ(box->State(), cbGrayed);
    Click(p.x, p.y);
    Pump();
    EXPECT_EQ(box->State(), cbChecked);
}

// Setting the state while a stream loads the box is no click, even with the
// handler already bound; afterwards every change is.
TEST_F(StandardControlsTest, CheckBoxesReadFromAStreamDoNotClickWhileLoading)
{
    // The same text a form file holds: two boxes bound to BoxClick, one set checked and one set
    // grayed.
    TStringStream text("object CheckForm: TCheckForm\n"
                       "  object Agree: TCheckBox\n"
                       "    OnClick = BoxClick\n"
                       "    State = cbChecked\n"
                       "  end\n"
                       "  object Maybe: TCheckBox\n"
                       "    AllowGrayed = True\n"
                       "    OnClick = BoxClick\n"
                       "    State = cbGrayed\n"
                       "  end\n"
                       "end\n");
    TMemoryStream binary;
    // The reader takes the binary form, so the text is converted first. The stream is rewound so
    // reading starts at its beginning.
    ObjectTextToBinary(text, binary);
    binary.SetPosition(0);
    auto* form = New<TCheckForm>(Application);
    ReadComponentFromStream(binary, form);
    auto* agree = dynamic_cast<TCheckBox*>(form->FindComponent("Agree"));
    auto* maybe = dynamic_cast<TCheckBox*>(form->FindComponent("Maybe"));
    ASSERT_NE(agree, nullptr);
    ASSERT_NE(maybe, nullptr);
    EXPECT_EQ(agree->State(), cbChecked);
    EXPECT_EQ(maybe->State(), cbGrayed);
    EXPECT_TRUE(form->clicked.empty());
    // The handler is bound, so clicked being empty shows that loading did not click, not that
    // there was no handler.
    ASSERT_TRUE(agree->OnClick.Assigned());
    // After loading, each change from code fires, in call order.
    agree->SetChecked(false);
    maybe->SetState(cbChecked);
    EXPECT_EQ(form->clicked, (std::vector<AnsiString>{"Agree", "Maybe"}));
}

TEST_F(StandardControlsTest, RadioButtonsInOneParentExcludeEachOther)
{
    TForm* form = MakeForm();
    TRadioButton* buttons[3];
    for (int i = 0; i < 3; ++i) {
        buttons[i] = New<TRadioButton>(form);
        buttons[i]->SetParent(form);
        buttons[i]->SetBounds(10, 10 + 20 * i, 100, 17);
    }
    // A group box is another parent, so the button inside it forms a separate group and stays
    // checked.
    auto* other = New<TGroupBox>(form);
    other->SetParent(form);
    other->SetBounds(150, 10, 100, 100);
    auto* elsewhere = New<TRadioButton>(form);
    elsewhere->SetParent(other);
    elsewhere->SetChecked(true);
    std::vector<int> clicked;
    for (int i = 0; i < 3; ++i)
        buttons[i]->OnClick = TNotifyEvent::FromFunction([&clicked, i](TObject*) { clicked.push_back(i); });
    form->Show();
    Pump();
    // Checking from code fires OnClick as well, which is why clicked starts with 0.
    buttons[0]->SetChecked(true);
    POINT p = ScreenPoint(buttons[2], 5, 8);
    Click(p.x, p.y);
    Pump();
    EXPECT_FALSE(buttons[0]->Checked());
    EXPECT_TRUE(buttons[2]->Checked());
    EXPECT_TRUE(elsewhere->Checked());
    EXPECT_EQ(clicked, (std::vector<int>{0, 2}));
    // Only the checked one is a tab stop.
    EXPECT_TRUE(buttons[2]->TabStop());
    EXPECT_FALSE(buttons[0]->TabStop());
}

TEST_F(StandardControlsTest, RadioGroupsKeepItemIndexAndFireOnClick)
{
    TForm* form = MakeForm();
    auto* group = New<TRadioGroup>(form);
    group->SetParent(form);
    group->SetBounds(10, 10, 200, 100);
    int clicks = 0;
    group->OnClick = TNotifyEvent::FromFunction([&](TObject*) { ++clicks; });
    group->Items()->Add("Alpha");
    group->Items()->Add("Beta");
    group->Items()->Add("Gamma");
    ASSERT_EQ(group->ButtonCount(), 3);
    // A new group has no choice.
    EXPECT_EQ(group->ItemIndex(), -1);
    // Setting the index from code fires OnClick once and checks the matching button.
    group->SetItemIndex(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(group->Buttons(1)->Checked());
    // With three items, the valid indexes are 0 to 2, so 3 throws EListError.
    EXPECT_THROW(group->SetItemIndex(3), EListError);
    form->Show();
    Pump();
    POINT p = ScreenPoint(group->Buttons(2), 5, 8);
    Click(p.x, p.y);
    Pump();
    EXPECT_EQ(group->ItemIndex(), 2);
    EXPECT_EQ(clicks, 2);
    // Buttons follow the items.
    group->Items()->Delete(2);
    EXPECT_EQ(group->ButtonCount(), 2);
    EXPECT_EQ(group->ItemIndex(), 1);
    group->SetItemIndex(-1);
    EXPECT_FALSE(group->Buttons(1)->Checked());
}

TEST_F(StandardControlsTest, SpeedButtonsOfAGroupStayDownOneAtATime)
{
    TForm* form = MakeForm();
    TSpeedButton* b[3];
    for (int i = 0; i < 3; ++i) {
        b[i] = New<TSpeedButton>(form);
        b[i]->SetParent(form);
        b[i]->SetBounds(10 + 30 * i, 10, 23, 22);
        // A shared nonzero GroupIndex makes the three buttons one group, where at most one stays
        // down.
        b[i]->SetGroupIndex(1);
    }
    int clicks = 0;
    b[1]->OnClick = TNotifyEvent::FromFunction([&](TObject*) { ++clicks; });
    form->Show();
    Pump();
    b[0]->SetDown(true);
    POINT p = ScreenPoint(b[1], 5, 5);
    // Clicking b[1] puts it down and releases b[0].
    Click(p.x, p.y);
    Pump();
    EXPECT_TRUE(b[1]->Down());
    EXPECT_FALSE(b[0]->Down());
    EXPECT_EQ(clicks, 1);
    // Clicking the down button again keeps it down without AllowAllUp.
    Click(p.x, p.y);
    Pump();
    EXPECT_TRUE(b[1]->Down());
    // AllowAllUp set on one button is seen on the other members of its group as well.
    b[1]->SetAllowAllUp(true);
    EXPECT_TRUE(b[0]->AllowAllUp());
    // Now the click raises the last down button, fires OnClick, and leaves the group with none
    // down.
    Click(p.x, p.y);
    Pump();
    EXPECT_FALSE(b[1]->Down());
    EXPECT_EQ(clicks, 2);
    // A button without a group never stays down.
    b[2]->SetGroupIndex(0);
    b[2]->SetDown(true);
    EXPECT_FALSE(b[2]->Down());
}

TEST_F(StandardControlsTest, LabelsSizeThemselvesToTheirText)
{
    TForm* form = MakeForm();
    auto* label = New<TLabel>(form);
    label->SetParent(form);
    label->Font()->SetName(TestFontFaceName);
    // With the test font at height -10, every character cell is 5 x 10.
    label->Font()->SetHeight(-10);  // cells of 5 x 10
    label->SetCaption("Name");
    // "Name" is 4 cells: 4 x 5 = 20 wide, one line of 10 high.
    EXPECT_EQ(label->Width(), 20);
    EXPECT_EQ(label->Height(), 10);
    // A single & is hidden and && shows one &. That leaves "Save & go", 9 cells: 9 x 5 = 45.
    label->SetCaption("&Save && go");  // "Save & go"
    EXPECT_EQ(label->Width(), 45);
    // Wrapping keeps the width and grows downwards.
    label->SetWordWrap(true);
    // A width of 25 holds 5 cells. Each 3-letter word fits but two words with their space (7
    // cells) do not, so three lines: 3 x 10 = 30.
    label->SetWidth(25);
    label->SetCaption("aaa bbb ccc");
    EXPECT_EQ(label->Width(), 25);
    EXPECT_EQ(label->Height(), 30);
    // The accelerator focuses the control the label names.
    auto* first = New<TRecordingControl>(form);
    first->SetParent(form);
    first->SetTabStop(true);
    auto* target = New<TRecordingControl>(form);
    target->SetParent(form);
    target->SetBounds(100, 10, 50, 20);
    target->SetTabStop(true);
    label->SetCaption("&Name");
    // target is not the first tab stop, so only the label's accelerator can move the focus there.
    label->SetFocusControl(target);
    form->Show();
    Pump();
    EXPECT_FALSE(target->Focused());
    // CM_DIALOGCHAR with lowercase 'n' matches the N of "&Name". The result 1 says the label
    // handled it.
    EXPECT_EQ(form->Perform(CM_DIALOGCHAR, 'n'), 1);
    EXPECT_TRUE(target->Focused());
}

TEST_F(StandardControlsTest, PanelsPaintBevelsAroundTheirColour)
{
    TForm* form = MakeForm();
    // No border, so the panel's position on the form is plain client coordinates.
    form->SetBorderStyle(bsNone);
    auto* panel = New<TPanel>(form);
    panel->SetParent(form);
    panel->SetBounds(10, 10, 50, 30);
    panel->SetColor(clYellow);
    panel->SetCaption("");
    form->Show();
    Pump();
    HWND hwnd = panel->Handle();
    const COLORREF highlight = ColorToRGB(clBtnHighlight);
    const COLORREF shadow = ColorToRGB(clBtnShadow);
    // In the 50 x 30 panel, the raised outer bevel paints the top row and left column in the
    // highlight colour, up to x = 48 and y = 28.
    EXPECT_EQ(ClientPixel(hwnd, 0, 0), highlight);
    EXPECT_EQ(ClientPixel(hwnd, 48, 0), highlight);
    EXPECT_EQ(ClientPixel(hwnd, 0, 28), highlight);
    // The shadow takes the right column x = 49 and the bottom row y = 29 whole, so (49,0) and
    // (0,29) are shadow too.
    EXPECT_EQ(ClientPixel(hwnd, 49, 0), shadow);  // the far corners are the shadow's
    EXPECT_EQ(ClientPixel(hwnd, 49, 29), shadow);
    EXPECT_EQ(ClientPixel(hwnd, 0, 29), shadow);
    EXPECT_EQ(ClientPixel(hwnd, 20, 15), RGB(255, 255, 0));
    // Lowered swaps the two colours: shadow at the top-left, highlight at the bottom-right.
    panel->SetBevelOuter(bvLowered);
    Pump();
    EXPECT_EQ(ClientPixel(hwnd, 0, 0), shadow);
    EXPECT_EQ(ClientPixel(hwnd, 49, 29), highlight);

    // Children are aligned inside the bevels.
    panel->SetBevelInner(bvRaised);
    auto* child = New<TPanel>(form);
    child->SetParent(panel);
    child->SetAlign(alClient);
    EXPECT_EQ(Bounds(child), (std::vector<int>{2, 2, 48, 28}));
    // A border width is outside the client area.
    panel->SetBorderWidth(3);
    EXPECT_EQ(panel->ClientWidth(), 44);
    EXPECT_EQ(Bounds(child), (std::vector<int>{2, 2, 42, 22}));
}

// A caption wider than its panel: on one line it runs off both edges; with
// WordWrap it breaks into lines, every one inside the panel, the block
// centred from top to bottom.
TEST_F(StandardControlsTest, APanelWithWordWrapBreaksItsCaptionIntoCentredLines)
{
    TForm* form = MakeForm();
    form->SetBorderStyle(bsNone);
    auto* panel = New<TPanel>(form);
    panel->SetParent(form);
    panel->SetBounds(10, 10, 120, 70);
    panel->SetColor(clRed);
    panel->Font()->SetColor(clWhite);
    panel->SetCaption("Every word of this caption shows on its own panel");
    form->Show();
    Pump();
    HWND hwnd = panel->Handle();
    // The rows and columns that hold caption pixels.
    struct Extent {
        // The start values lie outside the scanned area, so the first white pixel replaces them.
        // bottom < top means no caption pixel was found.
        int top = 1000, bottom = -1, left = 1000, right = -1;
    };
    auto textExtent = [&] {
        Extent e;
        // The scan skips the outer 1 px ring of the 120 x 70 panel, where the bevel lies.
        for (int y = 1; y < 69; ++y)
            for (int x = 1; x < 119; ++x)
                if (ClientPixel(hwnd, x, y) == RGB(255, 255, 255)) {
                    e.top = std::min(e.top, y);
                    e.bottom = std::max(e.bottom, y);
                    e.left = std::min(e.left, x);
                    e.right = std::max(e.right, x);
                }
        return e;
    };
    EXPECT_FALSE(panel->WordWrap());
    const Extent line = textExtent();
    ASSERT_GE(line.bottom, line.top);
    // On one line the caption is wider than the panel and reaches within a few pixels of both
    // edges.
    EXPECT_LE(line.left, 6) << "cut at the left";
    EXPECT_GE(line.right, 113) << "cut at the right";
    // The height of one line of text, used to count the wrapped lines.
    const int lineHeight = line.bottom - line.top + 1;

    panel->SetWordWrap(true);
    Pump();
    const Extent wrapped = textExtent();
    // More than two line heights means at least three lines.
    EXPECT_GT(wrapped.bottom - wrapped.top + 1, 2 * lineHeight) << "three lines or more";
    EXPECT_GT(wrapped.left, 2) << wrapped.left;
    EXPECT_LT(wrapped.right, 117) << wrapped.right;
    // Top margin (from row 1) and bottom margin (to row 68) agree within 4 px, so the block is
    // centred vertically.
    EXPECT_NEAR(wrapped.top - 1, 68 - wrapped.bottom, 4) << "centred";
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, panel->Font()->Handle());
    // DT_CALCRECT fills in the bottom for a width of 118, the scanned inner width. The caption
    // needing no more than 68 rows shows the wrapped checks above can be met.
    RECT needed{0, 0, 118, 0};
    const AnsiString caption = panel->Caption();
    DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &needed, DT_WORDBREAK | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    EXPECT_LE(needed.right, 118);
    EXPECT_LE(needed.bottom, 68);
}

// A panel that changes size paints again what the change moved: all of it
// when its caption (in the middle) or a full repaint asks, else the bevels
// along its new right and bottom edges; the middle stays as painted.
TEST_F(StandardControlsTest, PanelsRepaintWhatASizeChangeMoves)
{
    struct Case {
        const char* name;
        const char* caption;
        bool fullRepaint;
        bool middleRepainted;
    };
    const Case cases[] = {
        {"caption", "Title", false, true},
        {"full repaint", "", true, true},
        {"neither", "", false, false},
    };
    TForm* form = MakeForm();
    form->SetBorderStyle(bsNone);
    form->Show();
    // Each case builds a new panel, measures it and deletes it, so no update region carries over
    // from one case to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* panel = New<TPanel>(form);
        panel->SetParent(form);
        panel->SetBounds(10, 10, 120, 80);
        panel->SetCaption(c.caption);
        panel->SetFullRepaint(c.fullRepaint);
        Pump();
        HWND hwnd = panel->Handle();
        RECT dirty{};
        // After the pump nothing is pending, so whatever is in the region afterwards comes from
        // the resize.
        ASSERT_FALSE(GetUpdateRect(hwnd, &dirty, FALSE));
        // From 120 x 80 to 100 x 70. The new right bevel is the column x = 99 and the new bottom
        // bevel the row y = 69.
        panel->SetBounds(10, 10, 100, 70);  // smaller: the window system adds nothing to paint
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        GetUpdateRgn(hwnd, region, FALSE);
        EXPECT_TRUE(PtInRegion(region, 99, 35));  // the right bevel
        EXPECT_TRUE(PtInRegion(region, 50, 69));  // the bottom bevel
        // The middle point 50,35 is invalidated only with a caption or FullRepaint.
        EXPECT_EQ(PtInRegion(region, 50, 35) != FALSE, c.middleRepainted);
        DeleteObject(region);
        delete panel;
    }
}

TEST_F(StandardControlsTest, ProgressBarsKeepTheirPositionInRange)
{
    // A parentless bar owned by the unique_ptr. Its position and step logic need no window.
    auto bar = std::unique_ptr<TProgressBar>(New<TProgressBar>(nullptr));
    bar->SetBounds(0, 0, 104, 16);
    // 150 is past the default Max of 100, so it is held at 100.
    bar->SetPosition(150);
    EXPECT_EQ(bar->Position(), 100);
    bar->SetPosition(25);
    EXPECT_EQ(bar->FilledLength(), 25);
    // Each StepIt adds 10: 25 becomes 35.
    bar->StepIt();
    EXPECT_EQ(bar->Position(), 35);
    bar->SetPosition(95);
    // 95 + 10 = 105 is past Max 100. The expected 4 is 105 less the 101 values from 0 to 100.
    bar->StepIt();  // past the end: wraps to the start
    EXPECT_EQ(bar->Position(), 4);
    bar->SetMax(50);
    bar->SetPosition(60);
    EXPECT_EQ(bar->Position(), 50);
    // Whichever way round the two bounds are given, the test expects Max to be 10.
    bar->SetRange(10, 5);
    EXPECT_EQ(bar->Max(), 10);
}

TEST_F(StandardControlsTest, StatusBarsDrawOwnerDrawnPanelsAndSizeTheirForm)
{
    TForm* form = MakeForm();
    auto* bar = New<TStatusBar>(form);
    bar->SetParent(form);
    bar->Panels()->Add()->SetText("One");
    TStatusPanel* drawn = bar->Panels()->Add();
    drawn->SetStyle(psOwnerDraw);
    drawn->SetWidth(60);
    std::vector<RECT> rects;
    // OnDrawPanel is called for the owner-drawn second panel only. The handler records the
    // rectangle and fills it red so the fill can be checked in pixels.
    bar->OnDrawPanel = TDrawPanelEvent::FromFunction([&](TStatusBar* sb, TStatusPanel* panel, const RECT& r) {
        EXPECT_EQ(panel, sb->Panels()->Items(1));
        rects.push_back(r);
        sb->Canvas()->Brush()->SetColor(clRed);
        sb->Canvas()->FillRect(r);
    });
    form->Show();
    Pump();
    ASSERT_FALSE(rects.empty());
    const RECT expected = bar->PanelRect(1);
    // The rectangle given to the handler starts 1 px right of PanelRect's left edge.
    EXPECT_EQ(rects.back().left, expected.left + 1);
    EXPECT_EQ(bar->Top() + bar->Height(), form->ClientHeight());
    EXPECT_EQ(ClientPixel(bar->Handle(), expected.left + 5, 10), RGB(255, 0, 0));

    // The grip answers as the bottom-right sizing edge of a sizeable form.
    const RECT g = bar->GripRect();
    POINT p = bar->ClientToScreen({g.left + 5, g.top + 5});
    EXPECT_EQ(SendMessageA(bar->Handle(), WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)), HTBOTTOMRIGHT);
    // With a fixed border the grip no longer acts as a sizing edge, so the hit test falls back to
    // HTCLIENT.
    form->SetBorderStyle(bsSingle);
    EXPECT_EQ(SendMessageA(bar->Handle(), WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)), HTCLIENT);
    bar->SetSimplePanel(true);
    bar->SetSimpleText("Simple");
    EXPECT_EQ(bar->SimpleText(), "Simple");
}

TEST_F(StandardControlsTest, StatusBarsShowNoGripWhileTheirFormIsMaximised)
{
    TForm* form = MakeForm();
    form->SetBorderStyle(bsSizeable);
    auto* bar = New<TStatusBar>(form);
    bar->SetParent(form);
    form->Show();
    Pump();
    // The number of points of the bar's bottom-right 16 x 16 corner that
    // are not the bar's colour: the grip's lines.
    auto gripPoints = [&] {
        const COLORREF plain = ColorToRGB(bar->Color());
        int count = 0;
        for (int y = bar->Height() - 16; y < bar->Height(); ++y) {
            for (int x = bar->Width() - 16; x < bar->Width(); ++x)
                count += ClientPixel(bar->Handle(), x, y) != plain ? 1 : 0;
        }
        return count;
    };
    EXPECT_GT(gripPoints(), 10);
    // Maximised, the form cannot be sized, and no grip may be painted.
    form->SetWindowState(wsMaximized);
    Pump();
    EXPECT_EQ(gripPoints(), 0);
    form->SetWindowState(wsNormal);
    Pump();
    EXPECT_GT(gripPoints(), 10);

    // A wider form: the grip follows the edge, none is left where it was.
    const int oldRight = bar->Width();
    form->SetWidth(form->Width() + 40);
    Pump();
    // The 12 x 12 corner at the old edge must be plain again after the resize, with nothing of the
    // old grip left.
    for (int y = bar->Height() - 12; y < bar->Height(); ++y) {
        for (int x = oldRight - 12; x < oldRight; ++x)
            EXPECT_EQ(ClientPixel(bar->Handle(), x, y), ColorToRGB(bar->Color())) << x << "," << y;
    }
    EXPECT_GT(gripPoints(), 10);
}

TEST_F(StandardControlsTest, ScrollBarsRunEveryScrollThroughOnScroll)
{
    TForm* form = MakeForm();
    auto* bar = New<TScrollBar>(form);
    bar->SetParent(form);
    bar->SetBounds(10, 10, 200, 16);
    // The arguments are position, minimum and maximum, so the bar starts at 0 of 0..1000.
    bar->SetParams(0, 0, 1000);
    bar->SetSmallChange(5);
    bar->SetLargeChange(50);
    std::vector<TScrollCode> codes;
    int changes = 0;
    // Every scroll code passes through OnScroll with the new position by reference. On page down
    // the handler adds 1, which shows up later as 706.
    bar->OnScroll = TScrollEvent::FromFunction([&](TObject*, TScrollCode code, int& pos) {
        codes.push_back(code);
        if (code == scPageDown)
            pos += 1;  // the handler may move the position
    });
    bar->OnChange = TNotifyEvent::FromFunction([&](TObject*) { ++changes; });
    form->Show();
    Pump();
    // Sent to the bar's parent with the bar's handle, as the window system does.
    SendMessageA(form->Handle(), WM_HSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), reinterpret_cast<LPARAM>(bar->Handle()));
    EXPECT_EQ(bar->Position(), 5);
    // SB_THUMBPOSITION carries the new position in the high word, here 700.
    SendMessageA(bar->Handle(), WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 700), 0);
    EXPECT_EQ(bar->Position(), 700);
    // The right arrow adds a line: 700 + 5 = 705.
    POINT p = ScreenPoint(bar, 190, 8);  // the right arrow
    Click(p.x, p.y);
    Pump();
    EXPECT_EQ(bar->Position(), 705);
    // The track left of the thumb takes a page back: 705 - 50 = 655.
    p = ScreenPoint(bar, 30, 8);  // the track left of the thumb
    Click(p.x, p.y);
    Pump();
    EXPECT_EQ(bar->Position(), 655);
    bar->SetFocus();
    // Page down goes 655 + 50, and the handler adds 1: 706.
    Press(VK_NEXT);
    EXPECT_EQ(bar->Position(), 706);
    Press(VK_END);
    EXPECT_EQ(bar->Position(), 1000);
    // One change for each of 5, 700, 705, 655, 706 and 1000.
    EXPECT_EQ(changes, 6);
    EXPECT_EQ(codes.front(), scLineDown);
    // Positions are full 32-bit values.
    bar->SetParams(100000, 0, 200000);
    EXPECT_EQ(bar->Position(), 100000);
    // A page is never past Max - PageSize + 1.
    bar->SetPageSize(1000);
    bar->SetPosition(200000);
    // With a page of 1000, the furthest position is 200000 - 1000 + 1 = 199001.
    EXPECT_EQ(bar->Position(), 199001);
    // A minimum of 10 above a maximum of 5 throws.
    EXPECT_THROW(bar->SetParams(0, 10, 5), EInvalidOperation);
}

// A click on a scroll bar in the Tab order takes the focus; one left out of
// it (a form's own bars over its content) scrolls and leaves the focus in
// the box that had it.
TEST_F(StandardControlsTest, AClickOnAScrollBarTakesTheFocusOnlyInTheTabOrder)
{
    for (const bool tabStop : {true, false}) {
        SCOPED_TRACE(tabStop ? "in the Tab order" : "out of it");
        TForm* form = MakeForm();
        auto* edit = New<TEdit>(form);
        edit->SetParent(form);
        edit->SetBounds(10, 40, 100, 21);
        auto* bar = New<TScrollBar>(form);
        bar->SetParent(form);
        bar->SetBounds(10, 10, 200, 16);
        bar->SetParams(0, 0, 1000);
        bar->SetLargeChange(50);
        bar->SetTabStop(tabStop);
        form->Show();
        edit->SetFocus();
        Pump();
        // The track right of the thumb takes a page forward: 0 + 50 = 50.
        const POINT p = ScreenPoint(bar, 150, 8);  // the track right of the thumb
        Click(p.x, p.y);
        Pump();
        EXPECT_EQ(bar->Position(), 50);
        EXPECT_EQ(bar->Focused(), tabStop);
        EXPECT_EQ(edit->Focused(), !tabStop);
        // Each pass frees its form so the second pass's clicks and focus do not meet the first's
        // controls.
        delete form;
    }
}

TEST_F(StandardControlsTest, TrackBarsMoveWithKeysAndClicks)
{
    TForm* form = MakeForm();
    auto* bar = New<TTrackBar>(form);
    bar->SetParent(form);
    bar->SetBounds(10, 10, 150, 45);
    int changes = 0;
    bar->OnChange = TNotifyEvent::FromFunction([&](TObject*) { ++changes; });
    form->Show();
    bar->SetFocus();
    Pump();
    // Right adds one step: 1. Page down then adds 2: 3. End goes to the default maximum of 10.
    Press(VK_RIGHT);
    EXPECT_EQ(bar->Position(), 1);
    Press(VK_NEXT);
    EXPECT_EQ(bar->Position(), 3);
    Press(VK_END);
    EXPECT_EQ(bar->Position(), 10);
    // 20 is past the maximum, so the bar stays at 10 and no change is reported.
    bar->SetPosition(20);
    EXPECT_EQ(bar->Position(), 10);
    const RECT thumb = bar->ThumbRect();
    // A click 20 px left of the thumb pages back by 2: 10 to 8.
    POINT p = ScreenPoint(bar, thumb.left - 20, thumb.top + 5);
    Click(p.x, p.y);
    Pump();
    EXPECT_EQ(bar->Position(), 8);
    // Dragging the thumb to the start.
    const RECT t2 = bar->ThumbRect();
    p = ScreenPoint(bar, t2.left + 2, t2.top + 5);
    MouseDown(p.x, p.y);
    Pump();
    p = ScreenPoint(bar, 0, t2.top + 5);
    MouseMove(p.x, p.y);
    Pump();
    MouseUp(p.x, p.y);
    Pump();
    EXPECT_EQ(bar->Position(), 0);
    // Five changes, one for each of 1, 3, 10, 8 and 0. The held-back 20 counts for none.
    EXPECT_EQ(changes, 5);
}

TEST_F(StandardControlsTest, ImagesPlaceTheirPicture)
{
    auto image = std::unique_ptr<TImage>(New<TImage>(nullptr));
    image->SetBounds(0, 0, 100, 50);
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(20, 10);
    image->Picture()->SetBitmap(bitmap.get());
    auto rect = [&] {
        const RECT r = image->DestRect();
        return std::vector<int>{r.left, r.top, r.right, r.bottom};
    };
    // Unscaled at the top-left: the 20 x 10 picture in the 100 x 50 area.
    EXPECT_EQ(rect(), (std::vector<int>{0, 0, 20, 10}));
    image->SetCenter(true);
    // Centred: (100 - 20) / 2 = 40 and (50 - 10) / 2 = 20.
    EXPECT_EQ(rect(), (std::vector<int>{40, 20, 60, 30}));
    image->SetStretch(true);
    EXPECT_EQ(rect(), (std::vector<int>{0, 0, 100, 50}));
    image->SetProportional(true);
    image->SetBounds(0, 0, 100, 80);
    // Proportional in 100 x 80: scale 5 gives 100 x 50, centred from (80 - 50) / 2 = 15 to 65.
    EXPECT_EQ(rect(), (std::vector<int>{0, 15, 100, 65}));
    // AutoSize sets the image to the picture's 20 x 10.
    image->SetAutoSize(true);
    EXPECT_EQ(image->Width(), 20);
    EXPECT_EQ(image->Height(), 10);
}

TEST_F(StandardControlsTest, AWindowlessImagePaintsItsBitmapOnItsParent)
{
    TForm* form = MakeForm();
    form->SetBorderStyle(bsNone);
    form->SetColor(clWhite);
    auto* image = New<TImage>(form);
    image->SetParent(form);
    image->SetBounds(30, 20, 8, 8);
    // The picture's own bitmap is filled in place, without a separate bitmap to assign.
    TBitmap* bitmap = image->Picture()->Bitmap();
    bitmap->SetSize(8, 8);
    bitmap->Canvas()->Brush()->SetColor(clBlue);
    bitmap->Canvas()->FillRect({0, 0, 8, 8});
    form->Show();
    Pump();
    // The 8 x 8 image covers x 30..37 and y 20..27 of the form's client area. x = 38 is just
    // outside and shows the white form.
    EXPECT_EQ(ClientPixel(form->Handle(), 30, 20), RGB(0, 0, 255));
    EXPECT_EQ(ClientPixel(form->Handle(), 37, 27), RGB(0, 0, 255));
    EXPECT_EQ(ClientPixel(form->Handle(), 38, 27), RGB(255, 255, 255));
}

TEST_F(StandardControlsTest, ControlsPaintIntoADcGivenWithTheirPaintMessages)
{
    // As a skin's transparency does: WM_ERASEBKGND and WM_PAINT with a DC of
    // the caller's, moved to where the control should land.
    TForm* form = MakeForm();
    auto* panel = New<TPanel>(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 20, 10);
    panel->SetColor(clRed);
    panel->SetBevelOuter(bvNone);
    panel->SetCaption("");
    auto target = std::make_unique<TBitmap>();
    target->SetSize(40, 20);
    target->Canvas()->Brush()->SetColor(clWhite);
    target->Canvas()->FillRect({0, 0, 40, 20});
    HDC dc = target->Canvas()->Handle();
    // The DC's state is saved so the viewport offset applies only to the two paint messages.
    const int saved = SaveDC(dc);
    // Moves the origin to 10,5, so the panel's 0,0 lands there in the bitmap.
    OffsetViewportOrgEx(dc, 10, 5, nullptr);
    panel->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    panel->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    // Restored before reading, so GetPixel uses the bitmap's own coordinates.
    RestoreDC(dc, saved);
    // The 20 x 10 red panel fills x 10..29 and y 5..14, with white just past each edge.
    EXPECT_EQ(GetPixel(dc, 10, 5), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 29, 14), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 30, 14), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 9, 5), RGB(255, 255, 255));

    // WM_PRINTCLIENT paints the client area (background and content).
    target->Canvas()->FillRect({0, 0, 40, 20});
    panel->Perform(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(target->Canvas()->Handle()), PRF_CLIENT);
    EXPECT_EQ(GetPixel(target->Canvas()->Handle(), 19, 9), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(target->Canvas()->Handle(), 20, 9), RGB(255, 255, 255));
}

TEST_F(StandardControlsTest, ADisabledPanelTakesInputFromItsChildren)
{
    TForm* form = MakeForm();
    auto* panel = New<TPanel>(form);
    panel->SetParent(form);
    panel->SetBounds(10, 10, 200, 100);
    auto* button = New<TButton>(form);
    button->SetParent(panel);
    button->SetBounds(10, 10, 75, 25);
    int clicks = 0;
    button->OnClick = TNotifyEvent::FromFunction([&](TObject*) { ++clicks; });
    form->Show();
    Pump();
    // With the panel disabled, its child takes no click and cannot be focused. Enabling the panel
    // gives both back.
    panel->SetEnabled(false);
    POINT p = ScreenPoint(button, 10, 10);
    Click(p.x, p.y);
    Pump();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->CanFocus());
    panel->SetEnabled(true);
    Click(p.x, p.y);
    Pump();
    EXPECT_EQ(clicks, 1);
}

TEST_F(StandardControlsTest, AFormMadeInCodeReleasesItselfFromItsOwnKeyHandler)
{
    // A full-screen form made at run time that frees itself on a key.
    TForm* form = TForm::CreateNew(nullptr);
    form->SetBorderStyle(bsNone);
    // KeyPreview sends the key to the form's OnKeyUp before any control.
    form->SetKeyPreview(true);
    form->SetBoundsRect(Screen->DesktopRect());
    bool destroyed = false;
    form->OnDestroy = TNotifyEvent::FromFunction([&](TObject*) { destroyed = true; });
    form->OnKeyUp = TKeyEvent::FromFunction([&](TObject*, WORD& key, TShiftState) {
        if (key == VK_ESCAPE)
            form->Release();
    });
    form->Show();
    Pump();
    EXPECT_EQ(form->Width(), Screen->Width());
    Press(VK_ESCAPE);
    // The pump lets the released form be destroyed, and OnDestroy then sets the flag. The form
    // pointer is not used after this point.
    Pump();
    EXPECT_TRUE(destroyed);
}

TEST_F(StandardControlsTest, AFormWrittenToAStreamReadsBackTheSame)
{
    TForm* form = MakeForm();
    form->SetName("Written");
    form->SetCaption("Round trip");
    form->SetClientWidth(300);
    form->SetClientHeight(150);
    auto* panel = New<TPanel>(form);
    panel->SetName("Panel1");
    panel->SetParent(form);
    panel->SetAlign(alTop);
    panel->SetBevelOuter(bvLowered);
    auto* button = New<TButton>(form);
    button->SetName("Button1");
    button->SetParent(panel);
    button->SetCaption("&Go");
    button->SetDefault(true);
    auto* bar = New<TStatusBar>(form);
    bar->SetName("Bar");
    bar->SetParent(form);
    bar->Panels()->Add()->SetText("Ready");
    auto* label = New<TLabel>(form);
    label->SetName("Label1");
    label->SetParent(form);
    label->Font()->SetStyle({fsBold});
    TMemoryStream binary;
    // Writes the form and its owned controls in binary form. The text conversion below only serves
    // the string searches.
    WriteComponentToStream(binary, form);
    binary.SetPosition(0);
    TMemoryStream text;
    ObjectBinaryToText(binary, text);
    const std::string written(static_cast<const char*>(text.Memory()), static_cast<std::size_t>(text.Size()));
    EXPECT_NE(written.find("BevelOuter = bvLowered"), std::string::npos) << written;
    EXPECT_NE(written.find("Default = True"), std::string::npos) << written;
    EXPECT_NE(written.find("Font.Style = [fsBold]"), std::string::npos) << written;
    // Defaults stay out.
    EXPECT_EQ(written.find("Anchors"), std::string::npos) << written;
    EXPECT_EQ(written.find("TabStop"), std::string::npos) << written;
    EXPECT_EQ(written.find("ParentColor = True"), std::string::npos) << written;

    // The same binary is read back from its start into a fresh form.
    binary.SetPosition(0);
    TForm* copy = New<TForm>(nullptr);
    ReadComponentFromStream(binary, copy);
    // The copy has no owner, so the unique_ptr frees it at the end of the test.
    std::unique_ptr<TForm> owned(copy);
    EXPECT_EQ(copy->Caption(), "Round trip");
    EXPECT_EQ(copy->ClientWidth(), 300);
    auto* copiedButton = dynamic_cast<TButton*>(copy->FindComponent("Button1"));
    ASSERT_NE(copiedButton, nullptr);
    EXPECT_EQ(copiedButton->Parent()->Name(), "Panel1");
    EXPECT_TRUE(copiedButton->Default());
    auto* copiedBar = dynamic_cast<TStatusBar*>(copy->FindComponent("Bar"));
    ASSERT_NE(copiedBar, nullptr);
    ASSERT_EQ(copiedBar->Panels()->Count(), 1);
    EXPECT_EQ(copiedBar->Panels()->Items(0)->Text(), "Ready");
    auto* copiedLabel = dynamic_cast<TLabel*>(copy->FindComponent("Label1"));
    ASSERT_NE(copiedLabel, nullptr);
    EXPECT_TRUE(copiedLabel->Font()->Style().Contains(fsBold));
    // The label's font was changed in code, so ParentFont is read back false with the bold style.
    EXPECT_FALSE(copiedLabel->ParentFont());
}

TEST_F(StandardControlsTest, AFormFileThatSaysVisibleShowsTheFormAfterOnCreate)
{
    TVisibleForm* form = nullptr;
    Application->CreateForm(&form);
    // With Visible = True in its form file, the form is shown after OnCreate has run, so FormShow
    // logs after FormCreate and the window is visible.
    EXPECT_EQ(form->log, (std::vector<std::string>{"create", "show"}));
    EXPECT_TRUE(form->Visible());
    EXPECT_TRUE(IsWindowVisible(form->Handle()));
}
