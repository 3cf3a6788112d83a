// The skinned edits: the themed border, the number edit's format, parse
// and key filter, the spin buttons' layout and the spin edit's range.
#include <gtest/gtest.h>

#include "platform/gdi/Gdi.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Paths.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/EditBalloon.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/MaskEdit.h"
#include "platform/vcl/Memo.h"
#include "platform/win/Beeper.h"
#include "platform/win/Clipboard.h"
#include "platform/win/User.h"
#include "skin/SUIButton.h"
#include "skin/SUIEdit.h"
#include "skin/SUIMemo.h"
#include "skin/SUIMgr.h"
#include "tests/skin/SkinTest.h"

#include <memory>

namespace {

// Reaches the key handlers the window system calls.
class TProbeNumberEdit : public TsuiNumberEdit {
public:
    using TsuiNumberEdit::KeyPress;
    using TsuiNumberEdit::TsuiNumberEdit;
};

// Lifts IsValidChar and KeyPress to public so that tests can call the spin edit's key filter
// directly.
class TProbeSpinEdit : public TsuiSpinEdit {
public:
    using TsuiSpinEdit::IsValidChar;
    using TsuiSpinEdit::KeyPress;
    using TsuiSpinEdit::TsuiSpinEdit;
};

// Each test gets a 300 by 200 form and a file theme read from a temporary pack. The pack's only
// setting is the border colour 0x00FF0000, which tests expect whenever a control uses
// FromThemeFile.
class SuiEditTest : public SkinControlTest {
protected:
    void SetUp() override
    {
        SkinControlTest::SetUp();
        // Fixing the separators to '.' and ',' makes the expected texts independent of the
        // machine's locale.
        FormatSettings().DecimalSeparator = '.';
        FormatSettings().ThousandSeparator = ',';
        // Beeps() reads CurrentBeeper() as a TRecordingBeeper, and tests compare its count before
        // and after a step rather than its absolute value.
        SetBeeper(nullptr);
        TTestPack pack;
        pack.integers["ControlBorderColor"] = 0x00FF0000;
        WriteTestPack(packFile.Name(), pack);
        form = New<TForm>(Application);
        form->SetBounds(0, 0, 300, 200);
        theme = New<TsuiFileTheme>(form);
        theme->SetThemeFile(packFile.Name());
    }

    // Creates a T that the form owns and parents, 80 by 21 at 10,10 unless told otherwise.
    template <class T>
    T* Make(int x = 10, int y = 10, int w = 80, int h = 21)
    {
        auto* edit = New<T>(form);
        edit->SetParent(form);
        edit->SetBounds(x, y, w, h);
        return edit;
    }

    [[nodiscard]] static size_t Beeps() { return static_cast<TRecordingBeeper&>(CurrentBeeper()).Beeps().size(); }

    // The characters as the keyboard's translation gives them to the
    // control, each handled before the next.
    static void TypeChars(TWinControl* control, const std::string& text)
    {
        // Posting WM_CHAR and pumping after each byte sends every character through the whole
        // message path, OnKeyPress and filter included, against the text the previous one left.
        // The cast through unsigned char keeps bytes above 127 from sign-extending into WPARAM.
        for (const char ch : text) {
            PostMessageA(control->Handle(), WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(ch)), 0);
            Pump();
        }
    }

    ScopedFormatSettings locale;
    TTempFile packFile{"sui"};
    TForm* form = nullptr;
    TsuiFileTheme* theme = nullptr;
};

// Reads the window DC, which includes the nonclient area. The corners and the top middle must be
// the border colour, and points one pixel inside must be the control's own colour, so the frame is
// one pixel wide at those points and the colour fills the margin within it.
void ExpectBorder(TWinControl* control, COLORREF border, COLORREF inner)
{
    HDC dc = GetWindowDC(control->Handle());
    const int w = control->Width();
    const int h = control->Height();
    for (POINT p : {POINT{0, 0}, POINT{w - 1, 0}, POINT{0, h - 1}, POINT{w - 1, h - 1}, POINT{w / 2, 0}})
        EXPECT_EQ(GetPixel(dc, p.x, p.y), border) << p.x << "," << p.y;
    for (POINT p : {POINT{1, 1}, POINT{w - 2, h - 2}, POINT{1, h / 2}})
        EXPECT_EQ(GetPixel(dc, p.x, p.y), inner) << p.x << "," << p.y;
    ReleaseDC(control->Handle(), dc);
}

}  // namespace

// ----------------------------------------------------------------------------
// Border and theme
// ----------------------------------------------------------------------------

TEST_F(SuiEditTest, EditsPaintTheThemeBorderAndTheirColourInside)
{
    // Both skinned edits drop the native border for a two-pixel margin and paint opaquely.
    auto* edit = Make<TsuiEdit>(10, 10);
    auto* mask = Make<TsuiMaskEdit>(10, 40);
    for (TCustomEdit* e : {static_cast<TCustomEdit*>(edit), static_cast<TCustomEdit*>(mask)}) {
        EXPECT_EQ(e->BorderStyle(), bsNone);
        EXPECT_EQ(e->BorderWidth(), 2);
        EXPECT_TRUE(e->ControlStyle().Contains(csOpaque));
        e->SetColor(0x0000FF00);
    }
    // Before any theme is attached, the border colour is DeepBlue's.
    EXPECT_EQ(edit->BorderColor(), GetInsideThemeColor(DeepBlue, SUI_THEME::ControlBorderColor));
    edit->SetFileTheme(theme);
    edit->SetUIStyle(FromThemeFile);
    mask->SetFileTheme(theme);
    mask->SetUIStyle(FromThemeFile);
    form->Show();
    Pump();
    for (TWinControl* e : {static_cast<TWinControl*>(edit), static_cast<TWinControl*>(mask)}) {
        // Painting and erasing are checked separately, because each message must leave both the
        // frame and the interior intact.
        e->Perform(WM_PAINT, 0, 0);
        ExpectBorder(e, 0x00FF0000, 0x0000FF00);
        e->Perform(WM_ERASEBKGND, 0, 0);
        ExpectBorder(e, 0x00FF0000, 0x0000FF00);
    }
}

