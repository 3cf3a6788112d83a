// Edits: typing, caret and selection by keys and mouse, the clipboard, undo,
// password and case, limits, change events, and the EM_* answers skins use.
#include "tests/platform/vcl/EditControlsTest.h"

#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/EditBalloon.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/win/Clipboard.h"

namespace {

// Adds a shortcut for the focused edit that counts its changes, which most of these tests start
// from.
class EditTest : public EditControlsTest {
protected:
    TEdit* MakeEdit() { return MakeFocusedEdit<TEdit>(); }
};

}  // namespace

// Typing "abc" fires three OnChange events and leaves the caret at 3. Two Left presses move it to
// 1, so X lands between a and b, and the caret sits at 2. Backspace then removes X, leaving the
// caret at 1. Delete removes the b at the caret, giving "ac", and End puts the caret at 2.
TEST_F(EditTest, TypingInsertsAtTheCaretAndFiresOnChangeForEveryCharacter)
{
    TEdit* edit = MakeEdit();
    TypeText("abc");
    EXPECT_EQ(edit->Text(), "abc");
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(edit->SelStart(), 3);
    Press(VK_LEFT);
    Press(VK_LEFT);
    TypeText("X");
    EXPECT_EQ(edit->Text(), "aXbc");
    Press(VK_BACK);
    EXPECT_EQ(edit->Text(), "abc");
    Press(VK_DELETE);
    EXPECT_EQ(edit->Text(), "ac");
    Press(VK_HOME);
    EXPECT_EQ(edit->SelStart(), 0);
    Press(VK_END);
    EXPECT_EQ(edit->SelStart(), 2);
    EXPECT_TRUE(edit->Modified());
}

TEST_F(EditTest, ProgrammaticTextFiresOnChangeOnlyWhenTheTextDiffers)
{
    TEdit* edit = MakeEdit();
    int textChanged = 0;
    // The old procedure is kept so the wrapper can pass every message on to it, and so it can be
    // put back at the end.
    auto hook = edit->WindowProc();
    edit->SetWindowProc(TWndMethod::FromFunction([&](TMessage& m) {
        if (m.Msg == CM_TEXTCHANGED)
            ++textChanged;
        hook(m);
    }));
    edit->SetText("1.25");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(textChanged, 1);
    edit->SetText("1.25");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(textChanged, 1);
    // Through the window as well.
    SendMessageA(edit->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("2"));
    EXPECT_EQ(edit->Text(), "2");
    EXPECT_EQ(changes, 2);
    char buffer[8] = {};
    // GetWindowTextA returns the number of characters copied, not counting the terminator, so "2"
    // gives 1.
    EXPECT_EQ(GetWindowTextA(edit->Handle(), buffer, 8), 1);
    EXPECT_STREQ(buffer, "2");
    // Typing changes the text without CM_TEXTCHANGED.
    TypeText("5");
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(textChanged, 2);
    // The original procedure is restored while this test is still running, because the wrapper
    // captures textChanged and hook, both locals of this test, by reference.
    edit->SetWindowProc(hook);
}

TEST_F(EditTest, ShiftArrowsSelectAndTypingReplacesTheSelection)
{
    TEdit* edit = MakeEdit();
    TypeText("hello world");
    // Shift goes down as its own key event, pumped, so both Left presses arrive with it held. They
    // extend the selection from 11, the end of "hello world", back to 9, which covers "ld".
    Key(VK_SHIFT, false);
    Pump();
    Press(VK_LEFT);
    Press(VK_LEFT);
    Key(VK_SHIFT, true);
    Pump();
    EXPECT_EQ(edit->SelStart(), 9);
    EXPECT_EQ(edit->SelLength(), 2);
    EXPECT_EQ(edit->SelText(), "ld");
    TypeText("k");
    EXPECT_EQ(edit->Text(), "hello work");
    // Typing k over "ld" gives "hello work", which is 10 characters long.
    edit->SelectAll();
    EXPECT_EQ(edit->SelLength(), 10);
    // Ctrl+Left goes by words.
    Press(VK_END);
    // From the end of "hello work", Ctrl+Left stops at the start of "work", which is index 6.
    PressWith(VK_CONTROL, VK_LEFT);
    EXPECT_EQ(edit->SelStart(), 6);
}

