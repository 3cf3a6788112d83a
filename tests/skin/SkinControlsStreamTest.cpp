// The skinned controls in form streams and with the program's theme pack.
#include <gtest/gtest.h>

#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Graphic.h"
#include "platform/vcl/JpegImage.h"
#include "platform/vcl/Menus.h"
#include "skin/SUIButton.h"
#include "skin/SUIForm.h"
#include "skin/SUIImagePanel.h"
#include "skin/SUIMainMenu.h"
#include "skin/SUIMemo.h"
#include "skin/SUIMgr.h"
#include "skin/SUIPopupMenu.h"
#include "skin/SUIProgressBar.h"
#include "skin/Suipublic.h"
#include "tests/skin/SkinTest.h"

using SkinControlsStreamTest = SkinControlTest;

// The form is written and then destroyed inside the inner block, and deleting it also frees every
// component it owns, so the checks below can only see what the stream carried.
TEST_F(SkinControlsStreamTest, SkinnedControlsSurviveAFormStream)
{
    TTempFile packFile("sui");
    TTestPack pack;
    pack.pictures["SideChannelBarImage"] = std::vector<std::string>(21, "ggg");
    WriteTestPack(packFile.Name(), pack);
    TMemoryStream stream;
    {
        auto* form = New<TForm>(Application);
        form->SetName("Root");
        auto* theme = New<TsuiFileTheme>(form);
        theme->SetName("Theme");
        auto* panel = New<TsuiPanel>(form);
        panel->SetName("Panel");
        panel->SetParent(form);
        panel->SetFileTheme(theme);
        panel->SetUIStyle(FromThemeFile);
        panel->SetHeight(120);
        auto* button = New<TsuiButton>(form);
        button->SetName("Button");
        button->SetParent(panel);
        button->SetCaption("Exit");
        button->SetModalResult(mrOk);
        button->SetLayout(blGlyphTop);
        auto* bar = New<TsuiProgressBar>(form);
        bar->SetName("Bar");
        bar->SetParent(form);
        bar->SetUIStyle(WinXP);
        bar->SetPosition(30);
        bar->SetColor(clRed);
        auto* memo = New<TsuiMemo>(form);
        memo->SetName("Memo");
        memo->SetParent(form);
        memo->SetUIStyle(Protein);
        WriteComponentToStream(stream, form);
        delete form;
    }
    // Writing leaves the position at the stream's end; rewinding makes the read start at the first
    // byte written.
    stream.SetPosition(0);
    // A new, empty root receives the stream: ReadComponentFromStream restores its properties and
    // creates the owned components under their stored names, which FindComponent then looks up.
    auto* form = New<TForm>(Application);
    ReadComponentFromStream(stream, form);
    // Each dynamic_cast gives null if a name is missing or comes back as another class, so the
    // single ASSERT_TRUE stops the test before any pointer below is dereferenced.
    auto* theme = dynamic_cast<TsuiFileTheme*>(form->FindComponent("Theme"));
    auto* panel = dynamic_cast<TsuiPanel*>(form->FindComponent("Panel"));
    auto* button = dynamic_cast<TsuiButton*>(form->FindComponent("Button"));
    auto* bar = dynamic_cast<TsuiProgressBar*>(form->FindComponent("Bar"));
    auto* memo = dynamic_cast<TsuiMemo*>(form->FindComponent("Memo"));
    ASSERT_TRUE(theme && panel && button && bar && memo);
    // The reference has to resolve to the theme object just read, since the one written was freed
    // with the old form.
    EXPECT_EQ(panel->FileTheme(), theme);
    EXPECT_EQ(panel->UIStyle(), FromThemeFile);
    EXPECT_EQ(panel->FullHeight(), 120);
    EXPECT_EQ(button->Parent(), panel);
    EXPECT_EQ(button->Caption(), "Exit");
    EXPECT_EQ(button->ModalResult(), mrOk);
    EXPECT_EQ(button->Layout(), blGlyphTop);
    EXPECT_EQ(bar->UIStyle(), WinXP);
    EXPECT_EQ(bar->Position(), 30);
    // The text is the position written as a percentage: 30 reads back as "30%".
    EXPECT_EQ(bar->Text(), "30%");
    // The style is read after the colour and, as every style change does,
    // replaces it with the theme's.
    EXPECT_EQ(bar->Color(), GetInsideThemeColor(WinXP, SUI_THEME::ControlBackgroundColor));
    EXPECT_EQ(memo->UIStyle(), Protein);
}

// Loads the program's own theme pack into a file theme and checks that a button styled
// FromThemeFile paints its face from the pack's ButtonImage picture, as GetBitmap cuts it with the
// arguments 3 and 1.
TEST_F(SkinControlsStreamTest, AButtonPaintsFromTheProgramsThemePack)
{
    auto* form = New<TForm>(Application);
    auto* theme = New<TsuiFileTheme>(form);
    theme->SetThemeFile(BrantorThemeFile());
    // Every check below reads from this pack, so the test stops here if the file theme cannot use
    // it.
    ASSERT_TRUE(theme->CanUse());
    auto* button = New<TsuiButton>(form);
    button->SetParent(form);
    button->SetFileTheme(theme);
    button->SetUIStyle(FromThemeFile);
    EXPECT_FALSE(button->Transparent()) << "the pack's ButtonTransparentBool";
    TBitmap face;
    theme->GetBitmap(SUI_THEME::ButtonImage, &face, 3, 1);
    // If this pixel were the transparent colour, the button could show what lies behind it there,
    // and the equality below would prove nothing about the face.
    ASSERT_NE(face.Canvas()->Pixels(3, 3), SUITransparentColor);
    // PixelOf paints the button into a bitmap of its own size, so (3, 3) is compared in the
    // button's coordinates, the same as in the face.
    EXPECT_EQ(PixelOf(button, 3, 3), face.Canvas()->Pixels(3, 3));
}

