// Memos: Lines bound to the text, Enter and Tab, word wrap, and scroll state
// that the window's bars report and that WM_VSCROLL / WM_HSCROLL obey.
#include "tests/platform/vcl/EditControlsTest.h"

#include "platform/gdi/Font.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/Memo.h"
#include "tests/platform/vcl/VclTest.h"

namespace {

class MemoTest : public EditControlsTest {
protected:
    TMemo* MakeMemo(TScrollStyle bars = ssNone)
    {
        auto* memo = New<TMemo>(form);
        memo->SetParent(form);
        memo->SetBounds(10, 10, 200, 100);
        memo->Font()->SetName(TestFontFaceName);
        memo->Font()->SetHeight(-10);
        memo->SetScrollBars(bars);
        memo->OnChange = TNotifyEvent::FromFunction([this](TObject*) { ++changes; });
        form->Show();
        Pump();
        return memo;
    }
};

}  // namespace

TEST_F(MemoTest, LinesAreTheHardLinesOfTheText)
{
    TMemo* memo = MakeMemo();
    TStrings* lines = memo->Lines();
    EXPECT_EQ(lines->Count(), 0);
    lines->Add("first");
    lines->Add("second");
    EXPECT_EQ(memo->Text(), "first\r\nsecond\r\n");
    EXPECT_EQ(lines->Count(), 2);
    EXPECT_EQ(lines->Strings(1), "second");
    EXPECT_EQ(changes, 2);
    lines->Insert(1, "middle");
    lines->Put(0, "1st");
    EXPECT_EQ(memo->Text(), "1st\r\nmiddle\r\nsecond\r\n");
    lines->Delete(2);
    EXPECT_EQ(memo->Text(), "1st\r\nmiddle\r\n");
    memo->SetText("a\r\nb");
    lines->Add("c");
    EXPECT_EQ(memo->Text(), "a\r\nb\r\nc");
    lines->Delete(2);
    EXPECT_EQ(memo->Text(), "a\r\nb");
    EXPECT_EQ(ExpectMessage([&] { (void)lines->Strings(5); }), "List index out of bounds (5)");
    lines->SetText("x\ny\n");
    EXPECT_EQ(lines->Count(), 2);
    EXPECT_EQ(lines->Text(), "x\r\ny\r\n");
    lines->Clear();
    EXPECT_EQ(memo->Text(), "");
}

TEST_F(MemoTest, EnterInsertsALineBreakUnlessWantReturnsIsOff)
{
    TMemo* memo = MakeMemo();
    memo->SetFocus();
    Pump();
    TypeText("ab");
    Press(VK_RETURN);
    TypeText("c");
    EXPECT_EQ(memo->Text(), "ab\r\nc");
    EXPECT_EQ(memo->CaretPos().y, 1);
    Press(VK_BACK);
    Press(VK_BACK);
    EXPECT_EQ(memo->Text(), "ab");
    memo->SetWantReturns(false);
    Press(VK_RETURN);
    EXPECT_EQ(memo->Text(), "ab");
    // Tab moves on unless WantTabs.
    Press(VK_TAB);
    EXPECT_EQ(memo->Text(), "ab");
    memo->SetFocus();
    memo->SetWantTabs(true);
    Press(VK_TAB);
    EXPECT_EQ(memo->Text(), "ab\t");
}

