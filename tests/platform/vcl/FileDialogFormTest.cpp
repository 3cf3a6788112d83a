// The open dialog's window, driven through the window system's input on a
// scratch folder: the listing and its order, the filters and FilterIndex,
// browsing (up, typed folders, double clicks), choosing by mouse, keys and
// typed names, cancelling, the refusal of a missing file, and the route
// through the dialog service that leaves a scripted answer windowless.
#include "platform/vcl/FileDialogForm.h"

#include "platform/rtl/Paths.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/FilterComboBox.h"
#include "platform/vcl/ListView.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/SpeedButton.h"
#include "tests/platform/vcl/ControlsTest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Two description and pattern pairs with upper-case patterns. The lower-case gamma.txt listing
// under *.TXT shows that matching ignores case.
constexpr const char* kTextAndCsv = "Text files (*.txt)|*.TXT|CSV Files (*.csv)|*.CSV";

// Builds a scratch folder of known files and an open dialog whose owner is deleted in TearDown.
// The dialog service is set to show real windows, so each script can drive a TFileDialogForm.
class FileDialogFormTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        FormsInit();
        DialogsInit();
        // mkdtemp replaces the trailing XXXXXX in place, so afterwards pattern holds the new
        // folder's path. The dialog is given that path converted to Ansi, with a trailing slash
        // added.
        std::string pattern = (fs::temp_directory_path() / "mg-open-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        folder = Utf8ToAnsi(pattern) + "/";
        // Files of several types, odd names, a hidden file, a folder named
        // like a file and a sub-folder with a file of its own.
        Write("alpha.exe", 0);
        // The sizes suit the KB column, which rounds up to whole kilobytes: 0 bytes shows "0 KB",
        // 1025 bytes "2 KB" and 3000 bytes "3 KB".
        Write("Beta.EXE", 1025);
        // The file is written under a UTF-8 name, and the listing is expected to show it in the
        // single-byte form used by kExeRows.
        Write("caf\xC3\xA9.exe", 3000);
        Write("with space.exe", 1);
        // zeta.exe.bak, .hidden.exe and notes check what the *.exe filter leaves out of the
        // listing.
        Write("zeta.exe.bak", 1);
        Write(".hidden.exe", 1);
        Write("notes", 1);
        Write("gamma.txt", 1);
        Write("Delta.TXT", 1);
        Write("epsilon.csv", 1);
        fs::create_directory(root_ / "Sub");
        // A folder named like an .exe file, which is listed among the folders whatever the filter.
        fs::create_directory(root_ / "aardvark.exe");
        Write("Sub/inner.exe", 1);
        // A fixed local time for Beta.EXE, so its Modified column has a known value. tm_mon counts
        // from 0, and tm_isdst -1 lets mktime decide on daylight saving.
        std::tm local{};
        local.tm_year = 2011 - 1900;
        local.tm_mon = 2;
        local.tm_mday = 15;
        local.tm_hour = 10;
        local.tm_min = 20;
        local.tm_isdst = -1;
        // utimensat takes the access time first and the modification time second; both get the
        // same value here.
        const timespec times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
        utimensat(AT_FDCWD, (root_ / "Beta.EXE").c_str(), times, 0);
        owner = New<TComponent>(nullptr);
        open = New<TOpenDialog>(owner);
        open->SetFilter("exe|*.exe");
        open->SetInitialDir(folder);
        // With real windows on, Execute runs the modal script against the form.
        // AScriptedAnswerShowsNoWindow turns this setting off.
        dialogs->SetShowWindows(true);
    }
    void TearDown() override
    {
        // The script left by the last Execute refers to that call's arguments, so it is cleared
        // first. The rest is torn down in the reverse order of SetUp.
        ClearModalScript();
        delete owner;
        // Because an error_code is passed, remove_all does not throw, so a failed clean-up cannot
        // hide the test's own result.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
        DialogsShutdown();
        FormsShutdown();
        ControlsTest::TearDown();
    }

    void Write(const char* name, std::size_t size)
    {
        // Writes size copies of 'x', which makes an empty file when size is 0. The temporary
        // stream closes at the end of the statement.
        std::ofstream(root_ / name, std::ios::binary) << std::string(size, 'x');
    }

    // Runs Execute with the script against the dialog's window; the run
    // ends with what the script left (Cancel when it chose nothing).
    bool Execute(const std::function<void(TFileDialogForm&)>& script, TOpenDialog* dialog = nullptr)
    {
        // runs is reset so a test can tell whether a form appeared at all;
        // AScriptedAnswerShowsNoWindow expects 0.
        runs = 0;
        SetModalScript([&](TCustomForm& form) {
            ++runs;
            // When the form is of another kind, ASSERT_NE returns from this lambda only, not from
            // the test.
            auto* dialog = dynamic_cast<TFileDialogForm*>(&form);
            ASSERT_NE(dialog, nullptr);
            // Settling first lets the form finish showing and filling its list before the script
            // reads it.
            Settle();
            script(*dialog);
        });
        // A null dialog means the fixture's open dialog.
        return (dialog != nullptr ? dialog : open)->Execute();
    }

    // Processes the pending messages, so input sent by Key or SendInput has been handled before
    // the next check.
    static void Settle() { Application->ProcessMessages(); }
    static void Type(BYTE vk)
    {
        Key(vk, false);
        Key(vk, true);
        Settle();
    }
    static void TypeText(const AnsiString& text)
    {
        // All the characters are sent before a single settle. Each byte goes as a Unicode code
        // unit of the same value, in a key-down and key-up pair.
        for (char ch : text) {
            INPUT in[2];
            for (int i = 0; i < 2; ++i) {
                in[i].type = INPUT_KEYBOARD;
                in[i].ki.wScan = static_cast<unsigned char>(ch);
                in[i].ki.dwFlags = KEYEVENTF_UNICODE | (i == 1 ? KEYEVENTF_KEYUP : 0);
            }
            SendInput(2, in, sizeof(INPUT));
        }
        Settle();
    }
    // Replaces the file-name box's text as a user does: select all, type.
    static void Enter(TFileDialogForm& d, const AnsiString& text)
    {
        // The click gives the name box focus whatever had it before. Ctrl is held only around the
        // A, so the Delete that follows simply clears the selection.
        ClickOn(d.FileNameEdit);
        Key(VK_CONTROL, false);
        Type('A');
        Key(VK_CONTROL, true);
        Type(VK_DELETE);
        TypeText(text);
        // Return submits the box, and what was typed decides whether the dialog opens a file,
        // browses to a folder or refuses.
        Type(VK_RETURN);
    }
    static void ClickOn(TControl* control)
    {
        // Clicks the middle of the control.
        const POINT p = ScreenPoint(control, control->Width() / 2, control->Height() / 2);
        Click(p.x, p.y);
        Settle();
    }
    static POINT RowPoint(TFileDialogForm& d, const AnsiString& caption)
    {
        // Scrolls the matching row into view and aims at its vertical middle, 30 pixels in from
        // the list's left. If no row has that caption, it records a failure and returns 0,0.
        for (int i = 0; i < d.FileList->Items()->Count(); ++i) {
            TListItem* item = d.FileList->Items()->Item(i);
            if (item->Caption() == caption) {
                item->MakeVisible();
                const RECT r = item->DisplayRect();
                return ScreenPoint(d.FileList, 30, (r.top + r.bottom) / 2);
            }
        }
        ADD_FAILURE() << "no row " << caption;
        return {0, 0};
    }
    static void ClickRow(TFileDialogForm& d, const AnsiString& caption)
    {
        const POINT p = RowPoint(d, caption);
        Click(p.x, p.y);
        Settle();
    }
    static void DoubleClickRow(TFileDialogForm& d, const AnsiString& caption)
    {
        const POINT p = RowPoint(d, caption);
        // Two clicks at the same point with no pause between them make the double click.
        Click(p.x, p.y);
        Click(p.x, p.y);
        Settle();
    }
    static std::vector<AnsiString> Rows(TFileDialogForm& d)
    {
        std::vector<AnsiString> rows;
        for (int i = 0; i < d.FileList->Items()->Count(); ++i)
            rows.push_back(d.FileList->Items()->Item(i)->Caption());
        return rows;
    }
    // Returns the caption followed by the row's sub-item cells, which the checks below read as
    // size, type and modified time. Returns an empty vector when no row matches.
    static std::vector<AnsiString> Cells(TFileDialogForm& d, const AnsiString& caption)
    {
        for (int i = 0; i < d.FileList->Items()->Count(); ++i) {
            TListItem* item = d.FileList->Items()->Item(i);
            if (item->Caption() == caption) {
                std::vector<AnsiString> cells{caption};
                for (int c = 0; c < item->SubItems()->Count(); ++c)
                    cells.push_back(item->SubItems()->Strings(c));
                return cells;
            }
        }
        return {};
    }
    static std::vector<AnsiString> Items(TStrings* strings)
    {
        std::vector<AnsiString> items;
        for (int i = 0; i < strings->Count(); ++i)
            items.push_back(strings->Strings(i));
        return items;
    }

    fs::path root_;
    AnsiString folder;  // the scratch folder, with a trailing separator
    TScopedDialogs dialogs;
    TComponent* owner = nullptr;
    TOpenDialog* open = nullptr;
    int runs = 0;
};

