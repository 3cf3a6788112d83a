// The choice between built-in and file themes, file themes, the built-in
// file theme and the theme manager.
#include <gtest/gtest.h>

#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/DataModule.h"
#include "platform/win/User.h"
#include "skin/SUIMgr.h"
#include "skin/SUIThemeFile.h"
#include "tests/skin/SkinTest.h"

#include <memory>

namespace {

// A pack with a 4-frame picture strip (12 x 2: frames of 3 x 2, each in one
// colour), a colour, an integer and a boolean.
void WritePack(const AnsiString& path, TColor background, const char* frames = "rgby")
{
    // Each letter of frames becomes 3 columns on both rows. With "rgby" every row reads
    // "rrrgggbbbyyy", a strip 12 wide and 2 high.
    TTempFile picture("bmp");
    {
        std::vector<std::string> rows(2, "");
        for (const char* f = frames; *f != '\0'; ++f)
            for (auto& row : rows)
                row += std::string(3, *f);
        TBitmap strip;
        FromRows(strip, rows);
        strip.SaveToFile(picture.Name());
    }
    // Only the background colour varies between packs, which lets tests tell which pack a theme
    // holds. The corner value 9 and the true boolean are fixed.
    TsuiThemeFileWriter writer(path);
    writer.AddFile("CheckBoxImage", picture.Name());
    writer.AddInteger("FormBackgroundColor", background);
    writer.AddInteger("FormRoundCornerInt", 9);
    writer.AddBool("ButtonTransparentBool", true);
    writer.Save();
}

// The program folder for the scope.
class TProgramFolder {
public:
    // Sets the program folder for a scope and puts the old one back on destruction. Copying is
    // deleted so the restore runs exactly once.
    explicit TProgramFolder(const AnsiString& folder) : saved_(ProgramFolder()) { SetProgramFolder(folder); }
    ~TProgramFolder() { SetProgramFolder(saved_); }
    TProgramFolder(const TProgramFolder&) = delete;
    TProgramFolder& operator=(const TProgramFolder&) = delete;

private:
    AnsiString saved_;
};

}  // namespace

// --- The lookup rule ------------------------------------------------------------------

TEST(UsingFileTheme, OnlyAFromThemeFileStyleWithALoadedThemeUsesIt)
{
    auto theme = std::unique_ptr<TsuiFileTheme>(New<TsuiFileTheme>(nullptr));
    // The style starts as MacOS so that the first call visibly overwrites it with DeepBlue.
    TsuiUIStyle style = MacOS;
    // The out parameter gets DeepBlue whenever FromThemeFile cannot be served. For any other style
    // it gets that style, and the result is false.
    EXPECT_FALSE(UsingFileTheme(nullptr, FromThemeFile, style));
    EXPECT_EQ(style, DeepBlue);
    EXPECT_FALSE(UsingFileTheme(theme.get(), Protein, style));
    EXPECT_EQ(style, Protein);
    // Not loaded yet: as good as none.
    EXPECT_FALSE(UsingFileTheme(theme.get(), FromThemeFile, style));
    EXPECT_EQ(style, DeepBlue);

    TTempFile pack("sui");
    WritePack(pack.Name(), 0x00112233);
    theme->SetThemeFile(pack.Name());
    // Only FromThemeFile with a loaded theme returns true and leaves the style as FromThemeFile.
    EXPECT_TRUE(UsingFileTheme(theme.get(), FromThemeFile, style));
    EXPECT_EQ(style, FromThemeFile);
    EXPECT_FALSE(UsingFileTheme(theme.get(), WinXP, style));
    EXPECT_EQ(style, WinXP);
}

TEST(UsingFileTheme, ElementsComeFromTheThemeItChooses)
{
    auto theme = std::unique_ptr<TsuiFileTheme>(New<TsuiFileTheme>(nullptr));
    TTempFile pack("sui");
    WritePack(pack.Name(), 0x00112233);
    theme->SetThemeFile(pack.Name());
    // What a skinned control reads for element 15 under each style.
    const auto colour = [&](TsuiUIStyle uiStyle, TsuiFileTheme* fileTheme) {
        TsuiUIStyle style = DeepBlue;
        const bool fromFile = UsingFileTheme(fileTheme, uiStyle, style);
        if (fromFile && fileTheme != nullptr)
            return fileTheme->GetColor(SUI_THEME::FormBackgroundColor);
        return GetInsideThemeColor(style, SUI_THEME::FormBackgroundColor);
    };
    EXPECT_EQ(colour(FromThemeFile, theme.get()), 0x00112233);
    // With no theme, FromThemeFile becomes DeepBlue, whose form background is 0x00E8E8E8. The
    // pack's 0x00112233 is not used.
    EXPECT_EQ(colour(FromThemeFile, nullptr), 0x00E8E8E8);  // DeepBlue stands in
    EXPECT_EQ(colour(Protein, theme.get()), 0x00FBFBFB);
    EXPECT_EQ(colour(WinXP, nullptr), 0x00DEEBEF);
}