// A repaint of the parent that reaches an edit's margin alone (the last band
// of a panel growing over it) paints just the margin, which fills it: the
// frames are drawn over it again.
TEST_F(SuiEditTest, ARepaintReachingTheMarginAloneKeepsTheFrames)
{
    auto* edit = Make<TsuiEdit>(10, 10);
    auto* mask = Make<TsuiMaskEdit>(10, 40);
    edit->SetColor(0x0000FF00);
    edit->SetFileTheme(theme);
    edit->SetUIStyle(FromThemeFile);
    mask->SetColor(0x0000FF00);
    mask->SetFileTheme(theme);
    mask->SetUIStyle(FromThemeFile);
    form->Show();
    Pump();
    for (TWinControl* e : {static_cast<TWinControl*>(edit), static_cast<TWinControl*>(mask)}) {
        SCOPED_TRACE(std::string(e->ClassName()));
        ExpectBorder(e, 0x00FF0000, 0x0000FF00);
        // RepaintMarginAlone forces the parent repaint described above. The frame and the interior
        // must look the same before and after it.
        RepaintMarginAlone(e);
        ExpectBorder(e, 0x00FF0000, 0x0000FF00);
    }
}

TEST_F(SuiEditTest, StyleOverwritesTheBorderColourAndALostThemeFallsBackToDeepBlue)
{
    auto* edit = Make<TsuiEdit>();
    auto* mask = Make<TsuiMaskEdit>(10, 40);
    edit->SetFileTheme(theme);
    mask->SetFileTheme(theme);
    edit->SetUIStyle(FromThemeFile);
    mask->SetUIStyle(FromThemeFile);
    // An explicit border colour holds only until the style is set again.
    edit->SetBorderColor(clRed);
    EXPECT_EQ(edit->BorderColor(), clRed);
    // Setting FromThemeFile again reloads the pack's 0x00FF0000, and WinXP brings its own colour.
    edit->SetUIStyle(FromThemeFile);
    EXPECT_EQ(edit->BorderColor(), 0x00FF0000);
    edit->SetUIStyle(WinXP);
    EXPECT_EQ(edit->BorderColor(), GetInsideThemeColor(WinXP, SUI_THEME::ControlBorderColor));
    edit->SetUIStyle(FromThemeFile);
    // Only the theme is deleted, with no call on the edits. That alone must reset both edits to
    // DeepBlue, clear their FileTheme and restore DeepBlue's border colour.
    delete theme;
    for (TsuiUIStyle style : {edit->UIStyle(), mask->UIStyle()})
        EXPECT_EQ(style, DeepBlue);
    EXPECT_EQ(edit->FileTheme(), nullptr);
    EXPECT_EQ(mask->FileTheme(), nullptr);
    EXPECT_EQ(edit->BorderColor(), GetInsideThemeColor(DeepBlue, SUI_THEME::ControlBorderColor));
    EXPECT_EQ(mask->BorderColor(), GetInsideThemeColor(DeepBlue, SUI_THEME::ControlBorderColor));
}

// ----------------------------------------------------------------------------
// Number edit
// ----------------------------------------------------------------------------

TEST_F(SuiEditTest, NumberEditFormatsItsValueRightAlignedAndParsesTextBack)
{
    auto* edit = Make<TsuiNumberEdit>();
    // A fresh number edit shows 0 in its default mask "0.00" and selects its last two characters
    // on entry.
    EXPECT_EQ(edit->Text(), "0.00");
    EXPECT_EQ(edit->Mask(), "0.00");
    EXPECT_EQ(edit->AutoSelectSigns(), 2);
    form->Show();
    Pump();
    // ES_RIGHT is read from the window style, which exists only once the shown form has created
    // the handle.
    EXPECT_NE(GetWindowLongA(edit->Handle(), GWL_STYLE) & ES_RIGHT, 0);

    struct Case {
        const char* mask;
        double value;
        const char* text;
    };
    // "#,##0.0000" with 1234.5 groups thousands and shows four decimals, "1,234.5000". In each
    // case the value read back equals the value set.
    for (const Case& c : {Case{"0", 3, "3"}, Case{"0.00", 12.5, "12.50"}, Case{"#,##0.0000", 1234.5, "1,234.5000"},
                          Case{"0.00", -2, "-2.00"}}) {
        edit->SetMask(c.mask);
        edit->SetValue(c.value);
        EXPECT_EQ(edit->Text(), c.text) << c.mask;
        EXPECT_DOUBLE_EQ(edit->Value(), c.value) << c.mask;
    }
    // The value is the shown text read back: with Mask "0", 3.7 shows and reads 4.
    edit->SetMask("0");
    edit->SetValue(3.7);
    EXPECT_DOUBLE_EQ(edit->Value(), 4);
    // Text from code stays as written and gives the value, separators dropped.
    edit->SetText("2,500.25");
    EXPECT_EQ(edit->Text(), "2,500.25");
    EXPECT_DOUBLE_EQ(edit->Value(), 2500.25);
    // "" and "-" keep the last value.
    edit->SetText("-");
    EXPECT_DOUBLE_EQ(edit->Value(), 2500.25);
}

