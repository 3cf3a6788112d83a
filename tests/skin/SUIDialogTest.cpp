// Skinned dialogs: the message box's layout with and without an icon for one
// to three buttons, long texts, keys and Ctrl+C; SUIMsgDlg's buttons and
// results through the dialog service; the input and password boxes.
#include <gtest/gtest.h>

#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Image.h"
#include "platform/vcl/Label.h"
#include "platform/win/Clipboard.h"
#include "platform/win/User.h"
#include "skin/SUIButton.h"
#include "skin/SUIDialog.h"
#include "skin/SUIForm.h"
#include "tests/skin/SkinTest.h"

#include <memory>
#include <vector>

namespace {

// The dialogs are checked either through CreateWindow, which returns the built window for
// inspection, or through ShowModal under TScopedDialogs, where a script set with SetModalScript
// runs inside the shown window.
class SuiDialogTest : public SkinControlTest {
protected:
    void TearDown() override
    {
        // The script is cleared before the base teardown, so a callback that captures one test's
        // locals cannot run in a later test.
        ClearModalScript();
        SkinControlTest::TearDown();
    }
    // The window's buttons in component order.
    static std::vector<TsuiButton*> Buttons(TCustomForm& window)
    {
        std::vector<TsuiButton*> buttons;
        for (int i = 0; i < window.ComponentCount(); ++i)
            if (auto* button = dynamic_cast<TsuiButton*>(window.Components(i)))
                buttons.push_back(button);
        return buttons;
    }
    // Returns the first button with that caption, or nullptr when none matches.
    static TsuiButton* ButtonCaptioned(TCustomForm& window, const AnsiString& caption)
    {
        for (TsuiButton* button : Buttons(window))
            if (button->Caption() == caption)
                return button;
        return nullptr;
    }
    // Ctrl goes down first and up last, so the key arrives with Ctrl held. Key's second argument
    // is true for the release.
    static void CtrlKey(BYTE vk)
    {
        Key(VK_CONTROL, false);
        Key(vk, false);
        Key(vk, true);
        Key(VK_CONTROL, true);
    }
};

TEST_F(SuiDialogTest, TheComponentsStartWithTheirDefaults)
{
    // A null owner leaves the unique_ptr as the only thing that frees each component.
    std::unique_ptr<TsuiMessageDialog> message(New<TsuiMessageDialog>(nullptr));
    EXPECT_EQ(message->Caption(), "suiDialog");
    EXPECT_EQ(message->Text(), "Hello world!");
    EXPECT_EQ(message->ButtonCount(), 1);
    EXPECT_EQ(message->ButtonCaption(1), "OK");
    // With one button only the first is used, yet the second and third already carry Cancel
    // captions and the third carries mrCancel.
    EXPECT_EQ(message->ButtonCaption(2), "Cancel");
    EXPECT_EQ(message->ButtonCaption(3), "Cancel");
    EXPECT_EQ(message->ButtonModalResult(1), mrOk);
    EXPECT_EQ(message->ButtonModalResult(3), mrCancel);
    EXPECT_EQ(message->IconType(), suiNone);
    EXPECT_EQ(message->ButtonCursor(), crHandPoint);
    EXPECT_EQ(message->Position(), poScreenCenter);
    EXPECT_EQ(message->CaptionFont()->Name(), "Tahoma");
    // No form owner: DeepBlue, whose caption font is white.
    EXPECT_EQ(message->UIStyle(), DeepBlue);
    EXPECT_EQ(message->CaptionFont()->Color(), 0x00FFFFFF);
    // Changing the style recolours the caption font, here to black.
    message->SetUIStyle(MacOS);
    EXPECT_EQ(message->CaptionFont()->Color(), 0x00000000);

    std::unique_ptr<TsuiInputDialog> input(New<TsuiInputDialog>(nullptr));
    EXPECT_EQ(input->PromptText(), "Prompt text:");
    EXPECT_EQ(input->ValueText(), "");
    EXPECT_EQ(input->ButtonOKCaption(), "OK");
    EXPECT_EQ(input->ButtonCancelCaption(), "Cancel");
    std::unique_ptr<TsuiPasswordDialog> password(New<TsuiPasswordDialog>(nullptr));
    EXPECT_EQ(password->Item1Caption(), "User name:");
    EXPECT_EQ(password->Item2Caption(), "Password:");
    // The first item shows its text plainly, and the second masks it with '*'.
    EXPECT_EQ(password->Item1PasswordChar(), '\0');
    EXPECT_EQ(password->Item2PasswordChar(), '*');
}

// Writes a form holding a changed message box and a changed input box to memory, frees the form
// and reads the stream into a fresh one. Both the changed settings and untouched defaults, such as
// button 1's "OK", must come back.
TEST_F(SuiDialogTest, TheBoxesSettingsSurviveAFormStream)
{
    TMemoryStream stream;
    {
        auto* form = New<TForm>(Application);
        form->SetName("Root");
        auto* message = New<TsuiMessageDialog>(form);
        message->SetName("Message");
        message->SetButtonCount(3);
        message->SetButtonCaption(2, "Retry");
        message->SetButtonModalResult(2, mrRetry);
        message->SetIconType(suiStop);
        message->SetText("Lost the line");
        message->SetButtonCursor(crDefault);
        auto* input = New<TsuiInputDialog>(form);
        input->SetName("Input");
        input->SetPasswordChar('*');
        input->SetPromptText("Lots:");
        WriteComponentToStream(stream, form);
        // The first form is deleted before reading, so the components found afterwards can only be
        // the ones the reader made.
        delete form;
    }
    stream.SetPosition(0);
    auto* form = New<TForm>(Application);
    ReadComponentFromStream(stream, form);
    auto* message = dynamic_cast<TsuiMessageDialog*>(form->FindComponent("Message"));
    auto* input = dynamic_cast<TsuiInputDialog*>(form->FindComponent("Input"));
    ASSERT_TRUE(message && input);
    EXPECT_EQ(message->ButtonCount(), 3);
    EXPECT_EQ(message->ButtonCaption(2), "Retry");
    EXPECT_EQ(message->ButtonModalResult(2), mrRetry);
    EXPECT_EQ(message->ButtonCaption(1), "OK");
    EXPECT_EQ(message->IconType(), suiStop);
    EXPECT_EQ(message->Text(), "Lost the line");
    EXPECT_EQ(message->ButtonCursor(), crDefault);
    EXPECT_EQ(input->PasswordChar(), '*');
    EXPECT_EQ(input->PromptText(), "Lots:");
}

// For each icon and button count, the built window is compared with a plain TfrmMsg. The label
// starts at 88 with an icon and at 24 without.
TEST_F(SuiDialogTest, TheMessageBoxLaysOutItsButtonsWithAndWithoutAnIcon)
{
    struct Case {
        TsuiIconType icon;
        int buttons;
        int width;      // the window
        int labelLeft;  // the message
    };
    // 336 wide with an icon or three buttons; 64 narrower otherwise.
    const Case cases[] = {
        {suiWarning, 1, 0, 88}, {suiWarning, 2, 0, 88}, {suiWarning, 3, 0, 88},
        {suiNone, 1, -64, 24},  {suiNone, 2, -64, 24},  {suiNone, 3, 0, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.icon)) + "/" + std::to_string(c.buttons));
        std::unique_ptr<TsuiMessageDialog> dialog(New<TsuiMessageDialog>(nullptr));
        dialog->SetIconType(c.icon);
        dialog->SetButtonCount(c.buttons);
        dialog->SetButtonCaption(1, "One");
        dialog->SetButtonCaption(2, "Two");
        dialog->SetButtonCaption(3, "Three");
        dialog->SetButtonModalResult(2, mrNo);
        std::unique_ptr<TfrmMsg> window = dialog->CreateWindow();
        std::unique_ptr<TfrmMsg> reference(New<TfrmMsg>(nullptr));
        EXPECT_EQ(reference->ClientWidth(), 336);
        // suiNone with one or two buttons gives the reference width minus 64. Three buttons keep
        // the full width even without an icon.
        const int width = reference->Width() + c.width;
        EXPECT_EQ(window->Width(), width);
        EXPECT_EQ(window->lbl->Left(), c.labelLeft);
        EXPECT_EQ(window->Image1->Visible(), c.icon != suiNone);
        // One line of text ends above the picture's bottom (64 + 40).
        const int b = 104;
        // One line of text puts the content bottom at 104, so the height is 104 + 20 gap + 25
        // button + 20 margin = 169.
        EXPECT_EQ(window->Height(), b + 20 + 25 + 20);
        std::vector<TsuiButton*> buttons = Buttons(*window);
        ASSERT_EQ(static_cast<int>(buttons.size()), c.buttons);
        // Made last first: the component order runs backwards.
        const char* captions[] = {"One", "Two", "Three"};
        for (int i = 0; i < c.buttons; ++i) {
            // Caption index i maps to component index count - 1 - i. Each step left is 93, a
            // 73-wide button plus a 20 gap. With three buttons, "Three" starts at width - 97,
            // "Two" at width - 190 and "One" at width - 283.
            TsuiButton* button = buttons[c.buttons - 1 - i];
            EXPECT_EQ(button->Caption(), captions[i]);
            EXPECT_EQ(button->Left(), width - 73 - 24 - 93 * (c.buttons - 1 - i));
            EXPECT_EQ(button->Top(), b + 20);
            EXPECT_EQ(button->Width(), 73);
            EXPECT_EQ(button->Height(), 25);
            EXPECT_EQ(button->Cursor(), crHandPoint);
        }
        // buttons.back() is button 1, which keeps its default mrOk and is the default button.
        // Button 2 takes the mrNo set above and is not default.
        EXPECT_EQ(buttons.back()->ModalResult(), mrOk);
        EXPECT_TRUE(buttons.back()->Default());
        if (c.buttons >= 2) {
            EXPECT_EQ(buttons[c.buttons - 2]->ModalResult(), mrNo);
            EXPECT_FALSE(buttons[c.buttons - 2]->Default());
        }
        // The third button is made first, so it sits at index 0 and is the Cancel button.
        if (c.buttons == 3)
            EXPECT_TRUE(buttons[0]->Cancel());
        // The last button ends 24 pixels from the right edge.
        EXPECT_EQ(buttons.front()->Left() + 73, width - 24);
    }
}

