// The open and save dialogs' window: its controls and layout, the folder
// listing, browsing and choosing.
//
// Contents: layout | building | listing | browsing | choosing | RunFileDialog
#include "platform/vcl/FileDialogForm.h"

#include "platform/rtl/Collation.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/FilterComboBox.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/ListView.h"
#include "platform/vcl/SpeedButton.h"

#include <algorithm>
#include <memory>

// ===== Layout ==============================================================

namespace {

// The client area at first (and at least, when the dialog may be sized).
constexpr int kClientWidth = 576;
constexpr int kClientHeight = 352;
// The gap kept at the client area's edges; it also separates the list's bottom from the file name
// row, as the list's height in BuildControls shows.
constexpr int kDialogMargin = 8;
// Where the boxes start, right of their labels.
constexpr int kBoxLeft = 96;
constexpr int kDialogButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kUpButtonSize = 23;
constexpr int kListTop = 38;
// The two rows under the list: file name and file type.
constexpr int kNameRowFromBottom = 62;
constexpr int kTypeRowFromBottom = 32;

// One column of the report-style file list; the widths in kColumns add up to 536 pixels, which
// fits the 560-pixel-wide list of the first client size.
struct TColumnSpec {
    const char* caption;
    int width;
    TAlignment alignment;
};

constexpr TColumnSpec kColumns[] = {
    {"Name", 226, taLeftJustify},
    {"Size", 80, taRightJustify},
    {"Type", 110, taLeftJustify},
    {"Modified", 120, taLeftJustify},
};

// Indexes into icons_, which MakeIcons fills in this order: the folder picture first, then the
// page.
constexpr int kFolderImage = 0;
constexpr int kFileImage = 1;

// The platform's error numbers FindFirst returns.
constexpr int kPathNotFound = 3;
constexpr int kAccessDenied = 5;

// OpenButtonClick uses this to tell a name from a mask: text holding '*' or '?' is listed by
// instead of chosen.
bool HasWildcard(const AnsiString& text)
{
    return text.find_first_of("*?") != AnsiString::npos;
}

// "12 KB": sizes in kilobytes, rounded up, with thousands separators.
AnsiString SizeText(std::int64_t size)
{
    // Rounds up, so a non-empty file shows at least 1 KB: 1 byte gives (1 + 1023) / 1024 = 1, 1024
    // gives 1, 1025 gives 2, and 0 bytes gives 0 KB.
    const std::int64_t kilobytes = (size + 1023) / 1024;
    // 1234567 bytes become 1206 kilobytes, shown as "1,206 KB" where the thousands separator is a
    // comma.
    return FormatFloat("#,##0", static_cast<double>(kilobytes)) + " KB";
}

// "EXE File" for "setup.exe", "File" for a name without an extension.
AnsiString TypeText(const AnsiString& name)
{
    const AnsiString ext = ExtractFileExt(name);
    // ExtractFileExt keeps the dot, so the size test asks for more than the dot alone: "notes."
    // gives "File", and "a.tar.gz" gives "GZ File" as only the last extension counts.
    return ext.size() > 1 ? AnsiUpperCase(ext.substr(1)) + " File" : AnsiString("File");
}

AnsiString DateText(std::int32_t fileDate)
{
    // A file date of zero or below leaves the Modified cell empty rather than formatting it.
    if (fileDate <= 0)
        return {};
    const TFormatSettings& settings = FormatSettings();
    return FormatDateTime(settings.ShortDateFormat + " " + settings.ShortTimeFormat, FileDateToDateTime(fileDate));
}

// A picture 16 pixels high, filled with the button face (speed button
// glyphs are copied as they are) or a key colour (image lists take it out).
std::unique_ptr<TBitmap> NewPicture(int width, TColor background)
{
    auto picture = std::make_unique<TBitmap>();
    picture->SetPixelFormat(pf24bit);
    picture->SetSize(width, 16);
    TCanvas* canvas = picture->Canvas();
    canvas->Brush()->SetColor(background);
    canvas->FillRect({0, 0, width, 16});
    return picture;
}

// The "Up One Level" arrow: a head pointing up over a stem that bends to
// the right, black and, for the disabled button, grey.
void DrawUpArrow(TCanvas* canvas, int left, TColor color)
{
    canvas->Pen()->SetColor(color);
    canvas->Brush()->SetColor(color);
    // Offsets from `left`: the head runs from (2,7) up to its point at (6,3) and down to (10,7);
    // the stem covers rows 7 to 12, and its foot reaches from column 5 to 14 over rows 10 to 13.
    canvas->Polygon({POINT{left + 2, 7}, POINT{left + 6, 3}, POINT{left + 10, 7}});
    canvas->FillRect({left + 5, 7, left + 8, 12});
    canvas->FillRect({left + 5, 10, left + 14, 13});
}

}  // namespace