TEST_F(MemoTest, WordWrapBreaksAtBlanksWithinTheFormattingRectangle)
{
    TMemo* memo = MakeMemo();
    memo->SetBorderStyle(bsNone);
    const int lineWidth = static_cast<int>(memo->FormatRect().right - memo->FormatRect().left);
    // A word wider than half the line, twice: two shown lines, one hard line.
    memo->SetText("x");
    const int charWidth = LOWORD(SendMessageA(memo->Handle(), EM_POSFROMCHAR, 1, 0)) -
                          LOWORD(SendMessageA(memo->Handle(), EM_POSFROMCHAR, 0, 0));
    ASSERT_GT(charWidth, 0);
    const AnsiString word(static_cast<std::size_t>(lineWidth / charWidth * 2 / 3), 'w');
    memo->SetText(word + " " + word);
    EXPECT_EQ(SendMessageA(memo->Handle(), EM_GETLINECOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageA(memo->Handle(), EM_LINEINDEX, 1, 0), static_cast<LRESULT>(word.size() + 1));
    EXPECT_EQ(memo->Lines()->Count(), 1);
    memo->SetWordWrap(false);
    EXPECT_EQ(SendMessageA(memo->Handle(), EM_GETLINECOUNT, 0, 0), 1);
}

TEST_F(MemoTest, TheVerticalBarCarriesTheScrollStateAndObeysScrollMessages)
{
    TMemo* memo = MakeMemo(ssVertical);
    HWND h = memo->Handle();
    SCROLLBARINFO sbi{};
    sbi.cbSize = 60;
    ASSERT_TRUE(GetScrollBarInfo(h, OBJID_VSCROLL, &sbi));
    // Nothing to scroll: the bar shows, disabled.
    EXPECT_EQ(sbi.rgstate[0] & STATE_SYSTEM_INVISIBLE, 0u);
    EXPECT_NE(sbi.rgstate[0] & STATE_SYSTEM_UNAVAILABLE, 0u);

    for (int i = 0; i < 40; ++i)
        memo->Lines()->Add("line " + std::to_string(i));
    SCROLLINFO si{};
    si.cbSize = 28;
    si.fMask = 0x17;
    ASSERT_TRUE(GetScrollInfo(h, SB_VERT, &si));
    EXPECT_EQ(si.nMin, 0);
    EXPECT_EQ(si.nMax, 40);  // 40 lines and the empty one after the last line end
    const int page = static_cast<int>(si.nPage);
    EXPECT_GT(page, 3);
    // The caret went to the end, so the last lines show.
    EXPECT_EQ(si.nPos, 41 - page);
    ASSERT_TRUE(GetScrollBarInfo(h, OBJID_VSCROLL, &sbi));
    EXPECT_EQ(sbi.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE), 0u);
    EXPECT_GT(sbi.xyThumbBottom - sbi.xyThumbTop, 0);

    SendMessageA(h, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 5), 0);
    EXPECT_EQ(memo->TopLine(), 5);
    EXPECT_EQ(SendMessageA(h, EM_GETFIRSTVISIBLELINE, 0, 0), 5);
    ASSERT_TRUE(GetScrollInfo(h, SB_VERT, &si));
    EXPECT_EQ(si.nPos, 5);
    SendMessageA(h, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(memo->TopLine(), 6);
    SendMessageA(h, WM_VSCROLL, SB_PAGEUP, 0);
    EXPECT_EQ(memo->TopLine(), 0);
    SendMessageA(h, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(memo->TopLine(), 41 - page);
    // The state is kept when the text is read again, and scrolling leaves the caret alone.
    const int caret = memo->SelStart();
    SendMessageA(h, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(memo->SelStart(), caret);
    ASSERT_TRUE(GetScrollInfo(h, SB_VERT, &si));
    EXPECT_EQ(si.nPos, 0);
    // Scrolling by the message the skinned bars send.
    EXPECT_EQ(SendMessageA(h, EM_SCROLL, SB_PAGEDOWN, 0), MAKELRESULT(static_cast<unsigned>(page), TRUE));
    // A batch of changes to Lines ends with the same state.
    AnsiString text;
    for (int i = 0; i < 60; ++i)
        text += "row\r\n";
    memo->Lines()->SetText(text);
    ASSERT_TRUE(GetScrollInfo(h, SB_VERT, &si));
    EXPECT_EQ(si.nMax, 60);
    EXPECT_EQ(si.nPos, 61 - page);
}

TEST_F(MemoTest, TheHorizontalBarScrollsInPixels)
{
    TMemo* memo = MakeMemo(ssHorizontal);
    memo->SetWordWrap(false);
    memo->SetText(AnsiString(200, 'm'));
    HWND h = memo->Handle();
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(h, SB_HORZ, &si));
    EXPECT_GT(si.nMax, static_cast<int>(si.nPage));
    SendMessageA(h, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 30), 0);
    ASSERT_TRUE(GetScrollInfo(h, SB_HORZ, &si));
    EXPECT_EQ(si.nPos, 30);
    const LRESULT p = SendMessageA(h, EM_POSFROMCHAR, 0, 0);
    EXPECT_EQ(static_cast<short>(LOWORD(p)), kEditDefaultMargin - 30);
}

TEST_F(MemoTest, AThumbPositionPastSixteenBitsReachesTheMemoWhole)
{
    TMemo* memo = MakeMemo(ssVertical);
    HWND h = memo->Handle();
    AnsiString text;
    for (int i = 0; i < 70000; ++i)
        text += "l\r\n";
    memo->SetText(text);
    memo->SetSelStart(0);
    // The bar holds the whole value; the message only its low word.
    SetScrollPos(h, SB_VERT, 66000, FALSE);
    SendMessageA(h, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 66000 & 0xFFFF), 0);
    EXPECT_EQ(memo->TopLine(), 66000);
    // A word the bar does not know is taken as it stands.
    SendMessageA(h, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 12), 0);
    EXPECT_EQ(memo->TopLine(), 12);
}