// The listing expected under the exe|*.exe filter: the two folders, then the files, each group
// sorted by name without regard to case.
const std::vector<AnsiString> kExeRows = {"aardvark.exe", "Sub",         "alpha.exe",
                                          "Beta.EXE",     "caf\xE9.exe", "with space.exe"};

}  // namespace

// ===== Listing =============================================================

TEST_F(FileDialogFormTest, ListsTheFoldersFirstThenTheFilesOfTheFilterSortedByName)
{
    // The script chooses nothing, so the run ends as Cancel and Execute returns false.
    EXPECT_FALSE(Execute([&](TFileDialogForm& d) {
        EXPECT_EQ(d.Caption(), "Open");
        EXPECT_EQ(d.Folder(), folder);
        // The folder box shows the path without its trailing separator, and its first entry is the
        // root.
        EXPECT_EQ(d.FolderBox->Text(), ExcludeTrailingPathDelimiter(folder));
        EXPECT_EQ(d.FolderBox->Items()->Strings(0), "/");
        // Hidden entries, other types and names that only hold ".exe" stay out.
        EXPECT_EQ(Rows(d), kExeRows);
        // The folder's modified time is unknown, so that cell of the expected row is taken from
        // the listing itself. Folders show no size.
        EXPECT_EQ(Cells(d, "Sub"), (std::vector<AnsiString>{"Sub", "", "File Folder", Cells(d, "Sub")[3]}));
        EXPECT_EQ(Cells(d, "Beta.EXE"), (std::vector<AnsiString>{"Beta.EXE", "2 KB", "EXE File", "15/03/2011 10:20"}));
        EXPECT_EQ(Cells(d, "alpha.exe")[1], "0 KB");
        EXPECT_EQ(Cells(d, "caf\xE9.exe")[1], "3 KB");
        // Image index 0 marks the folder in row 0, and index 1 the file in row 2.
        EXPECT_EQ(d.FileList->Items()->Item(0)->ImageIndex(), 0);
        EXPECT_EQ(d.FileList->Items()->Item(2)->ImageIndex(), 1);
        EXPECT_EQ(d.ActiveControl(), d.FileNameEdit);
        // The system's look: the dialog face, the list in the window colour.
        EXPECT_EQ(ClientPixel(d.Handle(), 4, 4), ColorToRGB(clBtnFace));
        EXPECT_EQ(ClientPixel(d.FileList->Handle(), d.FileList->ClientWidth() - 4, d.FileList->ClientHeight() - 4),
                  ColorToRGB(clWindow));
    }));
    // A single run shows that the form opened once.
    EXPECT_EQ(runs, 1);
}