// ===== Building ============================================================

TFileDialogForm::TFileDialogForm(TComponent* owner, const TDialogRequest& request) : TForm(owner), request_(request)
{
    request_.window = nullptr;
    SetName("FileDialogForm");
    SetCaption(request.caption);
    // Only a request with ofEnableSizing gets a sizeable frame; any other request gets a fixed
    // dialog border.
    SetBorderStyle(request.options.Contains(ofEnableSizing) ? bsSizeable : bsDialog);
    SetBorderIcons(TBorderIcons{biSystemMenu});
    SetPosition(poScreenCenter);
    SetClientWidth(kClientWidth);
    SetClientHeight(kClientHeight);
    BuildControls();
    // The minimum is taken after the client size is set and the controls are built, so the first
    // size is also the smallest the user can drag to.
    Constraints()->SetMinWidth(Width());
    Constraints()->SetMinHeight(Height());

    FilterBox->SetFilter(request.filter);
    // With no filter the box is emptied, so the next check finds no items and leaves its ItemIndex
    // alone.
    if (request.filter.empty())
        FilterBox->Items()->Clear();
    if (FilterBox->Items()->Count() > 0)
        FilterBox->SetItemIndex(std::clamp(request.filterIndex, 1, FilterBox->Items()->Count()) - 1);

    // The first folder: the file name's own, else InitialDir, else the
    // working folder, which relative names start from. In its own folder
    // the file goes by its name.
    folder_ = IncludeTrailingPathDelimiter(GetCurrentDir());
    // The name's folder and InitialDir are resolved against folder_, which at this point holds the
    // working folder, so relative paths start there.
    const AnsiString nameFolder = ExtractFilePath(request.value);
    const AnsiString ownFolder =
        nameFolder.empty() ? AnsiString() : IncludeTrailingPathDelimiter(ResolvePath(nameFolder));
    std::vector<AnsiString> candidates;
    if (!ownFolder.empty())
        candidates.push_back(ownFolder);
    if (!request.initialDir.empty())
        candidates.push_back(IncludeTrailingPathDelimiter(ResolvePath(request.initialDir)));
    candidates.push_back(folder_);
    candidates.push_back("/");
    // The first candidate whose listing is not refused as missing or denied becomes the folder
    // shown; "/" comes last as the final fallback, and any other FindFirst result counts as a
    // folder that can be shown.
    for (const AnsiString& candidate : candidates) {
        std::vector<TEntry> entries;
        const int found = ListFolder(candidate, entries);
        if (found == kPathNotFound || found == kAccessDenied)
            continue;
        folder_ = candidate;
        ShowEntries(std::move(entries));
        break;
    }
    // With the value "/home/u/a.txt" and "/home/u/" listed, the box shows "a.txt"; when another
    // folder was taken, the value stays whole so it still names the file.
    FileNameEdit->SetText(!ownFolder.empty() && folder_ == ownFolder ? ExtractFileName(request.value) : request.value);
    OnShow = TNotifyEvent::Bind<&TFileDialogForm::FormShow>(this);
}

TFileDialogForm::~TFileDialogForm() = default;