// --- TsuiFileTheme -----------------------------------------------------------------------

TEST(TsuiFileTheme, ServesTheLoadedPackByElement)
{
    auto theme = std::unique_ptr<TsuiFileTheme>(New<TsuiFileTheme>(nullptr));
    // A theme that has loaded nothing reports itself unusable and returns 0 for colours and
    // integers.
    EXPECT_FALSE(theme->CanUse());
    EXPECT_EQ(theme->GetColor(SUI_THEME::FormBackgroundColor), 0);
    EXPECT_EQ(theme->GetInt(SUI_THEME::FormRoundCornerInt), 0);
    TTempFile pack("sui");
    WritePack(pack.Name(), 0x00C82C00);
    theme->SetThemeFile(pack.Name());
    ASSERT_TRUE(theme->CanUse());
    EXPECT_EQ(theme->ThemeFile(), pack.Name());
    EXPECT_EQ(theme->GetColor(SUI_THEME::FormBackgroundColor), 0x00C82C00);
    EXPECT_EQ(theme->GetInt(SUI_THEME::FormRoundCornerInt), 9);
    EXPECT_TRUE(theme->GetBool(SUI_THEME::ButtonTransparentBool));
    // Entries the pack lacks read as -1 for an integer and false for a boolean.
    EXPECT_EQ(theme->GetInt(SUI_THEME::FormMinWidthInt), -1);
    EXPECT_FALSE(theme->GetBool(SUI_THEME::TitleBarButtonTransparentBool));

    TBitmap bitmap;
    theme->GetBitmap(SUI_THEME::CheckBoxImage, &bitmap);
    EXPECT_EQ(Rows(bitmap), (std::vector<std::string>{"rrrgggbbbyyy", "rrrgggbbbyyy"}));
    // Four frames with index 3 gives the third frame, "bbb", so frame indexes count from 1 and
    // index 0 returns the whole strip.
    theme->GetBitmap(SUI_THEME::CheckBoxImage, &bitmap, 4, 3);
    EXPECT_EQ(Rows(bitmap), (std::vector<std::string>{"bbb", "bbb"}));
    theme->GetBitmap(SUI_THEME::CheckBoxImage, &bitmap, 4, 0);  // no frame: the whole strip
    EXPECT_EQ(bitmap.Width(), 12);

    // A missing entry: untouched for the whole picture, empty for a frame.
    theme->GetBitmap(SUI_THEME::ButtonImage, &bitmap);
    EXPECT_EQ(bitmap.Width(), 12);
    theme->GetBitmap(SUI_THEME::ButtonImage, &bitmap, 3, 1);
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Height(), 0);
}

TEST(TsuiFileTheme, FindsTheFileNameInTheProgramFolder)
{
    TTempFile pack("sui");
    WritePack(pack.Name(), 0x00010203);
    // The program folder is pointed at the pack's folder, which is where the lookup falls back to.
    const TProgramFolder folder(ExtractFilePath(pack.Name()));
    auto theme = std::unique_ptr<TsuiFileTheme>(New<TsuiFileTheme>(nullptr));
    // A path from another machine, and the program's own doubled separator.
    theme->SetThemeFile("X:\\Program Files\\Other\\" + ExtractFileName(pack.Name()));
    ASSERT_TRUE(theme->CanUse());
    EXPECT_EQ(theme->GetColor(SUI_THEME::FormBackgroundColor), 0x00010203);
    auto second = std::unique_ptr<TsuiFileTheme>(New<TsuiFileTheme>(nullptr));
    // ExtractFilePath keeps the trailing separator, so this path has a doubled separator and must
    // still load.
    second->SetThemeFile(ProgramFolder() + "\\" + ExtractFileName(pack.Name()));
    EXPECT_TRUE(second->CanUse());
}