TEST_F(SuiEditTest, NumberEditKeyFilter)
{
    // Each case sets the mask, the text and the caret, then calls KeyPress. An accepted key passes
    // with no EAbort and no beep; a refused one throws EAbort and beeps exactly once.
    auto* edit = Make<TProbeNumberEdit>();
    struct Case {
        const char* mask;
        const char* text;
        int caret;
        char key;
        bool accepted;
    };
    // Across the cases, a decimal point is allowed once and only when the mask has decimals. A
    // minus is allowed only when the mask starts with '-', the caret is at 0 and the text has none
    // yet, and no digit may go before an existing minus. Backspace and Ctrl+C, V and X pass, while
    // Enter, space, Ctrl+A and Ctrl+Z are refused.
    const Case cases[] = {
        {"0.00", "12", 2, '7', true},
        {"0.00", "12", 2, '.', true},
        {"0.00", "1.2", 3, '.', false},
        {"0", "12", 2, '.', false},
        {"0.00", "12", 2, '\b', true},
        {"0.00", "12", 0, '-', false},
        {"-0.00", "12", 0, '-', true},
        {"-0.00", "12", 1, '-', false},
        {"-0.00", "-12", 0, '-', false},
        {"0.00", "12", 2, 'a', false},
        {"0.00", "12", 2, ',', true},  // the decimal point (below)
        {"0.00", "1.2", 3, ',', false},
        {"0", "12", 2, ',', false},
        {"-0.00", "-12", 0, '5', false},  // a digit before the minus
        {"0.00", "12", 2, ' ', false},
        {"0.00", "12", 2, '\r', false},
        {"0.00", "12", 2, '\x01', false},
        {"0.00", "12", 2, '\x1a', false},
        // Ctrl+C, Ctrl+V and Ctrl+X reach the edit's clipboard handling.
        {"0.00", "12", 2, '\x03', true},
        {"0.00", "12", 2, '\x16', true},
        {"0.00", "12", 2, '\x18', true},
    };
    for (const Case& c : cases) {
        edit->SetMask(c.mask);
        edit->SetText(c.text);
        edit->SetSelStart(c.caret);
        const size_t before = Beeps();
        // KeyPress takes the key by reference and may rewrite it, so a copy is passed and the
        // table stays unchanged.
        char key = c.key;
        if (c.accepted) {
            EXPECT_NO_THROW(edit->KeyPress(key)) << c.mask << " " << c.text << " " << int(c.key);
            EXPECT_EQ(Beeps(), before);
        } else {
            EXPECT_THROW(edit->KeyPress(key), EAbort) << c.mask << " " << c.text << " " << int(c.key);
            EXPECT_EQ(Beeps(), before + 1);
        }
    }
}

TEST_F(SuiEditTest, NumberEditDecimalKeyFollowsTheLocale)
{
    // With a decimal comma and a thousands point, a fresh edit shows "0,00".
    FormatSettings().DecimalSeparator = ',';
    FormatSettings().ThousandSeparator = '.';
    auto* edit = Make<TProbeNumberEdit>();
    EXPECT_EQ(edit->Text(), "0,00");
    edit->SetText("12");
    char comma = ',';
    EXPECT_NO_THROW(edit->KeyPress(comma));
    EXPECT_EQ(comma, ',');
    // A point where the decimal comma belongs is that comma.
    char point = '.';
    // An accepted point is rewritten in place to the decimal comma.
    EXPECT_NO_THROW(edit->KeyPress(point));
    EXPECT_EQ(point, ',');
    edit->SetText("1,5");
    edit->SetSelStart(3);
    point = '.';
    // "1,5" already has its decimal, so a point at the end is refused.
    EXPECT_THROW(edit->KeyPress(point), EAbort);
    edit->SetText("1.234,5");
    // The thousands point is dropped when the text is read, which gives 1234.5.
    EXPECT_DOUBLE_EQ(edit->Value(), 1234.5);
}

TEST_F(SuiEditTest, TypedKeysReachTheNumberEditOnlyThroughTheFilter)
{
    auto* edit = Make<TsuiNumberEdit>();
    form->Show();
    Pump();
    edit->SetFocus();
    edit->SetText("");
    // 'x' and the second '.' are refused, leaving "12.3".
    TypeChars(edit, "1x2.3.");
    EXPECT_EQ(edit->Text(), "12.3");
    EXPECT_DOUBLE_EQ(edit->Value(), 12.3);
}