void TFileDialogForm::BuildControls()
{
    // Controls are placed for the first client size; their anchors move and stretch them when a
    // sizeable dialog changes size.
    const int w = kClientWidth;
    const int h = kClientHeight;
    // Places a label at the left margin; each caller passes a top 4 pixels below its box's, so the
    // caption lines up with the box's text.
    auto label = [this](const char* name, const AnsiString& caption, int top) {
        auto* l = New<TLabel>(this);
        l->SetName(name);
        l->SetParent(this);
        l->SetCaption(caption);
        l->SetLeft(kDialogMargin);
        l->SetTop(top);
        return l;
    };

    LookInLabel = label("LookInLabel", "Look &in:", kDialogMargin + 4);
    FolderBox = New<TComboBox>(this);
    FolderBox->SetName("FolderBox");
    FolderBox->SetParent(this);
    FolderBox->SetStyle(csDropDownList);
    // The box ends 4 pixels before the Up button: with a 576-pixel client it is 576 - 96 - 8 - 23
    // - 4 = 445 wide, running from 96 to 541, and the button starts at 545.
    FolderBox->SetBounds(kBoxLeft, kDialogMargin, w - kBoxLeft - kDialogMargin - kUpButtonSize - 4, 21);
    FolderBox->SetAnchors(TAnchors{akLeft, akTop, akRight});
    FolderBox->SetDropDownCount(16);
    FolderBox->OnChange = TNotifyEvent::Bind<&TFileDialogForm::FolderBoxChange>(this);
    LookInLabel->SetFocusControl(FolderBox);

    UpButton = New<TSpeedButton>(this);
    UpButton->SetName("UpButton");
    UpButton->SetParent(this);
    // The button runs from row 7 to 29 while the 21-pixel folder box runs from 8 to 29, so their
    // bottoms meet.
    UpButton->SetBounds(w - kDialogMargin - kUpButtonSize, kDialogMargin - 1, kUpButtonSize, kUpButtonSize - 1);
    UpButton->SetAnchors(TAnchors{akTop, akRight});
    UpButton->SetHint("Up One Level");
    UpButton->SetShowHint(true);
    UpButton->OnClick = TNotifyEvent::Bind<&TFileDialogForm::UpButtonClick>(this);
    {
        // A 32-pixel-wide glyph holding two 16-pixel pictures, the black arrow on the left and the
        // grey one on the right; SetNumGlyphs(2) makes the button split it in two.
        std::unique_ptr<TBitmap> glyph = NewPicture(32, clBtnFace);
        DrawUpArrow(glyph->Canvas(), 0, clBlack);
        DrawUpArrow(glyph->Canvas(), 16, clGrayText);
        UpButton->SetGlyph(glyph.get());
        UpButton->SetNumGlyphs(2);
    }

    // The icons are made before the list, which takes icons_ as its small images below.
    MakeIcons();
    FileList = New<TListView>(this);
    FileList->SetName("FileList");
    FileList->SetParent(this);
    // The list fills the space between the folder row and the name row: 352 - 38 - 62 - 8 = 244
    // pixels high, ending at 282, 8 pixels above the name row at 290.
    FileList->SetBounds(kDialogMargin, kListTop, w - 2 * kDialogMargin,
                        h - kListTop - kNameRowFromBottom - kDialogMargin);
    FileList->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
    FileList->SetViewStyle(vsReport);
    FileList->SetRowSelect(true);
    FileList->SetReadOnly(true);
    FileList->SetHideSelection(false);
    FileList->SetColumnClick(false);
    FileList->SetSmallImages(icons_);
    for (const TColumnSpec& spec : kColumns) {
        TListColumn* column = FileList->Columns()->Add();
        column->SetCaption(spec.caption);
        column->SetWidth(spec.width);
        column->SetAlignment(spec.alignment);
    }
    FileList->OnDblClick = TNotifyEvent::Bind<&TFileDialogForm::FileListDblClick>(this);
    FileList->OnSelectItem = TLVSelectItemEvent::Bind<&TFileDialogForm::FileListSelectItem>(this);
    FileList->OnKeyDown = TKeyEvent::Bind<&TFileDialogForm::FileListKeyDown>(this);

    // Leaves room for the buttons: 576 - 96 - 16 - 75 = 389, so the boxes end at 485 and the
    // buttons start at 493.
    const int boxWidth = w - kBoxLeft - 2 * kDialogMargin - kDialogButtonWidth;
    FileNameLabel = label("FileNameLabel", "File &name:", h - kNameRowFromBottom + 4);
    FileNameLabel->SetAnchors(TAnchors{akLeft, akBottom});
    FileNameEdit = New<TEdit>(this);
    FileNameEdit->SetName("FileNameEdit");
    FileNameEdit->SetParent(this);
    FileNameEdit->SetBounds(kBoxLeft, h - kNameRowFromBottom, boxWidth, 21);
    FileNameEdit->SetAnchors(TAnchors{akLeft, akRight, akBottom});
    FileNameLabel->SetFocusControl(FileNameEdit);

    FilterLabel = label("FilterLabel", "Files of &type:", h - kTypeRowFromBottom + 4);
    FilterLabel->SetAnchors(TAnchors{akLeft, akBottom});
    FilterBox = New<TFilterComboBox>(this);
    FilterBox->SetName("FilterBox");
    FilterBox->SetParent(this);
    FilterBox->SetBounds(kBoxLeft, h - kTypeRowFromBottom, boxWidth, 21);
    FilterBox->SetAnchors(TAnchors{akLeft, akRight, akBottom});
    FilterBox->OnChange = TNotifyEvent::Bind<&TFileDialogForm::FilterBoxChange>(this);
    FilterLabel->SetFocusControl(FilterBox);

    OpenButton = New<TButton>(this);
    OpenButton->SetName("OpenButton");
    OpenButton->SetParent(this);
    OpenButton->SetCaption(request_.kind == TDialogKind::SaveFile ? "&Save" : "&Open");
    // One pixel above the name row, so the 23-pixel button sits level with the 21-pixel edit.
    OpenButton->SetBounds(w - kDialogMargin - kDialogButtonWidth, h - kNameRowFromBottom - 1, kDialogButtonWidth,
                          kButtonHeight);
    OpenButton->SetAnchors(TAnchors{akRight, akBottom});
    // As the default button it takes Enter from the other controls, which routes Enter in the name
    // box and in the list through OpenButtonClick.
    OpenButton->SetDefault(true);
    OpenButton->OnClick = TNotifyEvent::Bind<&TFileDialogForm::OpenButtonClick>(this);

    CancelButton = New<TButton>(this);
    CancelButton->SetName("CancelButton");
    CancelButton->SetParent(this);
    CancelButton->SetCaption("Cancel");
    CancelButton->SetBounds(w - kDialogMargin - kDialogButtonWidth, h - kTypeRowFromBottom - 1, kDialogButtonWidth,
                            kButtonHeight);
    CancelButton->SetAnchors(TAnchors{akRight, akBottom});
    // Escape presses Cancel, and its modal result ends the dialog as cancelled without a handler.
    CancelButton->SetCancel(true);
    CancelButton->SetModalResult(mrCancel);

    // Tab order: the name, the type, the buttons, then the folder box and
    // the list, as the box the user types in comes first.
    int order = 0;
    for (TWinControl* control :
         std::initializer_list<TWinControl*>{FileNameEdit, FilterBox, OpenButton, CancelButton, FolderBox, FileList})
        control->SetTabOrder(order++);
}