TEST(TsuiFileTheme, TheSameTextOrAFileFoundNowhereChangesNothing)
{
    TTempFile pack("sui");
    WritePack(pack.Name(), 1);
    auto theme = std::unique_ptr<TsuiFileTheme>(New<TsuiFileTheme>(nullptr));
    theme->SetThemeFile(pack.Name());
    // Rewritten on disk: setting the same text does not read it again.
    WritePack(pack.Name(), 2);
    // The pack now holds 2 on disk, yet the colour stays 1, because the text matches the current
    // file name.
    theme->SetThemeFile(pack.Name());
    EXPECT_EQ(theme->GetColor(SUI_THEME::FormBackgroundColor), 1);
    // A path found neither where given nor in the program folder leaves the name, the usability
    // and the data as they were.
    theme->SetThemeFile(TempFolder() + "no-such-folder/no-such-theme.sui");
    EXPECT_TRUE(theme->CanUse());
    EXPECT_EQ(theme->ThemeFile(), pack.Name());
    EXPECT_EQ(theme->GetColor(SUI_THEME::FormBackgroundColor), 1);
}

TEST(TsuiFileTheme, AFileThatIsNoPackRaisesAndKeepsTheTheme)
{
    TTempFile pack("sui");
    WritePack(pack.Name(), 1);
    auto theme = std::unique_ptr<TsuiFileTheme>(New<TsuiFileTheme>(nullptr));
    theme->SetThemeFile(pack.Name());

    TTempFile notAPack("sui");
    WriteAll(notAPack.Name(), "BM this is a picture");
    try {
        // A file that is not a pack raises an Exception with this message instead of replacing the
        // loaded theme.
        theme->SetThemeFile(notAPack.Name());
        ADD_FAILURE() << "accepted";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Invalid skin file for Tessrow!");
    }
    TTempFile damaged("sui");
    WriteAll(damaged.Name(), std::string("Tessrow_TB\0\0", 12) + std::string(12, '\xFF'));
    // A file that starts like a pack but fails to read raises EReadError. The three checks after
    // it show that the first pack is still served.
    EXPECT_THROW(theme->SetThemeFile(damaged.Name()), EReadError);
    EXPECT_TRUE(theme->CanUse());
    EXPECT_EQ(theme->ThemeFile(), pack.Name());
    EXPECT_EQ(theme->GetColor(SUI_THEME::FormBackgroundColor), 1);
}

TEST(TsuiFileTheme, ALoadRethemesTheOwnerFormsSkinnedComponentsThatUseIt)
{
    auto* form = New<TForm>(nullptr);
    auto* theme = New<TsuiFileTheme>(form);
    auto* user = New<skintest::TsuiWidget>(form);
    auto* other = New<skintest::TsuiWidget>(form);
    auto* frame = New<skintest::TsuiForm>(form);
    user->fileTheme = theme;
    frame->fileTheme = theme;
    TTempFile pack("sui");
    WritePack(pack.Name(), 1);
    // The theme's owner is the form, and loading re-themes each skinned component on that form
    // whose fileTheme is this theme: one write each for user and frame, none for other.
    theme->SetThemeFile(pack.Name());
    EXPECT_EQ(user->themeWrites, 1);
    EXPECT_EQ(frame->themeWrites, 1);
    EXPECT_EQ(other->themeWrites, 0);
    EXPECT_EQ(user->fileTheme, theme);
    // Deleting the form frees the theme and the widgets it owns.
    delete form;

    // Owned by no form: nobody is re-themed.
    auto* lone = New<TsuiFileTheme>(nullptr);
    auto* holder = New<TForm>(nullptr);
    auto* widget = New<skintest::TsuiWidget>(holder);
    widget->fileTheme = lone;
    // With no owning form there is nothing to walk, so the widget that points at this theme gets
    // no write.
    lone->SetThemeFile(pack.Name());
    EXPECT_EQ(widget->themeWrites, 0);
    delete holder;
    delete lone;
}

// --- TsuiBuiltInFileTheme -----------------------------------------------------------------

