// The window of the open and save dialogs (TOpenDialog, TSaveDialog): the
// platform's own modal window in the system look, built from the standard
// controls.
//
//   Look in:        [folder and the folders above it  v] [Up]
//   +---------------------------------------------------------+
//   | Name              | Size  | Type        | Modified       |
//   | (folders first, then the files the filter takes)        |
//   +---------------------------------------------------------+
//   File name:      [                              ]  [Open  ]
//   Files of type:  [filter descriptions          v]  [Cancel]
//
// Browsing: the folder box lists the folder shown and the folders above it
// (choosing one goes there); "Up One Level" and Backspace in the list go to
// the parent folder; a double click or Enter on a folder enters it; a folder
// (relative to the one shown, or a full path) typed in the file-name box
// and confirmed with Enter or Open goes there; a typed mask ("*.log") lists
// by it until another filter is chosen. The list holds the folders and the
// files matching the chosen filter's patterns (";" between them, any case),
// each group sorted by name without regard to case, with size, type and
// modification date; hidden entries (names starting with ".") are left out.
//
// Choosing: a click (or the arrow keys) on a file puts its name in the box;
// a double click on it, or Open/Enter with a name in the box, ends the
// dialog with the full path. A name without an extension gets DefaultExt
// unless a file of that very name exists. When the options ask for an
// existing file (ofFileMustExist) or folder (ofPathMustExist), a missing one
// is refused with a message and the dialog stays; a save dialog asks before
// it names an existing file (ofOverwritePrompt). Cancel, Escape and the
// close box end it with nothing chosen.
//
// The messages go through the dialog service, so a test's script sees them.
#pragma once

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Form.h"

#include <cstdint>
#include <string>
#include <vector>

class TButton;
class TComboBox;
class TEdit;
class TFilterComboBox;
class TImageList;
class TLabel;
class TListItem;
class TListView;
class TSpeedButton;

class TFileDialogForm : public TForm {
    MG_CLASS(TFileDialogForm, TForm)

    // Builds the window for a file request (OpenFile or SaveFile): caption,
    // filter and its index, the file name and the first folder (the file
    // name's own folder, else InitialDir, else the working folder).
    TFileDialogForm(TComponent* owner, const TDialogRequest& request);
    ~TFileDialogForm() override;

    // After the modal run: mrOk with the full path and the filter chosen,
    // else mrCancel with the request's file name.
    [[nodiscard]] TDialogAnswer Answer() const;

    // The folder shown, with a trailing separator.
    [[nodiscard]] const AnsiString& Folder() const { return folder_; }
    // Shows another folder; a folder that is missing or may not be read is
    // refused with a message (false) and the old one stays.
    bool ChangeFolder(const AnsiString& folder);
    // The parent of the folder shown, with the folder left selected.
    void UpOneLevel();
    // A typed text resolved against the folder shown: separators '/', "."
    // and ".." taken out, no trailing separator (but at the root).
    [[nodiscard]] AnsiString ResolvePath(const AnsiString& typed) const;

    TLabel* LookInLabel = nullptr;
    TComboBox* FolderBox = nullptr;
    TSpeedButton* UpButton = nullptr;
    TListView* FileList = nullptr;
    TLabel* FileNameLabel = nullptr;
    TEdit* FileNameEdit = nullptr;
    TLabel* FilterLabel = nullptr;
    TFilterComboBox* FilterBox = nullptr;
    TButton* OpenButton = nullptr;
    TButton* CancelButton = nullptr;

private:
    struct TEntry {
        AnsiString name;
        bool folder = false;
        std::int64_t size = 0;
        std::int32_t time = 0;
        std::string sortKey;  // the name's collation key, without regard to case
    };

    void BuildControls();
    void MakeIcons();
    // Lists a folder into `entries` (folders, then the files of the
    // masks); returns FindFirst's 0, else its error number.
    [[nodiscard]] int ListFolder(const AnsiString& folder, std::vector<TEntry>& entries) const;
    void ShowEntries(std::vector<TEntry> entries);
    void FillFolderBox();
    [[nodiscard]] std::vector<AnsiString> Masks() const;
    [[nodiscard]] const TEntry* SelectedEntry() const;
    [[nodiscard]] AnsiString WithDefaultExt(const AnsiString& path) const;
    // Ends the dialog with `path` once the options' checks let it.
    void Choose(const AnsiString& path);
    void Refuse(const AnsiString& text);

    void OpenButtonClick(TObject* sender);
    void UpButtonClick(TObject* sender);
    void FolderBoxChange(TObject* sender);
    void FilterBoxChange(TObject* sender);
    void FileListDblClick(TObject* sender);
    void FileListSelectItem(TObject* sender, TListItem* item, bool selected);
    void FileListKeyDown(TObject* sender, WORD& key, TShiftState shift);
    void FormShow(TObject* sender);

    TDialogRequest request_;
    TImageList* icons_ = nullptr;
    std::vector<TEntry> entries_;
    std::vector<AnsiString> folderChain_;
    AnsiString folder_;
    AnsiString typedMask_;
    AnsiString chosen_;
};

// Runs the file dialog window for a request and answers it (the dialog
// service's route on a display, and the file dialogs' own window).
[[nodiscard]] TDialogAnswer RunFileDialog(const TDialogRequest& request);