TEST_F(SuiDialogTest, ALongMessageWrapsAndPushesTheButtonsDown)
{
    // Forty repetitions of "word " make a 200-character text that cannot fit on one line of the
    // 225-wide label.
    std::unique_ptr<TsuiMessageDialog> dialog(New<TsuiMessageDialog>(nullptr));
    AnsiString text;
    for (int i = 0; i < 40; ++i)
        text += "word ";
    dialog->SetText(text);
    std::unique_ptr<TfrmMsg> window = dialog->CreateWindow();
    EXPECT_EQ(window->lbl->Width(), 225);
    // The label does the wrapping, so its caption keeps the text unchanged.
    EXPECT_EQ(window->lbl->Caption(), text);
    const int bottom = window->lbl->Top() + window->lbl->Height();
    EXPECT_GT(bottom, 104);
    TsuiButton* ok = Buttons(*window).front();
    EXPECT_EQ(ok->Top(), bottom + 20);
    // The height is the text bottom plus the 20 gap, the 25 button and the 20 margin, 65 in all.
    EXPECT_EQ(window->Height(), bottom + 65);
    // Shown, the frame loses the caption and still fills the window.
    EXPECT_EQ(window->suiForm1->Height(), window->ClientHeight());
    window->Show();
    Pump();
    EXPECT_EQ(window->suiForm1->Height(), window->ClientHeight());
    EXPECT_EQ(window->suiForm1->Width(), window->ClientWidth());
}