TEST_F(EditTest, ClipboardCutCopyPasteAndClearGoThroughTheWindowSystemClipboard)
{
    // The raw pointer lets the test read the store after the unique_ptr's ownership moves into
    // SetClipboardStore. The store is set back to null before the test ends.
    auto store = std::make_unique<TMemoryClipboard>();
    TMemoryClipboard* clipboard = store.get();
    SetClipboardStore(std::move(store));
    TEdit* edit = MakeEdit();
    edit->SetText("copy me");
    // Selects positions 5 and 6 of "copy me", which hold "me".
    edit->SetSelStart(5);
    edit->SetSelLength(2);
    PressWith(VK_CONTROL, 'C');
    AnsiString text;
    ASSERT_TRUE(clipboard->GetText(text));
    EXPECT_EQ(text, "me");
    // Cut removes "me" and leaves "copy ". Home then puts the caret at 0, so the paste puts "me"
    // in front.
    PressWith(VK_CONTROL, 'X');
    EXPECT_EQ(edit->Text(), "copy ");
    Press(VK_HOME);
    PressWith(VK_CONTROL, 'V');
    EXPECT_EQ(edit->Text(), "mecopy ");
    // WM_CLEAR deletes the selection without touching the clipboard.
    SendMessageA(edit->Handle(), EM_SETSEL, 0, 2);
    SendMessageA(edit->Handle(), WM_CLEAR, 0, 0);
    EXPECT_EQ(edit->Text(), "copy ");
    ASSERT_TRUE(clipboard->GetText(text));
    EXPECT_EQ(text, "me");
    // A single line takes what comes before a line break.
    clipboard->SetText("one\r\ntwo");
    // SelectAll makes the paste replace the whole text, so only "one" remains.
    edit->SelectAll();
    edit->PasteFromClipboard();
    EXPECT_EQ(edit->Text(), "one");
    SetClipboardStore(nullptr);
}

TEST_F(EditTest, UndoRestoresTheLastChangeAndUndoingAgainRedoes)
{
    TEdit* edit = MakeEdit();
    EXPECT_FALSE(edit->CanUndo());
    TypeText("abc");
    EXPECT_EQ(SendMessageA(edit->Handle(), EM_CANUNDO, 0, 0), TRUE);
    // Undo has a single level: the first Ctrl+Z takes away all three typed characters, and the
    // second one brings them back.
    PressWith(VK_CONTROL, 'Z');
    EXPECT_EQ(edit->Text(), "");
    PressWith(VK_CONTROL, 'Z');
    EXPECT_EQ(edit->Text(), "abc");
    SendMessageA(edit->Handle(), EM_EMPTYUNDOBUFFER, 0, 0);
    // After EM_EMPTYUNDOBUFFER there is nothing to restore, so EM_UNDO answers FALSE.
    EXPECT_EQ(SendMessageA(edit->Handle(), EM_UNDO, 0, 0), FALSE);
    // Text from code empties the undo buffer.
    TypeText("d");
    // Typing "d" first gives the undo buffer something to hold, so CanUndo being false afterwards
    // shows that SetText emptied it.
    edit->SetText("new");
    EXPECT_FALSE(edit->CanUndo());
}

TEST_F(EditTest, PasswordEditsShowTheCharacterAndRefuseToCopy)
{
    auto store = std::make_unique<TMemoryClipboard>();
    TMemoryClipboard* clipboard = store.get();
    SetClipboardStore(std::move(store));
    TEdit* edit = MakeEdit();
    edit->SetPasswordChar('*');
    TypeText("secret");
    edit->SelectAll();
    // Both copy and cut are tried on the selected password text. Neither puts CF_TEXT on the
    // clipboard, and the cut removes nothing.
    edit->CopyToClipboard();
    edit->CutToClipboard();
    EXPECT_FALSE(clipboard->HasFormat(CF_TEXT));
    EXPECT_EQ(edit->Text(), "secret");
    // EM_SETPASSWORDCHAR takes the new character in wParam, and the property reads it back.
    SendMessageA(edit->Handle(), EM_SETPASSWORDCHAR, '#', 0);
    EXPECT_EQ(edit->PasswordChar(), '#');
    SetClipboardStore(nullptr);
}