TEST(TsuiBuiltInFileTheme, LoadsThePackFromTheFormStreamsBytes)
{
    TTempFile pack("sui");
    WritePack(pack.Name(), 0x00ABCDEF);
    auto theme = std::unique_ptr<TsuiBuiltInFileTheme>(New<TsuiBuiltInFileTheme>(nullptr));
    // SetThemeFile2 loads the file, and the published ThemeFile property reads back the same path.
    theme->SetThemeFile2(pack.Name());
    EXPECT_EQ(GetStrProp(theme.get(), "ThemeFile"), pack.Name());

    TMemoryStream data;
    theme->WriteSkinData(data);
    // WriteSkinData writes the pack's bytes, as many as the file holds.
    EXPECT_EQ(data.Size(), static_cast<std::int64_t>(ReadAll(pack.Name()).size()));

    auto loaded = std::unique_ptr<TsuiBuiltInFileTheme>(New<TsuiBuiltInFileTheme>(nullptr));
    data.SetPosition(0);
    // Reading those bytes into a fresh theme makes it usable without any file.
    loaded->ReadSkinData(data);
    ASSERT_TRUE(loaded->CanUse());
    EXPECT_EQ(loaded->GetColor(SUI_THEME::FormBackgroundColor), 0x00ABCDEF);

    TStringStream bad("Not a theme at all");
    // Data that is not a pack raises, and the colour check after it shows the pack already read is
    // kept.
    EXPECT_THROW(loaded->ReadSkinData(bad), Exception);
    EXPECT_EQ(loaded->GetColor(SUI_THEME::FormBackgroundColor), 0x00ABCDEF);
}

// --- TsuiThemeManager --------------------------------------------------------------------

TEST(TsuiThemeManager, PushesStyleAndFileThemeToTheListedComponents)
{
    auto* form = New<TForm>(nullptr);
    auto* theme = New<TsuiFileTheme>(form);
    auto* manager = New<TsuiThemeManager>(form);
    auto* first = New<skintest::TsuiWidget>(form);
    first->SetName("First");
    auto* second = New<skintest::TsuiWidget>(form);
    second->SetName("Second");
    auto* unlisted = New<skintest::TsuiWidget>(form);
    unlisted->SetName("Unlisted");
    // "Nobody" names no component and is passed over. "second" in lower case still reaches the
    // component named "Second", so names match regardless of case.
    manager->CompList()->Add("First");
    manager->CompList()->Add("Nobody");
    manager->CompList()->Add("second");
    int changes = 0;
    manager->SetOnUIStyleChanged(TNotifyEvent::FromFunction([&changes](TObject* sender) {
        EXPECT_TRUE(dynamic_cast<TsuiThemeManager*>(sender) != nullptr);
        ++changes;
    }));

    // Attaching the theme pushes both the style and the theme to each listed component found, one
    // style write each. The style value itself does not change, so the event does not fire.
    manager->SetFileTheme(theme);  // the same style again: pushed, no change event
    EXPECT_EQ(first->styleWrites, 1);
    EXPECT_EQ(first->fileTheme, theme);
    EXPECT_EQ(second->fileTheme, theme);
    EXPECT_EQ(unlisted->styleWrites, 0);
    EXPECT_EQ(changes, 0);

    manager->SetUIStyle(FromThemeFile);
    EXPECT_EQ(first->style, FromThemeFile);
    // This is the second style write for Second: one from SetFileTheme and one from SetUIStyle.
    EXPECT_EQ(second->styleWrites, 2);
    EXPECT_EQ(changes, 1);
    // UpdateTheme pushes the style and the theme again without changing them, which gives the
    // third write of each.
    manager->UpdateTheme();  // re-themes with the values they already hold
    EXPECT_EQ(second->styleWrites, 3);
    EXPECT_EQ(second->themeWrites, 3);

    // By name, as a form stream does.
    SetOrdProp(manager, "UIStyle", MacOS);
    EXPECT_EQ(first->style, MacOS);
    EXPECT_EQ(changes, 2);
    delete form;
}

TEST(TsuiThemeManager, AListedComponentWithoutTheStylePropertiesRaises)
{
    auto* form = New<TForm>(nullptr);
    auto* manager = New<TsuiThemeManager>(form);
    New<TComponent>(form)->SetName("Plain");
    manager->CompList()->Add("Plain");
    // A listed component that has no style properties makes UpdateAll raise EPropertyError.
    EXPECT_THROW(manager->UpdateAll(), EPropertyError);
    delete form;
}