// With SetShowWindows(true) the real window is shown and the modal script runs inside it. The
// service still records the request with its kind, caption and text.
TEST_F(SuiDialogTest, KeysPressTheDefaultAndCancelButtonsOfTheShownBox)
{
    TScopedDialogs dialogs;
    dialogs->SetShowWindows(true);
    std::unique_ptr<TsuiMessageDialog> dialog(New<TsuiMessageDialog>(nullptr));
    dialog->SetButtonCount(2);
    dialog->SetCaption("Question");

    AnsiString focused;
    // The script reads the focused button, checks that the skinned frame carries the dialog's
    // caption and sends Escape, which closes a two-button box with mrCancel.
    SetModalScript([&](TCustomForm& window) {
        if (auto* button = dynamic_cast<TsuiButton*>(window.ActiveControl()))
            focused = button->Caption();
        EXPECT_EQ(static_cast<TsuiForm*>(window.FindComponent("suiForm1"))->Caption(), "Question");
        Key(VK_ESCAPE, false);
        Key(VK_ESCAPE, true);
    });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    // The first button has the focus.
    EXPECT_EQ(focused, "OK");
    ASSERT_EQ(dialogs->Requests().size(), 1u);
    EXPECT_EQ(dialogs->Requests()[0].kind, TDialogKind::MessageDlg);
    EXPECT_EQ(dialogs->Requests()[0].caption, "Question");
    EXPECT_EQ(dialogs->Requests()[0].text, "Hello world!");

    // Enter presses the default button, button 1, which gives mrOk.
    SetModalScript([&](TCustomForm&) {
        Key(VK_RETURN, false);
        Key(VK_RETURN, true);
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);

    // A box with OK alone answers Escape with OK, as a message box does.
    dialog->SetButtonCount(1);
    SetModalScript([&](TCustomForm&) {
        Key(VK_ESCAPE, false);
        Key(VK_ESCAPE, true);
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
}

TEST_F(SuiDialogTest, CtrlCCopiesTheCaptionTheMessageAndTheButtons)
{
    // A memory clipboard stands in for the system one, so the copied text can be read back. It is
    // reset to nullptr at the end.
    SetClipboardStore(std::make_unique<TMemoryClipboard>());
    TScopedDialogs dialogs;
    dialogs->SetShowWindows(true);
    std::unique_ptr<TsuiMessageDialog> dialog(New<TsuiMessageDialog>(nullptr));
    dialog->SetCaption("Orders");
    dialog->SetText("Delete the order?");
    dialog->SetButtonCount(2);
    dialog->SetButtonCaption(1, "Yes");
    dialog->SetButtonModalResult(1, mrYes);
    dialog->SetButtonCaption(2, "No");
    dialog->SetButtonModalResult(2, mrNo);
    SetModalScript([&](TCustomForm& window) {
        // Pumping lets the Ctrl+C messages be handled before the script closes the window with
        // mrNo.
        CtrlKey('C');
        Pump();
        window.SetModalResult(mrNo);
    });
    EXPECT_EQ(dialog->ShowModal(), mrNo);
    AnsiString copied;
    ASSERT_TRUE(ClipboardStore().GetText(copied));
    const AnsiString dash = "---------------------------";
    // The copy is a set of blocks between dash lines joined by CRLF: the caption, the text, then
    // the button captions in component order, "No" before "Yes", three spaces apart.
    EXPECT_EQ(copied, dash + "\r\nOrders\r\n" + dash + "\r\nDelete the order?\r\n" + dash + "\r\nNo   Yes\r\n" + dash);
    SetClipboardStore(nullptr);
}

// With no caption passed, the box takes the application's title, which is set here.
TEST_F(SuiDialogTest, SUIMsgDlgMapsTheButtonSetAndTheType)
{
    Application->SetTitle("Signals");
    struct Case {
        TMsgDlgButtons buttons;
        TMsgDlgType type;
        std::vector<const char*> captions;
        std::vector<int> results;
        TsuiIconType icon;
    };
    // The numeric results are the buttons' modal results in caption order. They are checked
    // against what each button carries and against SUIMsgDlg's return.
    const Case cases[] = {
        {mbYesNoCancel, mtConfirmation, {"Yes", "No", "Cancel"}, {6, 7, 2}, TsuiIconType::suiHelp},
        {TMsgDlgButtons{mbOK}, mtInformation, {"Ok"}, {1}, suiInformation},
        {mbAbortRetryIgnore, mtError, {"Abort", "Retry", "Ignore"}, {3, 4, 5}, suiStop},
        {TMsgDlgButtons{mbAll, mbNoToAll, mbYesToAll},
         mtWarning,
         {"All", "No to All", "Yes to All"},
         {8, 9, 10},
         suiWarning},
        // More than three: the first three of the set.
        {mbYesAllNoAllCancel, mtCustom, {"Yes", "No", "Cancel"}, {6, 7, 2}, suiNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.captions.front());
        TScopedDialogs dialogs;
        dialogs->SetShowWindows(true);
        std::vector<AnsiString> captions;
        std::vector<int> results;
        bool cancelIsCancel = true;
        bool iconShown = false;
        SetModalScript([&](TCustomForm& window) {
            EXPECT_EQ(static_cast<TsuiForm*>(window.FindComponent("suiForm1"))->Caption(), "Signals");
            std::vector<TsuiButton*> buttons = Buttons(window);
            // Walking the components backwards gives the buttons in caption order.
            for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
                captions.push_back((*it)->Caption());
                results.push_back((*it)->ModalResult());
                // A button must be a Cancel button exactly when its result is mrCancel.
                if ((*it)->Cancel() != ((*it)->ModalResult() == mrCancel))
                    cancelIsCancel = false;
            }
            iconShown = static_cast<TfrmMsg&>(window).Image1->Visible();
            // Closing with buttons.back(), the first button, makes SUIMsgDlg return each case's
            // first result.
            window.SetModalResult(buttons.back()->ModalResult());
        });
        EXPECT_EQ(SUIMsgDlg("Go on?", c.type, c.buttons, WinXP), c.results.front());
        EXPECT_EQ(std::vector<AnsiString>(c.captions.begin(), c.captions.end()), captions);
        EXPECT_EQ(c.results, results);
        EXPECT_TRUE(cancelIsCancel);
        EXPECT_EQ(iconShown, c.icon != suiNone);
        ASSERT_EQ(dialogs->Requests().size(), 1u);
        EXPECT_EQ(dialogs->Requests()[0].type, c.type);
        EXPECT_EQ(dialogs->Requests()[0].text, "Go on?");
    }

    // A scripted answer serves the skinned box as it serves MessageDlg.
    TScopedDialogs dialogs;
    // Without shown windows, the scripted answer is returned directly, and the request records the
    // caption and the full button set.
    dialogs->Answer(mrNo);
    EXPECT_EQ(SUIMsgDlg("Sure?", "Confirm", mtConfirmation, mbYesNoCancel, WinXP), mrNo);
    // The answer serves this one call, so the next call below runs unanswered.
    ASSERT_EQ(dialogs->Requests().size(), 1u);
    EXPECT_EQ(dialogs->Requests()[0].caption, "Confirm");
    EXPECT_EQ(dialogs->Requests()[0].buttons, mbYesNoCancel);
    // Nobody answers: the most cautious button.
    EXPECT_EQ(SUIMsgDlg("Sure?", mtConfirmation, mbYesNoCancel, WinXP), mrCancel);
}

TEST_F(SuiDialogTest, TheInputBoxKeepsItsValueUnlessOk)
{
    // Builds an input box with a prompt, a starting value and a '#' mask, and inspects its window
    // before any modal run.
    std::unique_ptr<TsuiInputDialog> dialog(New<TsuiInputDialog>(nullptr));
    dialog->SetPromptText("Lots:");
    dialog->SetValueText("1.5");
    dialog->SetPasswordChar('#');
    {
        std::unique_ptr<TfrmInput> window = dialog->CreateWindow();
        EXPECT_EQ(window->ClientWidth(), 254);
        EXPECT_EQ(window->lbl_prompt->Caption(), "Lots:");
        EXPECT_EQ(window->edt_value->Text(), "1.5");
        EXPECT_EQ(window->edt_value->PasswordChar(), '#');
        // The two 73-wide buttons sit 8 pixels either side of the window's centre.
        EXPECT_EQ(window->btn1->Left(), window->Width() / 2 - 8 - 73);
        EXPECT_EQ(window->btn2->Left(), window->Width() / 2 + 8);
        EXPECT_TRUE(window->btn1->Default());
        EXPECT_TRUE(window->btn2->Cancel());
        EXPECT_EQ(window->btn1->Cursor(), crHandPoint);
    }

    TScopedDialogs dialogs;
    dialogs->SetShowWindows(true);
    // Escape discards the text typed into the edit, so ValueText stays "1.5".
    SetModalScript([&](TCustomForm& window) {
        static_cast<TfrmInput&>(window).edt_value->SetText("2.25");
        Key(VK_ESCAPE, false);
        Key(VK_ESCAPE, true);
    });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_EQ(dialog->ValueText(), "1.5");

    // The edit has the focus when the box opens, and Enter accepts what was typed.
    SetModalScript([&](TCustomForm& window) {
        EXPECT_EQ(window.ActiveControl(), static_cast<TfrmInput&>(window).edt_value);
        static_cast<TfrmInput&>(window).edt_value->SetText("2.25");
        Key(VK_RETURN, false);
        Key(VK_RETURN, true);
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(dialog->ValueText(), "2.25");

    // Scripted answers: Cancel (2) keeps the text, OK takes the answer's.
    dialogs->SetShowWindows(false);
    // With windows off, a Cancel answer's text "x" is ignored, while an OK answer's "3" becomes
    // ValueText. The request shows the value the box started with, "2.25".
    dialogs->Answer(mrCancel, "x");
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_EQ(dialog->ValueText(), "2.25");
    dialogs->Answer(mrOk, "3");
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(dialog->ValueText(), "3");
    EXPECT_EQ(dialogs->Requests().back().kind, TDialogKind::InputQuery);
    EXPECT_EQ(dialogs->Requests().back().value, "2.25");
}

TEST_F(SuiDialogTest, ThePasswordBoxPlacesItsEditsAfterTheWiderLabel)
{
    // Item1Text "ann" fills the first edit.
    std::unique_ptr<TsuiPasswordDialog> dialog(New<TsuiPasswordDialog>(nullptr));
    dialog->SetItem1Text("ann");
    {
        std::unique_ptr<TfrmPass> window = dialog->CreateWindow();
        // Both edits start 5 pixels right of the wider label, which begins at the 24-pixel margin,
        // and the window ends 121 pixels later plus another 24.
        const int wider = std::max(window->lbl1->Width(), window->lbl2->Width());
        EXPECT_GT(wider, 0);
        EXPECT_EQ(window->edt1->Left(), 24 + wider + 5);
        EXPECT_EQ(window->edt2->Left(), 24 + wider + 5);
        EXPECT_EQ(window->Width(), 24 + wider + 5 + 121 + 24);
        EXPECT_EQ(window->edt2->PasswordChar(), '*');
        EXPECT_EQ(window->edt1->Text(), "ann");
    }
    TScopedDialogs dialogs;
    dialogs->SetShowWindows(true);
    // Cancel drops the password typed into the second edit, and OK stores both edits' texts.
    SetModalScript([&](TCustomForm& window) {
        static_cast<TfrmPass&>(window).edt2->SetText("secret");
        window.SetModalResult(mrCancel);
    });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_EQ(dialog->Item2Text(), "");
    SetModalScript([&](TCustomForm& window) {
        static_cast<TfrmPass&>(window).edt2->SetText("secret");
        window.SetModalResult(mrOk);
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(dialog->Item1Text(), "ann");
    EXPECT_EQ(dialog->Item2Text(), "secret");
}

}  // namespace