TEST_F(EditTest, CharCaseMaxLengthAndReadOnlyLimitTyping)
{
    TEdit* edit = MakeEdit();
    // The case setting applies to typed text, to text set from code, and to the text already
    // there: switching to ecLowerCase turns "MIXED" back into "mixed".
    edit->SetCharCase(ecUpperCase);
    TypeText("ab");
    EXPECT_EQ(edit->Text(), "AB");
    edit->SetText("mixed");
    EXPECT_EQ(edit->Text(), "MIXED");
    edit->SetCharCase(ecLowerCase);
    EXPECT_EQ(edit->Text(), "mixed");
    edit->SetCharCase(ecNormal);

    edit->SetText("");
    // A limit of 3 stops the typing of "12345" after "123", and EM_GETLIMITTEXT reports that
    // limit.
    edit->SetMaxLength(3);
    TypeText("12345");
    EXPECT_EQ(edit->Text(), "123");
    EXPECT_EQ(SendMessageA(edit->Handle(), EM_GETLIMITTEXT, 0, 0), 3);
    // Text from code is not limited.
    edit->SetText("123456");
    EXPECT_EQ(edit->Text(), "123456");

    edit->SetReadOnly(true);
    // changes is sampled here because the steps above have already fired OnChange several times.
    // Neither the refused character nor Backspace may add to it.
    const int before = changes;
    TypeText("x");
    Press(VK_BACK);
    EXPECT_EQ(edit->Text(), "123456");
    EXPECT_EQ(changes, before);
}

TEST_F(EditTest, AKeyPressHandlerCanDropAKey)
{
    TEdit* edit = MakeEdit();
    // The handler gets each typed character by reference, and setting it to 0 drops it. So the a
    // between 1 and 2 never reaches the text.
    edit->OnKeyPress = TKeyPressEvent::FromFunction([](TObject*, char& key) {
        if (key < '0' || key > '9')
            key = 0;
    });
    TypeText("1a2");
    EXPECT_EQ(edit->Text(), "12");
}

TEST_F(EditTest, EnteringByKeySelectsAllButAClickPlacesTheCaret)
{
    // Focus starts on this second edit, so Tab from it enters the tested edit by key, and all five
    // characters of "12.50" end up selected.
    auto* first = New<TEdit>(form);
    first->SetParent(form);
    first->SetBounds(10, 40, 150, 21);
    TEdit* edit = MakeEdit();
    edit->SetText("12.50");
    first->SetFocus();
    Pump();
    Press(VK_TAB);
    EXPECT_TRUE(edit->Focused());
    EXPECT_EQ(edit->SelLength(), 5);
    first->SetFocus();
    Pump();
    // The point 2,5 inside the edit lies before the first character, so the click leaves no
    // selection and the caret at 0.
    const POINT p = ScreenPoint(edit, 2, 5);
    Click(p.x, p.y);
    Pump();
    EXPECT_TRUE(edit->Focused());
    EXPECT_EQ(edit->SelLength(), 0);
    EXPECT_EQ(edit->SelStart(), 0);
}

TEST_F(EditTest, SelectionMessagesAnswerAsTheWindowSystemEditDoes)
{
    TEdit* edit = MakeEdit();
    edit->SetText("abcdef");
    HWND h = edit->Handle();
    SendMessageA(h, EM_SETSEL, 1, 4);
    DWORD start = 0;
    DWORD end = 0;
    // EM_GETSEL fills both DWORDs and also returns the start in the low word and the end in the
    // high word, which here is MAKELRESULT(1, 4).
    EXPECT_EQ(SendMessageA(h, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end)),
              MAKELRESULT(1, 4));
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(end, 4u);
    // An end of -1 selects to the end of the text, so from index 2 the selection is "cdef".
    SendMessageA(h, EM_SETSEL, 2, -1);
    EXPECT_EQ(edit->SelText(), "cdef");
    // Replacing "cdef" with "XY" leaves "abXY". The TRUE in wParam marks the replacement as
    // undoable, and the edit counts as modified afterwards.
    SendMessageA(h, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("XY"));
    EXPECT_EQ(edit->Text(), "abXY");
    EXPECT_EQ(SendMessageA(h, EM_GETMODIFY, 0, 0), TRUE);
    SendMessageA(h, EM_SETMODIFY, FALSE, 0);
    EXPECT_FALSE(edit->Modified());
    EXPECT_EQ(SendMessageA(h, EM_GETLINECOUNT, 0, 0), 1);
    // EM_LINELENGTH for character index 0 gives the length of that character's line, which is 4
    // for "abXY".
    EXPECT_EQ(SendMessageA(h, EM_LINELENGTH, 0, 0), 4);
    // Positions of characters and back.
    const LRESULT p1 = SendMessageA(h, EM_POSFROMCHAR, 1, 0);
    const LRESULT p2 = SendMessageA(h, EM_POSFROMCHAR, 2, 0);
    EXPECT_GT(LOWORD(p2), LOWORD(p1));
    // One pixel right of character 2's left edge, at y 2, still falls on character 2, and
    // EM_CHARFROMPOS reports that index in the low word.
    EXPECT_EQ(LOWORD(SendMessageA(h, EM_CHARFROMPOS, 0, MAKELPARAM(LOWORD(p2) + 1, 2))), 2);
    // EM_SETREADONLY must return TRUE and change both the ReadOnly property and the ES_READONLY
    // bit in the window style.
    EXPECT_EQ(SendMessageA(h, EM_SETREADONLY, TRUE, 0), TRUE);
    EXPECT_TRUE(edit->ReadOnly());
    EXPECT_NE(GetWindowLongPtr(h, GWL_STYLE) & ES_READONLY, 0);
}