// What a user types into a number edit, through the window system: each
// key it refuses beeps and leaves the text as it was, never another
// number, and shows a balloon at the box that names what the box takes; a
// comma where the decimal point belongs is the point.
TEST_F(SuiEditTest, TypedNumbersAreShownAndValuedAsTypedOrRefusedWithABeep)
{
    // Each case starts from value 0 with the whole formatted text selected and types through
    // TypeChars. The balloon text differs by whether the mask allows a minus and whether it has
    // decimals.
    auto* edit = Make<TsuiNumberEdit>();
    form->Show();
    Pump();
    edit->SetFocus();
    const char* const positive = "You can only type a number of 0 or more here.";
    const struct {
        const char* name;
        const char* mask;
        const char* typed;  // into the edit with all of "0.00" selected
        const char* shown;
        size_t beeps;
        double value;
        const char* balloon;  // after the last refusal; nullptr: none
    } cases[] = {
        {"a price", "0.0000", "1.2345", "1.2345", 0, 1.2345, nullptr},
        {"a comma for the point", "0.0000", "1,2345", "1.2345", 0, 1.2345, nullptr},
        {"a second comma", "0.0000", "1,23,45", "1.2345", 1, 1.2345, positive},
        {"a comma after the point", "0.0000", "1.2,3", "1.23", 1, 1.23, positive},
        {"a minus into a cost", "0.00", "-5", "5", 1, 5, positive},
        {"a minus after digits", "0.00", "5-", "5", 1, 5, positive},
        {"a comma into whole pips", "0", "1,5", "15", 1, 15, "You can only type a whole number of 0 or more here."},
        {"letters", "0.00", "1x2", "12", 1, 12, positive},
        {"a minus allowed", "-0.00", "-1,5", "-1.5", 0, -1.5, nullptr},
        {"a letter where a minus is allowed", "-0.00", "-1x", "-1", 1, -1, "You can only type a number here."},
        {"a point into a whole number that may be below 0", "-0", "-1.", "-1", 1, -1,
         "You can only type a whole number here."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        edit->SetMask(c.mask);
        edit->SetValue(0);
        // Selecting all makes the first typed character replace the formatted zero.
        edit->SelectAll();
        // Any balloon left by the previous case is hidden, so only this case's refusals can show
        // one.
        TEditBalloon::Hide(edit->Handle());
        const size_t before = Beeps();
        // For example, "1,23,45" in "0.0000": the first comma becomes the point and the second is
        // refused with one beep, giving "1.2345".
        TypeChars(edit, c.typed);
        EXPECT_EQ(edit->Text(), c.shown);
        EXPECT_EQ(Beeps() - before, c.beeps);
        EXPECT_DOUBLE_EQ(edit->Value(), c.value);
        HWND balloon = TEditBalloon::Window();
        ASSERT_EQ(balloon != nullptr, c.balloon != nullptr);
        if (balloon != nullptr) {
            char text[128] = "";
            GetWindowTextA(balloon, text, sizeof text);
            EXPECT_STREQ(text, c.balloon);
            EXPECT_EQ(TEditBalloon::Title(), "Unacceptable Character");
            EXPECT_EQ(TEditBalloon::Box(), edit->Handle());
        }
    }
}

// Value 12.5 shows "12.50", and AutoSelectSigns 2 selects its last two characters: SelStart 3,
// length 2.
TEST_F(SuiEditTest, EnteringOrClickingSelectsTheLastSigns)
{
    auto* edit = Make<TsuiNumberEdit>(10, 10);
    auto* other = Make<TsuiEdit>(10, 40);
    int enters = 0;
    // Counter, bound with MakeEvent, turns a plain member function into the OnEnter handler.
    struct Counter {
        int* n;
        void Hit(TObject*) { ++*n; }
    } counter{&enters};
    edit->SetOnEnter(MakeEvent<&Counter::Hit>(&counter));
    form->Show();
    Pump();
    other->SetFocus();
    edit->SetValue(12.5);
    edit->SetFocus();
    Pump();
    EXPECT_EQ(edit->SelStart(), 3);
    EXPECT_EQ(edit->SelLength(), 2);
    EXPECT_GE(enters, 1);
    const int entered = enters;
    // The caret is moved to 0 first so that the click's reselection can be seen.
    edit->SetSelStart(0);
    MouseDown(edit, 5, 5);
    MouseUp(edit, 5, 5);
    EXPECT_EQ(edit->SelStart(), 3);
    EXPECT_EQ(edit->SelLength(), 2);
    EXPECT_EQ(enters, entered + 1) << "a click runs the entry step, OnEnter included";

    // With AutoSelectSigns 0, entry falls back to the edit's own select-all.
    edit->SetAutoSelectSigns(0);
    other->SetFocus();
    edit->SetFocus();
    Pump();
    EXPECT_EQ(edit->SelLength(), static_cast<int>(edit->Text().size())) << "the edit's own select-all";
}

// Tabbing into an edit selects all of its text, so what is typed replaces
// it (a number edit selects its last signs, as entering it always does); a
// click into it places the caret (a number edit's selects its last signs);
// Ctrl+A selects all in every edit, memos too.
TEST_F(SuiEditTest, TabbingInSelectsAllAndCtrlASelectsAllInEveryEdit)
{
    // start holds TabOrder 0, so one Tab from it reaches whichever case control holds TabOrder 1.
    auto* start = Make<TEdit>(10, 10);
    start->SetTabOrder(0);
    auto* mask = Make<TMaskEdit>();
    // With literals kept in the text, typing "01012020" into the selected mask fills "01/01/2020".
    mask->SetEditMask("00/00/0000;1;_");
    mask->SetText("12/05/2011");
    auto* suiMask = Make<TsuiMaskEdit>();
    suiMask->SetEditMask("00/00/0000;1;_");
    suiMask->SetText("12/05/2011");
    auto* number = Make<TsuiNumberEdit>();
    auto* spin = Make<TsuiSpinEdit>();
    spin->SetValue(42);
    auto* memo = Make<TMemo>(10, 40, 120, 60);
    memo->SetText("one\r\ntwo");
    auto* suiMemo = Make<TsuiMemo>(10, 40, 120, 60);
    suiMemo->SetText("three\r\nfour");
    const struct {
        const char* name;
        TCustomEdit* edit;
        bool tabSelectsAll;
        int clickSelects;
        const char* typed;
        const char* text;
    } cases[] = {
        {"edit", Make<TEdit>(), true, 0, "15", "15"},
        {"mask edit", mask, true, 0, "01012020", "01/01/2020"},
        {"skinned edit", Make<TsuiEdit>(), true, 0, "15", "15"},
        {"skinned mask edit", suiMask, true, 0, "01012020", "01/01/2020"},
        {"number edit", number, false, 2, "15", "15"},
        {"spin edit", spin, true, 0, "15", "15"},
        {"memo", memo, false, 0, nullptr, nullptr},
        {"skinned memo", suiMemo, false, 0, nullptr, nullptr},
    };
    form->Show();
    Pump();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TCustomEdit* edit = c.edit;
        // Empty controls get "hello" so that the selection checks have a nonzero length.
        if (edit->Text().empty())
            edit->SetText("hello");
        const int length = static_cast<int>(edit->Text().size());
        // Several controls were made at the same default spot. Each case's control is therefore
        // moved to one place and raised above the rest before it is tabbed into and clicked.
        edit->SetLeft(150);
        edit->SetTop(40);
        edit->BringToFront();
        edit->SetTabOrder(1);
        start->SetFocus();
        Pump();
        Press(VK_TAB);
        ASSERT_TRUE(edit->Focused());
        if (c.tabSelectsAll) {
            EXPECT_EQ(edit->SelStart(), 0);
            EXPECT_EQ(edit->SelLength(), length);
        }

        // The caret is moved off 0 so that Ctrl+A has to change the selection.
        edit->SetSelStart(1);
        Key(VK_CONTROL, false);
        Press('A');
        Key(VK_CONTROL, true);
        Pump();
        EXPECT_EQ(edit->SelStart(), 0);
        EXPECT_EQ(edit->SelLength(), length) << "Ctrl+A";

        // Focus returns to start so that the click enters the edit afresh. Only the number edit
        // selects on a click, and it selects two characters.
        start->SetFocus();
        Pump();
        MouseDown(edit, 5, 5);
        MouseUp(edit, 5, 5);
        EXPECT_TRUE(edit->Focused());
        EXPECT_EQ(edit->SelLength(), c.clickSelects) << "a click";

        // Memos skip the typing step: their table entries are nullptr.
        if (c.typed != nullptr) {
            edit->SelectAll();
            for (const char* ch = c.typed; *ch != '\0'; ++ch)
                Press(static_cast<BYTE>(*ch));
            EXPECT_EQ(edit->Text(), c.text);
        }
    }
}