TEST(TsuiThemeManager, DoesNothingOutsideAFormOrFrame)
{
    auto* dataModule = New<TDataModule>(nullptr);
    // The manager is owned by a data module, not a form or frame, so setting the style reaches no
    // component.
    auto* manager = New<TsuiThemeManager>(dataModule);
    auto* widget = New<skintest::TsuiWidget>(dataModule);
    widget->SetName("Widget");
    manager->CompList()->Add("Widget");
    manager->SetUIStyle(WinXP);
    EXPECT_EQ(widget->styleWrites, 0);
    delete dataModule;
}

TEST(TsuiThemeManager, ForgetsComponentsThatGo)
{
    auto* form = New<TForm>(nullptr);
    auto* manager = New<TsuiThemeManager>(form);
    auto* widget = New<skintest::TsuiWidget>(form);
    widget->SetName("Widget");
    // The theme is owned by no component here, so deleting it below is what clears the manager's
    // link.
    auto* theme = New<TsuiFileTheme>(nullptr);  // another form's, as in the program
    manager->CompList()->Add("Widget");
    manager->CompList()->Add("Other");
    manager->SetFileTheme(theme);
    manager->SetUIStyle(FromThemeFile);

    // Deleting a listed component removes its name from CompList. "Other" never matched a
    // component and stays.
    delete widget;
    EXPECT_EQ(manager->CompList()->Count(), 1);
    EXPECT_EQ(manager->CompList()->Strings(0), "Other");
    // Losing the file theme clears FileTheme and drops the style from FromThemeFile to DeepBlue.
    delete theme;
    EXPECT_EQ(manager->FileTheme(), nullptr);
    EXPECT_EQ(manager->UIStyle(), DeepBlue);
    delete form;
}

TEST(TsuiThemeManager, CompListIsCopied)
{
    auto manager = std::unique_ptr<TsuiThemeManager>(New<TsuiThemeManager>(nullptr));
    TsuiThemeMgrCompList names;
    names.Add("A");
    names.Add("B");
    // SetList copies the names, so clearing the source afterwards leaves the manager's 2 entries
    // intact.
    manager->SetList(&names);
    names.Clear();
    EXPECT_EQ(manager->CompList()->Count(), 2);
    // A new manager's UIStyle, read as a property, starts at DeepBlue.
    EXPECT_EQ(GetOrdProp(manager.get(), "UIStyle"), DeepBlue);
}

// --- The program's theme pack ----------------------------------------------------------------

TEST(BrantorTheme, TheBuildWritesAPackThatLoads)
{
    const AnsiString path = BrantorThemeFile();
    // The pack made for the program must pass the pack check before it is loaded.
    ASSERT_TRUE(IsSUIThemeFile(path));
    auto theme = std::unique_ptr<TsuiFileTheme>(New<TsuiFileTheme>(nullptr));
    theme->SetThemeFile(path);
    ASSERT_TRUE(theme->CanUse());
    EXPECT_EQ(theme->GetColor(SUI_THEME::FormBackgroundColor), 0x00F0EFEC);
    EXPECT_EQ(theme->GetInt(SUI_THEME::FormBorderWidthInt), 1);
    EXPECT_FALSE(theme->GetBool(SUI_THEME::ButtonTransparentBool));
    EXPECT_EQ(theme->GetColor(SUI_THEME::TitleBarFontColor), 0x00FFFFFF);
    TBitmap bitmap;
    theme->GetBitmap(SUI_THEME::ButtonImage, &bitmap, 3, 1);
    // The button image's first of three frames is 74 x 21.
    EXPECT_EQ(bitmap.Width(), 74);
    EXPECT_EQ(bitmap.Height(), 21);
    theme->GetBitmap(SUI_THEME::TitleBarButtonImage, &bitmap);
    EXPECT_EQ(bitmap.Width(), 342);
    TBitmap none;
    theme->GetBitmap(SUI_THEME::TitleBarMinimizedImage, &none);
    // The program's pack has no minimized title-bar image, so the target bitmap stays empty.
    EXPECT_TRUE(none.Empty());
}

namespace {

// A form that counts the frame changes its window is told of.
class TCountingForm : public TForm {
    MG_CLASS(TCountingForm, TForm)

    using TForm::TForm;