TEST_F(EditTest, TheFormattingRectangleOfAMultiLineEditIsKeptUntilTheSizeChanges)
{
    // Adds ES_MULTILINE and ES_RIGHT on top of TEdit's own styles. The base CreateParams runs
    // first, so these styles are added to the edit's styles rather than replacing them.
    class TMultiLineEdit : public TEdit {
    public:
        explicit TMultiLineEdit(TComponent* owner) : TEdit(owner) {}

    protected:
        void CreateParams(TCreateParams& params) override
        {
            TEdit::CreateParams(params);
            params.Style |= ES_MULTILINE | ES_RIGHT;
        }
    };
    auto* edit = New<TMultiLineEdit>(form);
    edit->SetParent(form);
    // Without a border the client area matches the 100 by 20 bounds. The default rectangle is
    // therefore inset by kEditDefaultMargin on each side and is 20 high.
    edit->SetBorderStyle(bsNone);
    edit->SetBounds(10, 10, 100, 20);
    HWND h = edit->Handle();
    RECT r{};
    SendMessageA(h, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.left, kEditDefaultMargin);
    EXPECT_EQ(r.right, 100 - kEditDefaultMargin);
    EXPECT_EQ(r.bottom, 20);
    // The narrowed rectangle is 100 - 15 - 2 = 83 wide and 21 high, one pixel taller than the
    // client area, and EM_GETRECT returns it exactly as it was set.
    const RECT narrow{0, 0, 100 - 15 - 2, 21};
    SendMessageA(h, EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&narrow));
    SendMessageA(h, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.right, 83);
    EXPECT_EQ(r.bottom, 21);
    // Right-aligned text ends at the rectangle's right edge.
    edit->SetText("42");
    // With right alignment, the position past the last character of "42" is expected at 82, one
    // pixel inside the right edge at 83.
    const LRESULT end = SendMessageA(h, EM_POSFROMCHAR, 2, 0);
    EXPECT_EQ(LOWORD(end), 82);
    // A new width drops the narrowed rectangle, and the default is worked out again: 120 less the
    // margin.
    edit->SetWidth(120);
    SendMessageA(h, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.right, 120 - kEditDefaultMargin);
}

TEST_F(EditTest, TheEditPaintsItsTextAndTheSelectionHighlight)
{
    TEdit* edit = MakeEdit();
    // The test font and black text give the glyph pixels and colours that the samples below depend
    // on.
    edit->Font()->SetName(TestFontFaceName);
    edit->Font()->SetColor(clBlack);
    edit->SetText("WW");
    edit->SetSelStart(1);
    edit->SetSelLength(1);
    edit->Repaint();
    const LRESULT p0 = SendMessageA(edit->Handle(), EM_POSFROMCHAR, 0, 0);
    const LRESULT p1 = SendMessageA(edit->Handle(), EM_POSFROMCHAR, 1, 0);
    // Each sample is taken 6 pixels below the top of the line and 2 pixels right of a character's
    // left edge, which lands inside the glyph.
    const int y = HIWORD(p0) + 6;
    // The first glyph is a solid box in the text colour; the selected one is
    // drawn in the highlight text colour on the highlight.
    EXPECT_EQ(ClientPixel(edit->Handle(), LOWORD(p0) + 2, y), ColorToRGB(clBlack));
    EXPECT_EQ(ClientPixel(edit->Handle(), LOWORD(p1) + 2, y), ColorToRGB(clHighlightText));
}