TEST_F(FileDialogFormTest, TheTypesAreTheFiltersDescriptionsStartingAtFilterIndex)
{
    struct TCase {
        const char* name;
        const char* filter;
        int filterIndex;
        std::vector<AnsiString> types;
        std::vector<AnsiString> files;
    };
    // An index of 7 with only two pairs acts as 2. The empty filter leaves the type box empty and
    // lists every file still not hidden.
    const TCase cases[] = {
        {"one pattern", "exe|*.exe", 1, {"exe"}, {"alpha.exe", "Beta.EXE", "caf\xE9.exe", "with space.exe"}},
        {"the first pair", kTextAndCsv, 1, {"Text files (*.txt)", "CSV Files (*.csv)"}, {"Delta.TXT", "gamma.txt"}},
        {"the second pair", kTextAndCsv, 2, {"Text files (*.txt)", "CSV Files (*.csv)"}, {"epsilon.csv"}},
        {"an index past the end takes the last",
         kTextAndCsv,
         7,
         {"Text files (*.txt)", "CSV Files (*.csv)"},
         {"epsilon.csv"}},
        {"patterns joined by ;", "Data|*.txt; *.CSV", 1, {"Data"}, {"Delta.TXT", "epsilon.csv", "gamma.txt"}},
        {"no filter lists every file",
         "",
         1,
         {},
         {"alpha.exe", "Beta.EXE", "caf\xE9.exe", "Delta.TXT", "epsilon.csv", "gamma.txt", "notes", "with space.exe",
          "zeta.exe.bak"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        open->SetFilter(c.filter);
        open->SetFilterIndex(c.filterIndex);
        Execute([&](TFileDialogForm& d) {
            EXPECT_EQ(Items(d.FilterBox->Items()), c.types);
            std::vector<AnsiString> rows = Rows(d);
            // The first two rows are skipped because the two folders head every listing here.
            EXPECT_EQ(std::vector<AnsiString>(rows.begin() + 2, rows.end()), c.files);
        });
    }

    // The user's choice of type lists its files, and Open writes it back.
    open->SetFilter(kTextAndCsv);
    open->SetFilterIndex(1);
    EXPECT_TRUE(Execute([&](TFileDialogForm& d) {
        ClickOn(d.FilterBox);
        // Down then Return in the type box picks the second pair, CSV, and the list refills at
        // once.
        Type(VK_DOWN);
        Type(VK_RETURN);
        EXPECT_EQ(d.FilterBox->ItemIndex(), 1);
        EXPECT_EQ(Rows(d), (std::vector<AnsiString>{"aardvark.exe", "Sub", "epsilon.csv"}));
        DoubleClickRow(d, "epsilon.csv");
    }));
    // Open writes the choice back as FilterIndex 2, which counts from 1, while the box's ItemIndex
    // was 1.
    EXPECT_EQ(open->FilterIndex(), 2);
    EXPECT_EQ(open->FileName(), folder + "epsilon.csv");
    // Cancelled, the index stays as it was.
    EXPECT_FALSE(Execute([&](TFileDialogForm& d) {
        ClickOn(d.FilterBox);
        // Up would pick the first type, but Cancel throws the choice away.
        Type(VK_UP);
        Type(VK_RETURN);
        ClickOn(d.CancelButton);
    }));
    EXPECT_EQ(open->FilterIndex(), 2);
}

TEST_F(FileDialogFormTest, OpensInTheFilesFolderElseInitialDirElseTheWorkingFolder)
{
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    // The scratch folder becomes the working folder, so relative names resolve against it; the
    // saved folder is restored after the loop.
    ASSERT_EQ(chdir(root_.c_str()), 0);
    struct TCase {
        const char* name;
        AnsiString fileName;
        AnsiString initialDir;
        AnsiString folder;
        AnsiString box;
    };
    // A file's existing folder comes first, then InitialDir, with a relative one resolved against
    // the working folder. When InitialDir is missing, the working folder is used. A file in a
    // missing folder keeps its whole text in the box.
    const TCase cases[] = {
        {"the file's own folder", folder + "Sub/inner.exe", "/", folder + "Sub/", "inner.exe"},
        {"a relative file name", "Sub/inner.exe", "/", folder + "Sub/", "inner.exe"},
        {"a missing folder gives way to InitialDir", "/nowhere/x.exe", folder + "Sub", folder + "Sub/",
         "/nowhere/x.exe"},
        {"a relative InitialDir", "", "Sub", folder + "Sub/", ""},
        {"the working folder", "", "/nowhere", folder, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both values are set in every case, so nothing carries over from the previous case.
        open->SetFileName(c.fileName);
        open->SetInitialDir(c.initialDir);
        Execute([&](TFileDialogForm& d) {
            EXPECT_EQ(d.Folder(), c.folder);
            EXPECT_EQ(d.FileNameEdit->Text(), c.box);
        });
    }
    ASSERT_EQ(chdir(saved), 0);
}

// ===== Browsing ============================================================

TEST_F(FileDialogFormTest, BrowsesUpIntoDoubleClickedAndTypedFolders)
{
    // The script only moves between folders, so the run ends as Cancel.
    EXPECT_FALSE(Execute([&](TFileDialogForm& d) {
        DoubleClickRow(d, "Sub");
        EXPECT_EQ(d.Folder(), folder + "Sub/");
        EXPECT_EQ(Rows(d), (std::vector<AnsiString>{"inner.exe"}));
        EXPECT_EQ(d.FolderBox->Text(), folder + "Sub");

        // Up One Level comes back with the folder left selected.
        ClickOn(d.UpButton);
        EXPECT_EQ(d.Folder(), folder);
        ASSERT_NE(d.FileList->Selected(), nullptr);
        EXPECT_EQ(d.FileList->Selected()->Caption(), "Sub");

        // A folder typed relative to the one shown, then a full path, "..",
        // and Windows-style separators.
        struct TStep {
            const char* typed;
            AnsiString folder;
        };
        // Each typed folder is resolved against the folder shown. Backslashes count as separators,
        // and "..", "." and full paths are resolved. After each step the name box is empty and the
        // dialog is still open.
        const TStep steps[] = {
            {"Sub", folder + "Sub/"},
            {"..", folder},
            {"./Sub/", folder + "Sub/"},
            {folder.c_str(), folder},
            {"Sub\\..\\aardvark.exe", folder + "aardvark.exe/"},
        };
        for (const TStep& step : steps) {
            SCOPED_TRACE(step.typed);
            Enter(d, step.typed);
            EXPECT_EQ(d.Folder(), step.folder);
            EXPECT_EQ(d.FileNameEdit->Text(), "");
            EXPECT_EQ(d.ModalResult(), mrNone);
        }

        // The folder box goes to a folder above.
        Enter(d, folder + "Sub");
        ClickOn(d.FolderBox);
        Type(VK_UP);
        Type(VK_RETURN);
        EXPECT_EQ(d.Folder(), folder);

        // A mask typed in the box lists by it until a type is chosen.
        Enter(d, "*.txt");
        // The two folders stay listed above the files that match the mask, and the mask stays in
        // the box.
        EXPECT_EQ(Rows(d), (std::vector<AnsiString>{"aardvark.exe", "Sub", "Delta.TXT", "gamma.txt"}));
        EXPECT_EQ(d.FileNameEdit->Text(), "*.txt");
    }));
}

TEST_F(FileDialogFormTest, ADoubleClickIntoAFolderOpensItAndSelectsNothingThere)
{
    // The folder opened has a file where the second press fell.
    Write("aardvark.exe/inside.exe", 1);
    // The second press lands on the new listing's first row, yet nothing is selected there and the
    // name box stays empty.
    EXPECT_FALSE(Execute([&](TFileDialogForm& d) {
        ASSERT_EQ(Rows(d).front(), "aardvark.exe");
        DoubleClickRow(d, "aardvark.exe");
        EXPECT_EQ(d.Folder(), folder + "aardvark.exe/");
        EXPECT_EQ(Rows(d), (std::vector<AnsiString>{"inside.exe"}));
        EXPECT_EQ(d.FileList->Selected(), nullptr);
        EXPECT_EQ(d.FileNameEdit->Text(), "");
        EXPECT_EQ(d.ModalResult(), mrNone);
    }));
}

// ===== Choosing ============================================================

TEST_F(FileDialogFormTest, AClickNamesAFileAndOpenOrADoubleClickChoosesItsFullPath)
{
    // Pressing Open joins the folder shown and the name in the box into FileName.
    EXPECT_TRUE(Execute([&](TFileDialogForm& d) {
        ClickRow(d, "with space.exe");
        EXPECT_EQ(d.FileNameEdit->Text(), "with space.exe");
        ClickRow(d, "Sub");  // a folder leaves the name alone
        EXPECT_EQ(d.FileNameEdit->Text(), "with space.exe");
        ClickRow(d, "Beta.EXE");
        EXPECT_EQ(d.FileNameEdit->Text(), "Beta.EXE");
        ClickOn(d.OpenButton);
    }));
    EXPECT_EQ(open->FileName(), folder + "Beta.EXE");

    EXPECT_TRUE(Execute([&](TFileDialogForm& d) {
        // The last file's folder is where the dialog opens again.
        EXPECT_EQ(d.FileNameEdit->Text(), "Beta.EXE");
        DoubleClickRow(d, "caf\xE9.exe");
    }));
    EXPECT_EQ(open->FileName(), folder + "caf\xE9.exe");
    // The chosen path must name the file on disk, even though that file was written under a UTF-8
    // name.
    EXPECT_TRUE(FileExists(open->FileName()));
}

TEST_F(FileDialogFormTest, TypedNamesAndPathsAreTaken)
{
    struct TCase {
        const char* name;
        AnsiString typed;
        AnsiString defaultExt;
        AnsiString chosen;
    };
    // Names are resolved against the folder shown and trimmed of blanks. DefaultExt is added only
    // when no file of the typed name exists, so notes stays notes while alpha becomes alpha.exe.
    const TCase cases[] = {
        {"a name in the folder shown", "alpha.exe", "", folder + "alpha.exe"},
        {"a name in a sub-folder", "Sub/inner.exe", "", folder + "Sub/inner.exe"},
        {"a full path", folder + "Sub/inner.exe", "", folder + "Sub/inner.exe"},
        {"surrounding blanks", "  with space.exe ", "", folder + "with space.exe"},
        {"a file that is not there yet", "new.exe", "", folder + "new.exe"},
        {"the default extension", "alpha", "exe", folder + "alpha.exe"},
        {"a file of that very name keeps it", "notes", "txt", folder + "notes"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // FileName is cleared in every case, so a previous case's choice cannot stand in for this
        // one's.
        open->SetFileName("");
        open->SetDefaultExt(c.defaultExt);
        EXPECT_TRUE(Execute([&](TFileDialogForm& d) { Enter(d, c.typed); }));
        EXPECT_EQ(open->FileName(), c.chosen);
    }
}

TEST_F(FileDialogFormTest, CancelAndEscapeChooseNothing)
{
    // A FileName outside the scratch folder must come through every cancelled run unchanged.
    open->SetFileName("/elsewhere/kept.exe");
    struct TCase {
        const char* name;
        std::function<void(TFileDialogForm&)> script;
    };
    const TCase cases[] = {
        {"Cancel",
         [](TFileDialogForm& d) {
             ClickRow(d, "alpha.exe");
             ClickOn(d.CancelButton);
         }},
        {"Escape in the name box",
         [](TFileDialogForm&) {
             // The name box already has focus when the form opens, so the typed text goes there
             // without a click.
             TypeText("alpha.exe");
             Type(VK_ESCAPE);
         }},
        {"Escape in the list",
         [](TFileDialogForm& d) {
             ClickRow(d, "alpha.exe");
             Type(VK_ESCAPE);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Execute([&](TFileDialogForm& d) {
            c.script(d);
            // ModalResult is read inside the script, while the form still exists.
            EXPECT_EQ(d.ModalResult(), mrCancel);
        }));
        EXPECT_EQ(open->FileName(), "/elsewhere/kept.exe");
    }
}

TEST_F(FileDialogFormTest, AMissingFileIsRefusedWithAMessageWhenItMustExist)
{
    // ofFileMustExist is added to the options already set rather than replacing them.
    open->SetOptions(open->Options() + TOpenOptions{ofFileMustExist});
    EXPECT_TRUE(Execute([&](TFileDialogForm& d) {
        struct TCase {
            AnsiString typed;
            AnsiString message;
        };
        const TCase cases[] = {
            {"missing.exe", "missing.exe\nFile not found.\nCheck the file name and try again."},
            {"nowhere/missing.exe", "missing.exe\nFile not found.\nCheck the file name and try again."},
        };
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.typed);
            // The request count is taken before each attempt, so exactly one new message box can
            // be checked for each refusal.
            const std::size_t before = dialogs->Requests().size();
            Enter(d, c.typed);
            EXPECT_EQ(d.ModalResult(), mrNone) << "the dialog stays";
            ASSERT_EQ(dialogs->Requests().size(), before + 1);
            const TDialogRequest& message = dialogs->Requests().back();
            EXPECT_EQ(message.kind, TDialogKind::MessageBox);
            EXPECT_EQ(message.caption, "Open");
            EXPECT_EQ(message.text, c.message);
            EXPECT_EQ(message.flags, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
            // The message box is owned by the dialog window, and focus returns to the name box for
            // another try.
            EXPECT_EQ(message.owner, d.Handle());
            EXPECT_EQ(d.ActiveControl(), d.FileNameEdit);
        }
        // An existing name finally ends the run, which is why Execute returns true.
        Enter(d, "alpha.exe");
    }));
    EXPECT_EQ(open->FileName(), folder + "alpha.exe");

    // Without the option the name is taken as it is.
    open->SetOptions(open->Options() - TOpenOptions{ofFileMustExist});
    EXPECT_TRUE(Execute([&](TFileDialogForm& d) { Enter(d, "missing.exe"); }));
    EXPECT_EQ(open->FileName(), folder + "missing.exe");
}

TEST_F(FileDialogFormTest, TheListIsUsedByKeyboard)
{
    EXPECT_TRUE(Execute([&](TFileDialogForm& d) {
        // Shift+Tab from the name box reaches the list; Down takes its first row.
        Key(VK_SHIFT, false);
        // Shift is held around the Tab, so focus moves backwards from the name box to the list.
        Type(VK_TAB);
        Key(VK_SHIFT, true);
        Settle();
        ASSERT_EQ(d.ActiveControl(), d.FileList);
        // The first Down takes row 0, aardvark.exe, and the second takes Sub. Folder rows leave
        // the name box empty.
        Type(VK_DOWN);
        Type(VK_DOWN);
        EXPECT_EQ(d.FileList->Selected()->Caption(), "Sub");
        EXPECT_EQ(d.FileNameEdit->Text(), "");
        // Return on a folder row opens it, and Backspace goes back up, selecting the folder just
        // left.
        Type(VK_RETURN);
        EXPECT_EQ(d.Folder(), folder + "Sub/");
        Type(VK_BACK);
        EXPECT_EQ(d.Folder(), folder);
        EXPECT_EQ(d.FileList->Selected()->Caption(), "Sub");
        // From Sub, two Downs pass alpha.exe and reach Beta.EXE. Up returns to alpha.exe, which
        // Return then chooses.
        Type(VK_DOWN);
        Type(VK_DOWN);
        EXPECT_EQ(d.FileNameEdit->Text(), "Beta.EXE");
        Type(VK_UP);
        EXPECT_EQ(d.FileNameEdit->Text(), "alpha.exe");
        Type(VK_RETURN);
    }));
    EXPECT_EQ(open->FileName(), folder + "alpha.exe");
}

TEST_F(FileDialogFormTest, TheSaveDialogAsksBeforeItNamesAnExistingFile)
{
    auto* save = New<TSaveDialog>(owner);
    save->SetFilter("exe|*.exe");
    save->SetInitialDir(folder);
    save->SetOptions(save->Options() + TOpenOptions{ofOverwritePrompt});
    // Answers are used in the order queued: the first overwrite question gets No, and the second
    // gets Yes.
    dialogs->Answer(IDNO);
    dialogs->Answer(IDYES);
    EXPECT_TRUE(Execute(
        [&](TFileDialogForm& d) {
            EXPECT_EQ(d.Caption(), "Save As");
            EXPECT_EQ(d.OpenButton->Caption(), "&Save");
            Enter(d, "alpha.exe");
            EXPECT_EQ(d.ModalResult(), mrNone) << "No keeps the dialog";
            // The latest request is the overwrite question, and its text holds the full path.
            const TDialogRequest& question = dialogs->Requests().back();
            EXPECT_EQ(question.text, folder + "alpha.exe already exists.\nDo you want to replace it?");
            EXPECT_EQ(question.flags, static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION));
            Enter(d, "alpha.exe");
        },
        save));
    EXPECT_EQ(save->FileName(), folder + "alpha.exe");
    // A new name is not asked about.
    const std::size_t asked = dialogs->Requests().size();
    EXPECT_TRUE(Execute([&](TFileDialogForm& d) { Enter(d, "report.exe"); }, save));
    EXPECT_EQ(save->FileName(), folder + "report.exe");
    EXPECT_EQ(dialogs->Requests().size(), asked + 1);  // the save dialog's own request
}

// ===== The dialog service's route ==========================================

TEST_F(FileDialogFormTest, AScriptedAnswerShowsNoWindow)
{
    // With windows off, Execute goes through the dialog service alone. The queued answer gives the
    // result and its value becomes FileName. No form is made, so runs stays 0 and FormCount does
    // not change.
    dialogs->SetShowWindows(false);
    TDialogAnswer answer;
    answer.result = mrOk;
    answer.value = "/srv/patches/patch.exe";
    dialogs->Answer(answer);
    const int forms = Screen->FormCount();
    EXPECT_TRUE(Execute([&](TFileDialogForm&) {}));
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(Screen->FormCount(), forms);
    EXPECT_EQ(open->FileName(), "/srv/patches/patch.exe");
    // The recorded request carries the dialog's filter and initial folder, and ofEnableSizing is
    // among its options.
    const TDialogRequest& request = dialogs->Requests().back();
    EXPECT_EQ(request.kind, TDialogKind::OpenFile);
    EXPECT_EQ(request.filter, "exe|*.exe");
    EXPECT_EQ(request.initialDir, folder);
    EXPECT_TRUE(request.options.Contains(ofEnableSizing));
    // Nothing scripted: the default answer, still without a window.
    EXPECT_FALSE(Execute([&](TFileDialogForm&) {}));
    EXPECT_EQ(runs, 0);
    // A run that ends without a choice keeps the earlier FileName.
    EXPECT_EQ(open->FileName(), "/srv/patches/patch.exe");
}

TEST_F(FileDialogFormTest, TheWindowFollowsItsSize)
{
    EXPECT_FALSE(Execute([&](TFileDialogForm& d) {
        const RECT list = d.FileList->BoundsRect();
        const RECT cancel = d.CancelButton->BoundsRect();
        // No smaller than it opens, and the list and buttons follow a larger size.
        d.SetBounds(d.Left(), d.Top(), d.Width() - 100, d.Height() - 100);
        EXPECT_EQ(d.FileList->BoundsRect().right, list.right);
        // Growing the form by 120 across and 80 down moves the list's right and bottom edges and
        // Cancel's left and top edges by the same amounts. The name box keeps its left edge at 96.
        d.SetBounds(d.Left(), d.Top(), d.Width() + 120, d.Height() + 80);
        EXPECT_EQ(d.FileList->BoundsRect().right, list.right + 120);
        EXPECT_EQ(d.FileList->BoundsRect().bottom, list.bottom + 80);
        EXPECT_EQ(d.CancelButton->BoundsRect().left, cancel.left + 120);
        EXPECT_EQ(d.CancelButton->BoundsRect().top, cancel.top + 80);
        EXPECT_EQ(d.FileNameEdit->Left(), 96);
    }));
}