TEST_F(SuiEditTest, LeavingWithEmptyTextOrAMinusGivesZero)
{
    auto* edit = Make<TsuiNumberEdit>(10, 10);
    auto* other = Make<TsuiEdit>(10, 40);
    AnsiString seenOnExit;
    struct Watcher {
        TsuiNumberEdit* edit;
        AnsiString* seen;
        void Exit(TObject*) { *seen = edit->Text(); }
    } watcher{edit, &seenOnExit};
    edit->SetOnExit(MakeEvent<&Watcher::Exit>(&watcher));
    form->Show();
    Pump();
    // For "" and "-", the text is rewritten to "0.00" and the value set to 0 only after OnExit has
    // run.
    for (const char* text : {"", "-"}) {
        edit->SetValue(7);
        edit->SetFocus();
        edit->SetText(text);
        other->SetFocus();
        Pump();
        EXPECT_EQ(seenOnExit, text) << "OnExit sees the raw text";
        EXPECT_EQ(edit->Text(), "0.00");
        EXPECT_DOUBLE_EQ(edit->Value(), 0);
    }
    // A typed number is rewritten in the mask's format.
    edit->SetFocus();
    edit->SetText("3.14159");
    other->SetFocus();
    Pump();
    // Leaving with "3.14159" reformats it to the mask's two decimals.
    EXPECT_EQ(edit->Text(), "3.14");
}

// A paste goes in only when what it leaves is a number the keys could have
// typed; anything else beeps and the text and value stay, as for a refused
// key. Blanks around the pasted text and what follows a line break are
// dropped. Ctrl+V pastes as Shift+Insert does.
TEST_F(SuiEditTest, APasteThatLeavesNoNumberIsRefusedAsATypedKeyIs)
{
    // Each case starts from "1.50" with the given selection. Afterwards the text must be the
    // accepted result or, on refusal, "1.50" with exactly one beep.
    SetClipboardStore(std::make_unique<TMemoryClipboard>());
    auto* edit = Make<TsuiNumberEdit>(10, 10);
    auto copy = [](const char* text) {
        ClipboardStore().Clear();
        ClipboardStore().SetText(text);
    };
    form->Show();
    Pump();
    const struct {
        const char* mask;
        const char* pasted;
        int selStart;
        int selLength;
        const char* text;  // nullptr: refused, the text stays "1.50"
    } cases[] = {
        {"0.00", "12.5", 0, 4, "12.5"},      {"0.00", " 2.25 \r\nmore", 0, 4, "2.25"},
        {"0.00", "7", 4, 0, "1.507"},        {"0.00", "abc", 0, 4, nullptr},
        {"0.00", "1,234.50", 0, 4, nullptr}, {"0.00", "2.5", 4, 0, nullptr},   // a second decimal separator
        {"0.00", "-3", 0, 4, nullptr},                                         // no minus in the mask
        {"-0.00", "-3", 0, 4, "-3"},         {"-0.00", "-3", 1, 0, nullptr},   // a minus not at the start
        {"0", "2.5", 0, 4, nullptr},                                           // no decimals in the mask
        {"0.00", "2,75", 0, 4, "2.75"},      {"0.00", "2,75", 4, 0, nullptr},  // a comma as the decimal point
        {"0.00", "1,2,3", 0, 4, nullptr},    {"0", "2,75", 0, 4, nullptr},
    };
    // For example, "7" at caret 4 gives "1.507", a number the keys could type. "2.5" there would
    // make "1.502.5" with a second separator, and "-3" at caret 1 would put a minus after a digit.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted);
        edit->SetMask(c.mask);
        edit->SetText("1.50");
        copy(c.pasted);
        edit->SetSelStart(c.selStart);
        edit->SetSelLength(c.selLength);
        const size_t before = Beeps();
        EXPECT_NO_THROW(edit->Perform(WM_PASTE, 0, 0));
        EXPECT_EQ(edit->Text(), c.text != nullptr ? c.text : "1.50");
        // Accepted or refused, the value always matches the text shown.
        EXPECT_DOUBLE_EQ(edit->Value(), StrToFloat(edit->Text()));
        EXPECT_EQ(Beeps(), before + (c.text != nullptr ? 0 : 1));
    }

    // Ctrl+V and Shift+Insert, typed.
    edit->SetMask("0.00");
    copy("42.75");
    // The same paste is typed as Ctrl+V and as Shift+Insert, each into the focused edit with all
    // its text selected.
    for (const BYTE modifier : {BYTE{VK_CONTROL}, BYTE{VK_SHIFT}}) {
        edit->SetFocus();
        edit->SetText("0.00");
        edit->SelectAll();
        Key(modifier, false);
        Press(modifier == VK_CONTROL ? 'V' : VK_INSERT);
        Key(modifier, true);
        Pump();
        EXPECT_EQ(edit->Text(), "42.75") << int(modifier);
        EXPECT_DOUBLE_EQ(edit->Value(), 42.75);
    }
    SetClipboardStore(nullptr);
}

// Typing the separator into an emptied edit leaves a text that is no
// number: it goes back to the last value and the conversion error goes
// through the loop to the application's handler; the loop goes on.
TEST_F(SuiEditTest, ASeparatorTypedIntoAnEmptiedEditRestoresTheLastValueAndReportsIt)
{
    auto* edit = Make<TsuiNumberEdit>(10, 10);
    form->Show();
    Pump();
    edit->SetValue(1.5);
    AnsiString reported;
    struct Handler {
        AnsiString* reported;
        void OnException(TObject*, Exception* e) { *reported = e->Message(); }
    } handler{&reported};
    // The report reaches the application's OnException. The handler is cleared at the end because
    // it is a local that dies with the test.
    Application->OnException = MakeEvent<&Handler::OnException>(&handler);
    edit->SetFocus();
    edit->SetText("");
    // In the emptied edit, '.' leaves "." alone, which fails to convert, and the edit restores
    // "1.50" from its last value.
    PostMessageA(edit->Handle(), WM_CHAR, '.', 0);
    Pump();
    EXPECT_EQ(reported, "'.' is not a valid floating point value");
    EXPECT_EQ(edit->Text(), "1.50");
    Application->OnException = {};
}