    int frameChanges = 0;

protected:
    // Counts only window-position changes that carry SWP_FRAMECHANGED, then hands every message to
    // TForm as usual.
    void WndProc(TMessage& message) override
    {
        if (message.Msg == WM_WINDOWPOSCHANGING &&
            (reinterpret_cast<WINDOWPOS*>(message.LParam)->flags & SWP_FRAMECHANGED) != 0)
            ++frameChanges;
        TForm::WndProc(message);
    }
};

}  // namespace

using FileThemeWindowTest = SkinWindowTest;

TEST_F(FileThemeWindowTest, ALaterLoadRepaintsTheFormsFrame)
{
    auto form = std::unique_ptr<TCountingForm>(New<TCountingForm>(nullptr));
    form->SetBounds(0, 0, 100, 80);
    form->HandleNeeded();
    auto* theme = New<TsuiFileTheme>(form.get());
    auto* frame = New<skintest::TsuiForm>(form.get());
    frame->fileTheme = theme;
    TTempFile first("sui");
    WritePack(first.Name(), 1);
    TTempFile second("sui");
    WritePack(second.Name(), 2);

    // The first load causes no frame change. The second load of a different file causes one, and
    // the frame component is re-themed on both loads.
    theme->SetThemeFile(first.Name());
    EXPECT_EQ(form->frameChanges, 0);  // the first load: the frame paints anyway
    theme->SetThemeFile(second.Name());
    EXPECT_EQ(form->frameChanges, 1);
    EXPECT_EQ(frame->themeWrites, 2);
}

// --- Form streams ---------------------------------------------------------------------------------

namespace {

// A root that streams the components it owns, as a data module does.
class TThemeRoot : public TComponent {
    MG_CLASS(TThemeRoot, TComponent)

    using TComponent::TComponent;
    // Hands the writer every owned component whose owner is the root, so the theme components are
    // written into and read from the stream.
    void GetChildren(const TGetChildProc& proc, TComponent* root) override
    {
        for (int i = 0; i < ComponentCount(); ++i)
            if (Components(i)->Owner() == root)
                proc(Components(i));
    }
};

}  // namespace

TEST(SkinStreams, ThemeComponentsAndTheEmbeddedPackSurviveAFormStream)
{
    const TSkinScope skin;
    TTempFile pack("sui");
    WritePack(pack.Name(), 0x00345678);
    TMemoryStream stream;
    {
        auto root = std::unique_ptr<TThemeRoot>(New<TThemeRoot>(nullptr));
        root->SetName("Root");
        auto* embedded = New<TsuiBuiltInFileTheme>(root.get());
        embedded->SetName("Embedded");
        // The embedded theme keeps the pack's bytes and writes them into the form stream along
        // with its properties.
        embedded->SetThemeFile2(pack.Name());
        auto* manager = New<TsuiThemeManager>(root.get());
        manager->SetName("Manager");
        // "Frame" and "Menu" are plain names that no component carries. The stream keeps them as
        // they are, in order.
        manager->CompList()->Add("Frame");
        manager->CompList()->Add("Menu");
        manager->SetFileTheme(embedded);
        manager->SetUIStyle(FromThemeFile);
        WriteComponentToStream(stream, root.get());
    }
    // The pack travels inside the stream: the file may go.
    WriteAll(pack.Name(), "gone");
    stream.SetPosition(0);
    auto root = std::unique_ptr<TThemeRoot>(New<TThemeRoot>(nullptr));
    ReadComponentFromStream(stream, root.get());
    auto* embedded = dynamic_cast<TsuiBuiltInFileTheme*>(root->FindComponent("Embedded"));
    auto* manager = dynamic_cast<TsuiThemeManager*>(root->FindComponent("Manager"));
    ASSERT_NE(embedded, nullptr);
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(embedded->CanUse());
    EXPECT_EQ(embedded->GetColor(SUI_THEME::FormBackgroundColor), 0x00345678);
    // The file name written with the pack comes back as well, even though the file no longer holds
    // a pack.
    EXPECT_EQ(embedded->ThemeFile2(), pack.Name());
    EXPECT_EQ(manager->UIStyle(), FromThemeFile);
    // After reading, the manager's theme reference points again at the embedded theme read from
    // the same stream.
    EXPECT_EQ(manager->FileTheme(), embedded);
    EXPECT_EQ(manager->CompList()->CommaText(), "Frame,Menu");
}