TEST_F(EditTest, WithoutAPopupMenuTheEditShowsItsOwnMenu)
{
    auto store = std::make_unique<TMemoryClipboard>();
    TMemoryClipboard* clipboard = store.get();
    SetClipboardStore(std::move(store));
    TEdit* edit = MakeEdit();
    edit->SetText("hello");
    const POINT p = ScreenPoint(edit, 5, 5);
    // WM_CONTEXTMENU is sent straight to the edit, carrying the screen point in lParam. Because
    // PopupMenu is unset, the edit shows its own menu, and the menu's loop reads the mnemonic
    // queued just before.
    auto choose = [&](BYTE mnemonic) {
        // The keys wait in the input queue for the menu's loop.
        Key(mnemonic, false);
        Key(mnemonic, true);
        SendMessageA(edit->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(edit->Handle()),
                     MAKELPARAM(static_cast<unsigned>(p.x), static_cast<unsigned>(p.y)));
        Pump();
    };
    // The mnemonics used are A for select all, C for copy, D for delete and U for undo, which
    // brings back the deleted "hello".
    choose('A');
    EXPECT_EQ(edit->SelLength(), 5);
    choose('C');
    AnsiString text;
    ASSERT_TRUE(clipboard->GetText(text));
    EXPECT_EQ(text, "hello");
    choose('D');
    EXPECT_EQ(edit->Text(), "");
    choose('U');
    EXPECT_EQ(edit->Text(), "hello");
    // Cut is disabled without a selection: its mnemonic does nothing.
    edit->SetSelStart(5);
    // Because T does nothing here, an Escape is queued after it so the menu's loop gets a key that
    // closes the menu.
    Key('T', false);
    Key('T', true);
    Key(VK_ESCAPE, false);
    Key(VK_ESCAPE, true);
    SendMessageA(edit->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(edit->Handle()),
                 MAKELPARAM(static_cast<unsigned>(p.x), static_cast<unsigned>(p.y)));
    Pump();
    EXPECT_EQ(edit->Text(), "hello");
    SetClipboardStore(nullptr);
}

// A number edit refuses a key that is no digit with a beep, and shows it as
// well: a balloon under the box names what the box takes, without taking
// the focus or activation; the next key, a few seconds or the focus going
// elsewhere take it away.
TEST_F(EditTest, ANumberEditShowsARefusedKeyInABalloon)
{
    TEdit* edit = MakeEdit();
    const HWND box = edit->Handle();
    // ES_NUMBER is added to the window's style directly, and the refusals below depend on that
    // style.
    SetWindowLongPtr(box, GWL_STYLE, GetWindowLongPtr(box, GWL_STYLE) | ES_NUMBER);
    // Types a minus sign and checks the balloon's text, title, owning box and position under the
    // box. It also checks that focus and activation stayed where they were. It returns false when
    // no balloon appeared, so the ASSERT around each call stops the test.
    const auto refuse = [&] {
        TypeText("-");
        HWND balloon = TEditBalloon::Window();
        if (balloon == nullptr)
            return false;
        char text[128] = "";
        GetWindowTextA(balloon, text, sizeof text);
        EXPECT_STREQ(text, "You can only type a number here.");
        EXPECT_EQ(TEditBalloon::Title(), "Unacceptable Character");
        EXPECT_EQ(TEditBalloon::Box(), box);
        EXPECT_TRUE(IsWindowVisible(balloon));
        RECT at{};
        RECT under{};
        GetWindowRect(balloon, &at);
        GetWindowRect(box, &under);
        EXPECT_GE(at.top, under.bottom) << "the balloon shows under the box";
        EXPECT_EQ(GetFocus(), box);
        EXPECT_EQ(GetActiveWindow(), form->Handle());
        return true;
    };

    ASSERT_TRUE(refuse());
    EXPECT_EQ(edit->Text(), "");
    TypeText("5");
    // The next key removes the balloon, and because it is a digit the edit takes it.
    EXPECT_EQ(TEditBalloon::Window(), nullptr) << "the next key";
    EXPECT_EQ(edit->Text(), "5");

    ASSERT_TRUE(refuse());
    // The test clock moves forward by the balloon's full show time, and the pump lets the balloon
    // act on it.
    clock.Advance(TEditBalloon::kShowTime);
    Pump();
    EXPECT_EQ(TEditBalloon::Window(), nullptr) << "a few seconds";

    ASSERT_TRUE(refuse());
    // Giving focus to a newly made edit is the third way to remove the balloon. The refused minus
    // never reached the text, so the text is still "5".
    auto* other = New<TEdit>(form);
    other->SetParent(form);
    other->SetBounds(10, 60, 150, 21);
    other->SetFocus();
    Pump();
    EXPECT_EQ(TEditBalloon::Window(), nullptr) << "the focus elsewhere";
    EXPECT_EQ(edit->Text(), "5");
}