// ----------------------------------------------------------------------------
// Spin buttons
// ----------------------------------------------------------------------------

TEST_F(SuiEditTest, SpinButtonsLayOutTwoOverlappingButtonsAtLeast15Wide)
{
    // The spin buttons start at 20 by 25, and a 10-wide request is raised to the 15-pixel minimum.
    auto* buttons = New<TsuiSpinButtons>(form);
    buttons->SetParent(form);
    EXPECT_EQ(buttons->Width(), 20);
    EXPECT_EQ(buttons->Height(), 25);
    EXPECT_EQ(buttons->UpButton()->Arrow(), suiUp);
    EXPECT_EQ(buttons->DownButton()->Arrow(), suiDown);
    EXPECT_FALSE(buttons->UpButton()->TabStop());
    EXPECT_EQ(buttons->UpButton()->MouseContinuouslyDownInterval(), 400);
    buttons->SetBounds(0, 0, 10, 25);
    form->Show();
    Pump();
    EXPECT_EQ(buttons->Width(), 15);
    // The two halves overlap by one row. For height 25 the down button starts at 25 / 2 = 12 and
    // the up button ends one row past it at 13; height 20 gives 0 to 11 and 10 to 20.
    EXPECT_EQ(buttons->UpButton()->BoundsRect(), (RECT{0, 0, 15, 13}));
    EXPECT_EQ(buttons->DownButton()->BoundsRect(), (RECT{0, 12, 15, 25}));
    buttons->SetBounds(0, 0, 20, 20);
    EXPECT_EQ(buttons->UpButton()->BoundsRect(), (RECT{0, 0, 20, 11}));
    EXPECT_EQ(buttons->DownButton()->BoundsRect(), (RECT{0, 10, 20, 20}));
}

// Clicks on either arrow and VK_UP or VK_DOWN key-downs all fire OnUpClick or OnDownClick with the
// spin buttons control as sender. Any other sender would be recorded with a '?'.
TEST_F(SuiEditTest, SpinButtonsFireTheirEventsAndCarryTheStyle)
{
    auto* buttons = New<TsuiSpinButtons>(form);
    buttons->SetParent(form);
    std::vector<std::string> fired;
    struct Recorder {
        std::vector<std::string>* fired;
        TsuiSpinButtons* expected;
        void Up(TObject* sender) { fired->push_back(sender == expected ? "up" : "up?"); }
        void Down(TObject* sender) { fired->push_back(sender == expected ? "down" : "down?"); }
    } recorder{&fired, buttons};
    buttons->OnUpClick = MakeEvent<&Recorder::Up>(&recorder);
    buttons->OnDownClick = MakeEvent<&Recorder::Down>(&recorder);
    buttons->UpButton()->Click();
    buttons->DownButton()->Click();
    WORD up = VK_UP;
    WORD down = VK_DOWN;
    buttons->Perform(WM_KEYDOWN, up, 0);
    buttons->Perform(WM_KEYDOWN, down, 0);
    EXPECT_EQ(fired, (std::vector<std::string>{"up", "down", "up", "down"}));

    // The style and theme set on the control pass on to its arrow buttons.
    buttons->SetFileTheme(theme);
    buttons->SetUIStyle(WinXP);
    EXPECT_EQ(buttons->UIStyle(), WinXP);
    EXPECT_EQ(buttons->DownButton()->UIStyle(), WinXP);
    EXPECT_EQ(buttons->FileTheme(), theme);
    EXPECT_EQ(buttons->DownButton()->FileTheme(), theme);
}

// ----------------------------------------------------------------------------
// Spin edit
// ----------------------------------------------------------------------------

TEST_F(SuiEditTest, SpinEditCountsWithinItsLimitsOrWithout)
{
    auto* spin = Make<TsuiSpinEdit>();
    EXPECT_EQ(spin->Text(), "0");
    EXPECT_EQ(spin->Increment(), 1);
    EXPECT_TRUE(spin->EditorEnabled());
    form->Show();
    Pump();
    spin->SetFocus();
    Press(VK_DOWN);
    // Down from 0 gives -1, since equal limits of 0 mean no range.
    EXPECT_EQ(spin->GetValue(), -1) << "no limit with MinValue = MaxValue = 0";
    spin->SetMinValue(1);
    spin->SetMaxValue(10);
    // With the range 1 to 10, Up at 10 stays at 10, and set values outside the range are clamped:
    // -5 shows 1 and 50 shows 10.
    spin->SetValue(10);
    Press(VK_UP);
    EXPECT_EQ(spin->Text(), "10");
    spin->SetValue(-5);
    EXPECT_EQ(spin->Text(), "1");
    spin->SetValue(50);
    EXPECT_EQ(spin->Text(), "10");
    spin->SetText("abc");
    EXPECT_EQ(spin->GetValue(), 1) << "text that is no integer reads as MinValue";
    // With increment 4, 5 goes up to 9 and then down twice to 1.
    spin->SetIncrement(4);
    spin->SetValue(5);
    spin->Button()->UpButton()->Click();
    EXPECT_EQ(spin->GetValue(), 9);
    spin->Button()->DownButton()->Click();
    spin->Button()->DownButton()->Click();
    EXPECT_EQ(spin->GetValue(), 1);
}