void TFileDialogForm::MakeIcons()
{
    icons_ = New<TImageList>(this);
    icons_->SetName("FileIcons");
    // Pixels left in the key colour become transparent when AddMasked adds the picture.
    const TColor key = clFuchsia;
    {
        // A folder: a tab on the left over a yellow body.
        std::unique_ptr<TBitmap> folder = NewPicture(16, key);
        TCanvas* c = folder->Canvas();
        c->Pen()->SetColor(static_cast<TColor>(0x0080A0));
        c->Brush()->SetColor(static_cast<TColor>(0x40C8F0));
        c->Rectangle(1, 2, 7, 5);
        c->Rectangle(1, 4, 15, 14);
        icons_->AddMasked(folder.get(), key);
    }
    {
        // A page with its top right corner folded and lines of text.
        std::unique_ptr<TBitmap> file = NewPicture(16, key);
        TCanvas* c = file->Canvas();
        c->Pen()->SetColor(clGray);
        c->Brush()->SetColor(clWhite);
        c->Polygon({POINT{3, 1}, POINT{10, 1}, POINT{13, 4}, POINT{13, 15}, POINT{3, 15}});
        c->Polyline({POINT{10, 1}, POINT{10, 4}, POINT{13, 4}});
        // Four text lines at rows 6, 8, 10 and 12, each drawn from column 5 to 11.
        for (int y = 6; y <= 12; y += 2) {
            c->MoveTo(5, y);
            c->LineTo(11, y);
        }
        icons_->AddMasked(file.get(), key);
    }
}