// Round-trips a main menu with one item, a popup menu and a skinned frame, then checks the menu's
// look, the links from frame to menu and back, and the title-bar and menu-bar state after loading.
TEST_F(SkinControlsStreamTest, TheFrameAndTheMenusSurviveAFormStream)
{
    TMemoryStream stream;
    {
        auto* form = New<TForm>(Application);
        form->SetName("Root");
        auto* menu = New<TsuiMainMenu>(form);
        menu->SetName("MainMenu");
        auto* item = New<TMenuItem>(form);
        item->SetName("FileItem");
        item->SetCaption("&File");
        menu->Items()->Add(item);
        // The height set here is checked below as Look().menuItemHeight.
        menu->SetHeight(30);
        menu->Look().flatMenu = true;
        menu->Look().fontName = "Tahoma";
        auto* popup = New<TsuiPopupMenu>(form);
        popup->SetName("Popup");
        popup->SetUIStyle(WinXP);
        auto* frame = New<TsuiForm>(form);
        frame->SetName("Frame");
        frame->SetParent(form);
        frame->SetUIStyle(BlueGlass);
        frame->SetMenu(menu);
        frame->SetCaption("Tickets");
        frame->SetMenuBarHeight(24);
        // Hiding the third title-bar button makes the check below show that the visibility of each
        // button is kept, not reset on load.
        frame->TitleBar()->Buttons()->Items(2)->SetVisible(false);
        WriteComponentToStream(stream, form);
        delete form;
    }
    stream.SetPosition(0);
    auto* form = New<TForm>(Application);
    ReadComponentFromStream(stream, form);
    auto* menu = dynamic_cast<TsuiMainMenu*>(form->FindComponent("MainMenu"));
    auto* popup = dynamic_cast<TsuiPopupMenu*>(form->FindComponent("Popup"));
    auto* frame = dynamic_cast<TsuiForm*>(form->FindComponent("Frame"));
    ASSERT_TRUE(menu && popup && frame);
    EXPECT_EQ(menu->Look().menuItemHeight, 30);
    EXPECT_TRUE(menu->Look().flatMenu);
    EXPECT_EQ(menu->Look().fontName, "Tahoma");
    EXPECT_EQ(menu->Items()->Count(), 1);
    EXPECT_TRUE(menu->Items()->Items(0)->OnDrawItem().Assigned()) << "loading hands the items the handlers";
    EXPECT_EQ(popup->UIStyle(), WinXP);
    EXPECT_TRUE(frame->Working());
    EXPECT_EQ(frame->UIStyle(), BlueGlass);
    EXPECT_EQ(frame->Menu(), menu);
    // Only frame->SetMenu was called before writing, yet after loading the menu also points back
    // at its frame.
    EXPECT_EQ(menu->Frame(), frame);
    EXPECT_EQ(frame->Caption(), "Tickets");
    EXPECT_EQ(frame->MenuBarHeight(), 24);
    ASSERT_EQ(frame->TitleBarButtons()->Count(), 4);
    EXPECT_FALSE(frame->TitleBarButtons()->Items(2)->Visible());
    ASSERT_NE(frame->MenuBar(), nullptr);
    // One bar button for the one item, "&File".
    EXPECT_EQ(frame->MenuBar()->ButtonCount(), 1);
}

TEST_F(SkinControlsStreamTest, AnImagePanelKeepsItsJpegPictureThroughAFormStream)
{
    TMemoryStream stream;
    {
        auto* form = New<TForm>(Application);
        form->SetName("Root");
        auto* panel = New<TsuiImagePanel>(form);
        panel->SetName("Banner");
        panel->SetParent(form);
        // The panel matches the 16 x 16 picture, so the probe at (8, 8) falls inside the image.
        panel->SetBounds(0, 0, 16, 16);
        TBitmap red;
        FromRows(red, std::vector<std::string>(16, std::string(16, 'r')));
        TJPEGImage jpeg;
        jpeg.Assign(&red);
        TPicture picture;
        // The picture holds the JPEG rather than the bitmap, so the panel stores a JPEG graphic,
        // which the check on the loaded graphic's class confirms.
        picture.Assign(&jpeg);
        panel->SetPicture(&picture);
        WriteComponentToStream(stream, form);
        delete form;
    }
    stream.SetPosition(0);
    auto* form = New<TForm>(Application);
    ReadComponentFromStream(stream, form);
    auto* panel = dynamic_cast<TsuiImagePanel*>(form->FindComponent("Banner"));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(dynamic_cast<TJPEGImage*>(panel->Picture()->Graphic()), nullptr);
    EXPECT_EQ(panel->Picture()->Width(), 16);
    // Lossy, but red stays red.
    const TColor pixel = PixelOf(panel, 8, 8);
    // A TColor keeps red in its low byte, green in the next and blue in the third, as the letter
    // 'r' = 0x0000FF shows; the margins allow for compression error.
    EXPECT_GT(pixel & 0xFF, 0xE0);
    EXPECT_LT((pixel >> 8) & 0xFF, 0x20);
    EXPECT_LT((pixel >> 16) & 0xFF, 0x20);
}