TEST_F(SuiEditTest, SpinEditStepsDoNotWrapAtTheIntegerLimits)
{
    auto* spin = Make<TsuiSpinEdit>();
    // A step past the 32-bit limits stops at them: 2147483640 + 10 shows 2147483647, and
    // -2147483640 - 10 shows -2147483648.
    spin->SetIncrement(10);
    spin->SetValue(2147483640);
    spin->Button()->UpButton()->Click();
    EXPECT_EQ(spin->Text(), "2147483647");
    spin->SetValue(-2147483640);
    spin->Button()->DownButton()->Click();
    EXPECT_EQ(spin->Text(), "-2147483648");
}

// A typed value is clamped to 1 to 10 when focus leaves, while a value the program set is left
// alone. Once anything is typed after such a value, as "2" after "4", the whole "42" is clamped to
// 10.
TEST_F(SuiEditTest, SpinEditClampsATypedValueOnExit)
{
    auto* spin = Make<TsuiSpinEdit>(10, 10);
    auto* other = Make<TsuiEdit>(10, 40);
    spin->SetMinValue(1);
    spin->SetMaxValue(10);
    form->Show();
    Pump();
    const struct {
        const char* name;
        const char* shown;  // set by the program
        const char* typed;  // then typed at the end of it
        const char* left;   // what the box shows once it loses the focus
    } cases[] = {
        {"a typed value above the range", "", "42", "10"},
        {"a typed value below the range", "", "-3", "1"},
        {"a typed value in the range", "", "7", "7"},
        {"a value the program showed is left as it stands", "42", "", "42"},
        {"a digit typed after a value the program showed", "4", "2", "10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        spin->SetFocus();
        spin->SetText(c.shown);
        spin->SetSelStart(static_cast<int>(std::string(c.shown).size()));
        TypeChars(spin, c.typed);
        other->SetFocus();
        Pump();
        EXPECT_EQ(spin->Text(), c.left);
    }
}

// In read-only mode each arrow click beeps once and leaves the text as it was.
TEST_F(SuiEditTest, SpinEditReadOnlyBeepsAndKeepsTheValue)
{
    auto* spin = Make<TsuiSpinEdit>();
    spin->SetValue(3);
    spin->SetReadOnly(true);
    const size_t before = Beeps();
    spin->Button()->UpButton()->Click();
    spin->Button()->DownButton()->Click();
    EXPECT_EQ(spin->Text(), "3");
    EXPECT_EQ(Beeps(), before + 2);
}

TEST_F(SuiEditTest, SpinEditKeyFilter)
{
    auto* spin = Make<TProbeSpinEdit>();
    struct Case {
        char key;
        bool editable;
        bool disabledEditor;
    };
    // With the editor enabled, digits, '-', backspace and Ctrl+C are valid, and Enter, letters,
    // space and '.' are not. With it disabled, only Ctrl+C stays valid.
    for (const Case& c :
         {Case{'5', true, false}, Case{'-', true, false}, Case{'\b', true, false}, Case{'\x03', true, true},
          Case{'\r', false, false}, Case{'a', false, false}, Case{' ', false, false}, Case{'.', false, false}}) {
        spin->SetEditorEnabled(true);
        EXPECT_EQ(spin->IsValidChar(c.key), c.editable) << int(c.key);
        spin->SetEditorEnabled(false);
        EXPECT_EQ(spin->IsValidChar(c.key), c.disabledEditor) << int(c.key);
    }
    spin->SetEditorEnabled(true);
    const size_t before = Beeps();
    char key = 'x';
    // A refused key is zeroed in place and beeps once.
    spin->KeyPress(key);
    EXPECT_EQ(key, '\0');
    EXPECT_EQ(Beeps(), before + 1);
}

// A spin edit reads its text as an integer (MinValue when it is none), so
// what is typed or pasted must leave one: a minus after a digit, a second
// minus, a digit before the minus or text that is no integer beeps and the
// text stays. A paste goes through the OnKeyPress event as typed keys do:
// a key its handler refuses refuses the paste (the handler gives the sign).
TEST_F(SuiEditTest, SpinEditTypingAndPastingKeepAnInteger)
{
    SetClipboardStore(std::make_unique<TMemoryClipboard>());
    auto* spin = Make<TsuiSpinEdit>(10, 10);
    form->Show();
    Pump();
    spin->SetFocus();
    // Refuser zeroes a '-' and beeps, so in the noMinus cases the single counted beep is the
    // handler's.
    struct Refuser {
        void NoMinus(TObject*, char& key)
        {
            if (key == '-') {
                key = '\0';
                MessageBeep(0);
            }
        }
    } refuser;
    const struct {
        const char* name;
        const char* text;  // with the caret at its end, nothing selected
        bool paste;
        const char* input;
        bool noMinus;  // OnKeyPress refuses a minus
        const char* shown;
        size_t beeps;
        int value;
    } cases[] = {
        {"digits", "", false, "30", false, "30", 0, 30},
        {"a leading minus", "", false, "-30", false, "-30", 0, -30},
        {"a minus after a digit", "3", false, "-0", false, "30", 1, 30},
        {"a second minus", "-", false, "-3", false, "-3", 1, -3},
        {"a letter", "1", false, "x2", false, "12", 1, 12},
        {"a minus its handler refuses", "", false, "-30", true, "30", 1, 30},
        {"a pasted integer", "", true, " 45 \r\nmore", false, "45", 0, 45},
        {"a pasted negative", "", true, "-45", false, "-45", 0, -45},
        {"a paste after a digit that leaves no integer", "4", true, "-5", false, "4", 1, 4},
        {"a pasted fraction", "", true, "4.5", false, "", 1, 0},
        {"a pasted word", "7", true, "abc", false, "7", 1, 7},
        {"a pasted negative its handler refuses", "", true, "-45", true, "", 1, 0},
    };
    // For example, "-5" pasted after "4" would make "4-5", so the paste is refused and "4" stays.
    // A refused fraction leaves "", which reads as MinValue 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets or clears the handler, so a refuser from an earlier case never carries
        // over.
        spin->OnKeyPress = c.noMinus ? MakeEvent<&Refuser::NoMinus>(&refuser) : TKeyPressEvent{};
        spin->SetText(c.text);
        spin->SetSelStart(static_cast<int>(std::string(c.text).size()));
        const size_t before = Beeps();
        if (c.paste) {
            ClipboardStore().Clear();
            ClipboardStore().SetText(c.input);
            spin->Perform(WM_PASTE, 0, 0);
        } else {
            TypeChars(spin, c.input);
        }
        EXPECT_EQ(spin->Text(), c.shown);
        EXPECT_EQ(Beeps() - before, c.beeps);
        EXPECT_EQ(spin->GetValue(), c.value);
    }
    // Cleared before the test ends because refuser is a local.
    spin->OnKeyPress = {};
    SetClipboardStore(nullptr);
}