void TFileDialogForm::FormShow(TObject*)
{
    // The name box comes first in the tab order and so takes the focus;
    // its text is selected, so typing replaces it.
    FileNameEdit->SelectAll();
}

// ===== Listing =============================================================

std::vector<AnsiString> TFileDialogForm::Masks() const
{
    // A mask typed in the name box overrides the filter's patterns until FilterBoxChange clears
    // it.
    const AnsiString patterns = !typedMask_.empty() ? typedMask_ : FilterBox->Mask();
    std::vector<AnsiString> masks;
    AnsiString::size_type start = 0;
    // The test is <= so the piece after the last ';' is read too: "*.txt; *.log;" gives "*.txt"
    // and "*.log", and empty pieces are dropped after trimming; with no masks at all, every file
    // passes.
    while (start <= patterns.size()) {
        auto end = patterns.find(';', start);
        if (end == AnsiString::npos)
            end = patterns.size();
        const AnsiString mask = Trim(patterns.substr(start, end - start));
        if (!mask.empty())
            masks.push_back(mask);
        start = end + 1;
    }
    return masks;
}

int TFileDialogForm::ListFolder(const AnsiString& folder, std::vector<TEntry>& entries) const
{
    entries.clear();
    const std::vector<AnsiString> masks = Masks();
    std::vector<TEntry> files;
    TSearchRec rec;
    int result = FindFirst(folder + "*", faDirectory, rec);
    // Kept apart because result ends nonzero once the loop finishes; callers judge the folder by
    // this first answer.
    const int first = result;
    for (; result == 0; result = FindNext(rec)) {
        const bool isFolder = (rec.Attr & faDirectory) != 0;
        // Folders pass whatever the masks, so the user can always browse into them.
        if (!isFolder && !masks.empty() &&
            std::none_of(masks.begin(), masks.end(), [&](const AnsiString& m) { return MatchesMask(rec.Name, m); }))
            continue;
        TEntry entry{rec.Name, isFolder, rec.Size, rec.Time, {}};
        // The collation key is built once per entry here, so the sort compares plain strings
        // instead of collating at every comparison.
        AppendAnsiSortKey(entry.name, cfIgnoreCase, entry.sortKey);
        (isFolder ? entries : files).push_back(std::move(entry));
    }
    FindClose(rec);
    // By name without regard to case (a key each, as a folder may hold
    // thousands), names equal but for case in a fixed order.
    auto byName = [](const TEntry& a, const TEntry& b) {
        const int order = a.sortKey.compare(b.sortKey);
        // Names with the same key ("Readme", "README") fall back to a case-sensitive comparison,
        // so their order is the same every time.
        return order != 0 ? order < 0 : CompareStr(a.name, b.name) < 0;
    };
    std::sort(entries.begin(), entries.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    // Folders come first, then the files, each group in its own sorted order.
    entries.insert(entries.end(), files.begin(), files.end());
    return first;
}

void TFileDialogForm::ShowEntries(std::vector<TEntry> entries)
{
    // Kept so that list item i shows entries_[i]; SelectedEntry and UpOneLevel rely on this match.
    entries_ = std::move(entries);
    TListItems* items = FileList->Items();
    items->BeginUpdate();
    items->Clear();
    for (const TEntry& entry : entries_) {
        TListItem* item = items->Add();
        item->SetCaption(entry.name);
        item->SetImageIndex(entry.folder ? kFolderImage : kFileImage);
        // The sub-items follow the columns after Name: size, type, modified; a folder gets no
        // size.
        item->SubItems()->Add(entry.folder ? AnsiString() : SizeText(entry.size));
        item->SubItems()->Add(entry.folder ? AnsiString("File Folder") : TypeText(entry.name));
        item->SubItems()->Add(DateText(entry.time));
    }
    items->EndUpdate();
    FileList->SetItemFocused(nullptr);
    if (items->Count() > 0)
        items->Item(0)->MakeVisible();
    FillFolderBox();
    // The root has no parent, so the Up button is disabled there; Backspace still calls
    // UpOneLevel, which returns early.
    UpButton->SetEnabled(folder_ != "/");
}

void TFileDialogForm::FillFolderBox()
{
    // "/", "/home", "/home/user": the folder shown and those above it.
    folderChain_.clear();
    folderChain_.push_back("/");
    // For "/home/user/" the slashes at 5 and 10 add "/home" and "/home/user"; starting at 1 skips
    // the root's slash, which is already added, and the trailing separator yields the folder
    // itself.
    for (AnsiString::size_type at = 1; at < folder_.size(); ++at) {
        if (folder_[at] == '/')
            folderChain_.push_back(folder_.substr(0, at));
    }
    TStrings* items = FolderBox->Items();
    items->BeginUpdate();
    items->Clear();
    for (const AnsiString& folder : folderChain_)
        items->Add(folder);
    items->EndUpdate();
    // Selects the last entry, the folder shown; FolderBoxChange maps any pick back through
    // folderChain_.
    FolderBox->SetItemIndex(static_cast<int>(folderChain_.size()) - 1);
}

// ===== Browsing ============================================================

AnsiString TFileDialogForm::ResolvePath(const AnsiString& typed) const
{
    const AnsiString normal = NormalizePath(typed);
    // A leading '/' or '\\', or a drive letter such as "C:", counts as absolute; any other text is
    // joined to the folder shown.
    const bool absolute =
        !typed.empty() && (typed[0] == '/' || typed[0] == '\\' || (typed.size() >= 2 && typed[1] == ':'));
    const AnsiString joined = absolute ? normal : NormalizePath(folder_ + normal);
    std::vector<AnsiString> parts;
    AnsiString::size_type start = 0;
    // Rebuilds the path part by part: "." and empty parts drop, and ".." removes the previous part
    // or does nothing at the root. With folder_ "/home/user/", "../docs/./a" gives "/home/docs/a",
    // and "/../.." gives "/".
    while (start <= joined.size()) {
        auto end = joined.find('/', start);
        if (end == AnsiString::npos)
            end = joined.size();
        const AnsiString part = joined.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    AnsiString path;
    for (const AnsiString& part : parts)
        path += "/" + part;
    return path.empty() ? AnsiString("/") : path;
}

bool TFileDialogForm::ChangeFolder(const AnsiString& folder)
{
    // ListFolder needs the trailing separator to append its "*".
    const AnsiString target = IncludeTrailingPathDelimiter(ResolvePath(folder));
    std::vector<TEntry> entries;
    const int found = ListFolder(target, entries);
    // Only a missing or denied folder is refused; any other FindFirst result shows the folder.
    if (found == kPathNotFound || found == kAccessDenied) {
        const AnsiString shown = ExcludeTrailingPathDelimiter(target);
        Refuse(found == kAccessDenied ? shown + " is not accessible.\n\nAccess is denied."
                                      : shown + "\nPath does not exist.\nCheck the path and try again.");
        // Puts the folder box back on the folder still shown, as a failed pick from it has already
        // changed its selection.
        FillFolderBox();
        return false;
    }
    // folder_ changes only after a listing is accepted, so a refusal leaves the old folder and
    // list untouched.
    folder_ = target;
    // A mask typed for one folder stays for the next, as the filter does.
    ShowEntries(std::move(entries));
    return true;
}

void TFileDialogForm::UpOneLevel()
{
    if (folder_ == "/")
        return;
    // For "/home/user/" this is "user", looked up again in the parent's listing.
    const AnsiString left = ExtractFileName(ExcludeTrailingPathDelimiter(folder_));
    // folder_ + ".." resolves to the parent: "/home/user/.." becomes "/home".
    if (!ChangeFolder(folder_ + ".."))
        return;
    // The folder just left stays selected, so Enter goes back into it.
    for (int i = 0; i < FileList->Items()->Count(); ++i) {
        if (entries_[static_cast<std::size_t>(i)].folder && entries_[static_cast<std::size_t>(i)].name == left) {
            TListItem* item = FileList->Items()->Item(i);
            FileList->SetSelected(item);
            FileList->SetItemFocused(item);
            item->MakeVisible();
            break;
        }
    }
}

void TFileDialogForm::UpButtonClick(TObject*)
{
    UpOneLevel();
}

void TFileDialogForm::FolderBoxChange(TObject*)
{
    const int index = FolderBox->ItemIndex();
    // Guards against no selection (-1) and against any index past folderChain_.
    if (index >= 0 && index < static_cast<int>(folderChain_.size()))
        ChangeFolder(folderChain_[static_cast<std::size_t>(index)]);
}

void TFileDialogForm::FilterBoxChange(TObject*)
{
    // A new filter drops the typed mask, so the filter's own patterns list the folder again.
    typedMask_.clear();
    std::vector<TEntry> entries;
    (void)ListFolder(folder_, entries);
    ShowEntries(std::move(entries));
}

const TFileDialogForm::TEntry* TFileDialogForm::SelectedEntry() const
{
    TListItem* item = FileList->Selected();
    if (item == nullptr)
        return nullptr;
    const int index = item->Index();
    // Maps the list item through its index into entries_; an index out of range gives nullptr.
    return index >= 0 && index < static_cast<int>(entries_.size()) ? &entries_[static_cast<std::size_t>(index)]
                                                                   : nullptr;
}

void TFileDialogForm::FileListSelectItem(TObject*, TListItem*, bool selected)
{
    const TEntry* entry = SelectedEntry();
    // Only files fill the name box; selecting a folder leaves the typed text as it is.
    if (selected && entry != nullptr && !entry->folder)
        FileNameEdit->SetText(entry->name);
}

void TFileDialogForm::FileListDblClick(TObject*)
{
    const TEntry* entry = SelectedEntry();
    if (entry == nullptr)
        return;
    if (entry->folder)
        ChangeFolder(folder_ + entry->name);
    else
        Choose(folder_ + entry->name);
}

void TFileDialogForm::FileListKeyDown(TObject*, WORD& key, TShiftState shift)
{
    // Only a bare Backspace goes up; zeroing the key keeps the list from handling it as well.
    if (key == VK_BACK && shift.Empty()) {
        UpOneLevel();
        key = 0;
    }
}

// ===== Choosing ============================================================

void TFileDialogForm::OpenButtonClick(TObject*)
{
    const TEntry* entry = SelectedEntry();
    const AnsiString text = Trim(FileNameEdit->Text());
    // Enter on a folder in the list enters it, whatever the box holds.
    if (entry != nullptr && entry->folder && (ActiveControl() == FileList || text.empty())) {
        // entry points into entries_, which ChangeFolder replaces, so its name is copied first and
        // entry is not used after the call.
        const AnsiString name = entry->name;
        ChangeFolder(folder_ + name);
        return;
    }
    // With an empty box and no folder to enter, nothing happens and the dialog stays.
    if (text.empty())
        return;
    // The name of the file selected in the list is that file, even when it
    // holds characters that would make a mask.
    if (entry != nullptr && !entry->folder && entry->name == text) {
        Choose(folder_ + text);
        return;
    }
    if (HasWildcard(text)) {
        const AnsiString folder = ExtractFilePath(text);
        if (!folder.empty() && !ChangeFolder(folder))
            return;
        typedMask_ = ExtractFileName(text);
        std::vector<TEntry> entries;
        (void)ListFolder(folder_, entries);
        ShowEntries(std::move(entries));
        // The mask stays in the box, selected, so the next name typed replaces it.
        FileNameEdit->SetText(typedMask_);
        FileNameEdit->SelectAll();
        return;
    }
    const AnsiString path = ResolvePath(text);
    // A typed folder is entered and the box emptied; if ChangeFolder refuses it, the text stays
    // for correction.
    if (DirectoryExists(path)) {
        if (ChangeFolder(path))
            FileNameEdit->SetText("");
        return;
    }
    // Any other text is taken as a file name, resolved to a full path, with the default extension
    // added when it applies.
    Choose(WithDefaultExt(path));
}

AnsiString TFileDialogForm::WithDefaultExt(const AnsiString& path) const
{
    // The path stays as it is when there is no DefaultExt, when it already has an extension, or
    // when a file of exactly that name exists.
    if (request_.defaultExt.empty() || !ExtractFileExt(path).empty() || FileExists(path))
        return path;
    // "report" with a DefaultExt of "txt" or ".txt" becomes "report.txt" either way.
    return path + (request_.defaultExt.front() == '.' ? request_.defaultExt : "." + request_.defaultExt);
}

void TFileDialogForm::Choose(const AnsiString& path)
{
    const TOpenOptions options = request_.options;
    const bool exists = FileExists(path);
    // The checks run in order and the first failure refuses: a missing file under ofFileMustExist,
    // then a missing folder under either option, then the overwrite question.
    if (options.Contains(ofFileMustExist) && !exists) {
        Refuse(ExtractFileName(path) + "\nFile not found.\nCheck the file name and try again.");
        return;
    }
    if ((options.Contains(ofPathMustExist) || options.Contains(ofFileMustExist)) &&
        !DirectoryExists(ExtractFilePath(path))) {
        Refuse(ExtractFilePath(path) + "\nPath does not exist.\nCheck the path and try again.");
        return;
    }
    // Only a save dialog with ofOverwritePrompt asks, and only for an existing file; any answer
    // but Yes keeps the dialog open.
    if (request_.kind == TDialogKind::SaveFile && exists && options.Contains(ofOverwritePrompt) &&
        MessageBox(path + " already exists.\nDo you want to replace it?", Caption(), MB_YESNO | MB_ICONEXCLAMATION,
                   Handle()) != IDYES)
        return;
    // Answer reports mrOk only when chosen_ is set as well as the modal result.
    chosen_ = path;
    SetModalResult(mrOk);
}

void TFileDialogForm::Refuse(const AnsiString& text)
{
    (void)MessageBox(text, Caption(), MB_OK | MB_ICONEXCLAMATION, HandleAllocated() ? Handle() : nullptr);
    // When the name box can take the focus, it gets it back after a refusal, with its text
    // selected for retyping.
    if (FileNameEdit->CanFocus()) {
        SetActiveControl(FileNameEdit);
        FileNameEdit->SelectAll();
    }
}

TDialogAnswer TFileDialogForm::Answer() const
{
    TDialogAnswer answer;
    // mrOk alone is not enough: chosen_ must also hold a path, which only Choose sets.
    if (ModalResult() == mrOk && !chosen_.empty()) {
        answer.result = mrOk;
        answer.value = chosen_;
        // ItemIndex counts from 0 and the answer from 1, matching the request's filterIndex.
        answer.filterIndex = FilterBox->ItemIndex() + 1;
    } else {
        answer.result = mrCancel;
        // A cancelled dialog answers with the file name it was given.
        answer.value = request_.value;
    }
    return answer;
}

// ===== RunFileDialog =======================================================

TDialogAnswer RunFileDialog(const TDialogRequest& request)
{
    // The form is freed when the unique_ptr goes out of scope, after Answer has been read from it.
    std::unique_ptr<TFileDialogForm> form(New<TFileDialogForm>(Application, request));
    form->ShowModal();
    return form->Answer();
}