TEST_F(SuiEditTest, SpinEditBlocksCutAndPasteWhenNotEditable)
{
    // "77" is copied from another edit through the memory clipboard. Paste and cut are ignored
    // with the editor disabled, paste is ignored when ReadOnly, and paste works once both are off.
    SetClipboardStore(std::make_unique<TMemoryClipboard>());
    auto* source = Make<TsuiEdit>(10, 40);
    auto* spin = Make<TsuiSpinEdit>(10, 10);
    form->Show();
    Pump();
    source->SetText("77");
    source->SelectAll();
    source->CopyToClipboard();
    spin->SetValue(5);
    spin->SetEditorEnabled(false);
    spin->SelectAll();
    spin->Perform(WM_PASTE, 0, 0);
    spin->Perform(WM_CUT, 0, 0);
    EXPECT_EQ(spin->Text(), "5");
    spin->SetEditorEnabled(true);
    spin->SetReadOnly(true);
    spin->Perform(WM_PASTE, 0, 0);
    EXPECT_EQ(spin->Text(), "5");
    spin->SetReadOnly(false);
    spin->SelectAll();
    spin->Perform(WM_PASTE, 0, 0);
    EXPECT_EQ(spin->Text(), "77");
    SetClipboardStore(nullptr);
}

TEST_F(SuiEditTest, SpinEditPlacesItsButtonsAndKeepsTheTextClearOfThem)
{
    auto* spin = Make<TsuiSpinEdit>(10, 10, 80, 24);
    form->Show();
    Pump();
    // EM_GETRECT and EM_SETRECT shape the text area only in a multiline edit, and WS_CLIPCHILDREN
    // keeps the edit's own painting off its child buttons.
    EXPECT_NE(GetWindowLongA(spin->Handle(), GWL_STYLE) & ES_MULTILINE, 0);
    EXPECT_NE(GetWindowLongA(spin->Handle(), GWL_STYLE) & WS_CLIPCHILDREN, 0);
    TsuiSpinButtons* buttons = spin->Button();
    EXPECT_EQ(buttons->Parent(), spin);
    // The 15-wide buttons end 4 pixels short of the edit's width: for an 80 by 24 edit they span
    // 61 to 76 and rows 0 to 20.
    EXPECT_EQ(buttons->BoundsRect(), (RECT{80 - 15 - 4, 0, 80 - 4, 24 - 4}));
    ASSERT_TRUE(buttons->HandleAllocated());
    EXPECT_TRUE(IsWindowVisible(buttons->Handle()));
    ASSERT_TRUE(buttons->UpButton()->HandleAllocated());
    EXPECT_TRUE(IsWindowVisible(buttons->UpButton()->Handle()));
    RECT upRect{};
    GetWindowRect(buttons->UpButton()->Handle(), &upRect);
    EXPECT_EQ(upRect.right - upRect.left, 15);
    // The up button's 15 by 11 follows the spin buttons' split for a height of 20.
    EXPECT_EQ(upRect.bottom - upRect.top, 11);
    // The buttons show after the first paint: their black outline.
    HDC dc = GetDC(buttons->UpButton()->Handle());
    EXPECT_EQ(GetPixel(dc, 0, 5), 0x00000000u);
    ReleaseDC(buttons->UpButton()->Handle(), dc);
    RECT format{};
    SendMessageA(spin->Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    // The format rectangle stops 2 pixels before the buttons and runs one row past the client
    // height, which keeps the text clear of the buttons.
    EXPECT_EQ(format, (RECT{0, 0, spin->ClientWidth() - 15 - 2, spin->ClientHeight() + 1}));
    // Resizing to 100 by 30 moves the buttons to 81 to 96 and makes them 26 high.
    spin->SetBounds(10, 10, 100, 30);
    Pump();
    EXPECT_EQ(buttons->BoundsRect(), (RECT{100 - 15 - 4, 0, 100 - 4, 30 - 4}));

    // The buttons follow the edit's style and are never written to a form.
    spin->SetFileTheme(theme);
    spin->SetUIStyle(MacOS);
    EXPECT_EQ(buttons->UIStyle(), MacOS);
    EXPECT_EQ(buttons->FileTheme(), theme);
    int children = 0;
    struct Counter {
        int* n;
        void Child(TComponent*) { ++*n; }
    } counter{&children};
    // The buttons are children of the spin edit, yet GetChildren reports none of them.
    spin->GetChildren(MakeEvent<&Counter::Child>(&counter), form);
    EXPECT_EQ(children, 0);
}

// The spin edit repeats every 400 ms while held, unlike the navigator's 100 ms. There is no step
// at 399 ms, one at 400 and another at 800, and the release adds one more for 3.
TEST_F(SuiEditTest, SpinEditRepeatsEvery400MillisecondsWhileHeld)
{
    auto* spin = Make<TsuiSpinEdit>(10, 10, 80, 24);
    form->Show();
    Pump();
    TsuiArrowButton* up = spin->Button()->UpButton();
    MouseDown(up, 3, 3);
    clock.Advance(399);
    Pump();
    EXPECT_EQ(spin->GetValue(), 0);
    clock.Advance(1);
    Pump();
    EXPECT_EQ(spin->GetValue(), 1);
    clock.Advance(400);
    Pump();
    EXPECT_EQ(spin->GetValue(), 2);
    MouseUp(up, 3, 3);
    EXPECT_EQ(spin->GetValue(), 3) << "the release clicks once more";
}
