// TCustomEdit and TEdit: the text edit, single-line or (with ES_MULTILINE,
// the memo's base) multi-line. The control is its own edit window: its
// DefaultHandler does what the window system's edit class does, so a skin
// that hooks WindowProc or a subclass handler that calls the inherited
// handling ends in the same place as a message sent to the window.
//
// What it keeps: the text (the control's Text), a selection as an anchor and
// a caret (SelStart is the smaller, SelLength the distance), one level of
// undo (undoing twice redoes), the modified flag, a limit, a password
// character, a character case, read-only, and the formatting rectangle
// (EM_GETRECT / EM_SETRECT / EM_SETRECTNP; a new size brings back the default
// one, the client area inside the margins). Multi-line edits lay the text out
// in lines at CR LF (and at a lone LF) and, without ES_AUTOHSCROLL and
// WS_HSCROLL, wrap at word boundaries; their window scroll bars carry the
// real scroll state (vertical in lines, horizontal in pixels) and
// WM_VSCROLL / WM_HSCROLL move the text.
//
// Without a PopupMenu, a right click or the menu key shows the edit's own
// menu: Undo, Cut, Copy, Paste, Delete and Select All, each enabled when it
// can act.
//
// Change events: Change (OnChange) runs whenever the text really changes,
// from the user, from EM_* and clipboard messages and from code (Text,
// WM_SETTEXT), never when the new text equals the old and never while the
// control is being read from a form file. Code writes also send
// CM_TEXTCHANGED after Change.
//
// Contents: types | TCustomEdit | TEdit
#pragma once

#include "platform/vcl/Form.h"
#include "platform/vcl/WinControl.h"

#include <array>
#include <memory>
#include <vector>

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
const TTypeInfo& EnumTypeInfo(TEditCharCase);

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
const TTypeInfo& EnumTypeInfo(TScrollStyle);

// The default margins inside the client area, left and right, in pixels.
inline constexpr int kEditDefaultMargin = 1;

class TCustomEdit : public TWinControl {
    MG_CLASS(TCustomEdit, TWinControl)

    // 121 x 21, a white single-line edit with a sunken border.
    explicit TCustomEdit(TComponent* owner);
    ~TCustomEdit() override;

    static void Publish(TPublisher<TCustomEdit>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    // --- Properties ---------------------------------------------------------
    [[nodiscard]] bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool value) { autoSelect_ = value; }
    [[nodiscard]] bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value) { autoSize_ = value; }
    // bsSingle (a sunken client edge) or bsNone.
    [[nodiscard]] TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle value);
    [[nodiscard]] TEditCharCase CharCase() const { return charCase_; }
    // Converts the present text as well.
    void SetCharCase(TEditCharCase value);
    [[nodiscard]] bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool value);
    // 0: no limit. Limits typing and pasting, not text set by code.
    [[nodiscard]] int MaxLength() const { return maxLength_; }
    void SetMaxLength(int value);
    [[nodiscard]] bool OEMConvert() const { return oemConvert_; }
    void SetOEMConvert(bool value) { oemConvert_ = value; }
    // '\0': the text shows as it is.
    [[nodiscard]] char PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(char value);
    [[nodiscard]] bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value);
    [[nodiscard]] bool Modified() const { return modified_; }
    void SetModified(bool value) { modified_ = value; }
    [[nodiscard]] bool CanUndo() const { return undoValid_; }

    // --- Selection ----------------------------------------------------------
    [[nodiscard]] int SelStart() const;
    // Places the caret there with nothing selected.
    void SetSelStart(int value);
    [[nodiscard]] int SelLength() const;
    // Selects from SelStart.
    void SetSelLength(int value);
    [[nodiscard]] AnsiString SelText() const;
    // Replaces the selection (a change that can be undone).
    void SetSelText(const AnsiString& value);
    void SelectAll();
    void ClearSelection();

    // --- Clipboard and undo -------------------------------------------------
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    void Undo();
    void ClearUndo();
    void Clear();

    // --- Layout (multi-line edits) -------------------------------------------
    // Lines as shown (wrapped lines count separately); at least 1.
    [[nodiscard]] int LineCount();
    // The first shown line.
    [[nodiscard]] int TopLine() const { return topLine_; }
    // The formatting rectangle in client coordinates.
    [[nodiscard]] RECT FormatRect();
    // The caret as (column, line) of the shown lines.
    [[nodiscard]] POINT CaretPos();

    TNotifyEvent OnChange;
    [[nodiscard]] TNotifyEvent GetOnChange() const { return OnChange; }
    void SetOnChange(const TNotifyEvent& e) { OnChange = e; }

    // A refused key is shown as well as heard: a balloon under the edit
    // (TEditBalloon) with `title` over `text`, which names what the edit
    // takes; gone after a few seconds, at the next key or when the edit
    // loses the focus. A number edit (ES_NUMBER) shows its own at a key
    // that is no digit.
    void ShowBalloonTip(const AnsiString& title, const AnsiString& text);
    void HideBalloonTip();

    void DefaultHandler(TMessage& message) override;

protected:
    // Fires OnChange.
    virtual void Change();
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void TextChanged() override;
    void DoEnter() override;
    // The window style (from the window, or CreateParams before there is one).
    [[nodiscard]] DWORD EditStyle();
    [[nodiscard]] bool IsMultiLine() { return (EditStyle() & ES_MULTILINE) != 0; }
    // Recomputes the lines and the scroll state after the text or the size changed.
    void TextLayoutChanged();
    // The scroll bars the window shows get the edit's state.
    void UpdateScrollState();
    // Whether Enter inserts a line break and Tab a tab (the memo decides).
    [[nodiscard]] virtual bool WantsReturns() { return true; }
    [[nodiscard]] virtual bool WantsTabs() { return false; }
    // The alignment in the window style (ES_LEFT, ES_CENTER or ES_RIGHT).
    [[nodiscard]] DWORD AlignmentStyle();
    // While locked (nested), changes leave the scroll position and the
    // scroll bars alone; the last unlock brings the caret into view once.
    void LockLayout(bool locked);
    // Replaces `length` characters at `start` with `text` as a change that
    // cannot be undone and knows no limit (the memo's Lines); the caret
    // goes after the new text. Runs Change when the text changed.
    void ReplaceRange(int start, int length, const AnsiString& text);

    void WMLButtonDown(TMessage& message);
    void WMLButtonDblClk(TMessage& message);
    void WMMouseMove(TMessage& message);
    void WMLButtonUp(TMessage& message);
    void WMGetDlgCode(TMessage& message);
    void WMSetFocus(TMessage& message);
    void WMKillFocus(TMessage& message);
    void WMKeyDown(TMessage& message);
    void CMFontChanged(TMessage& message);
    void CMEnabledChanged(TMessage& message);

private:
    struct TLine {
        int Start;   // index of the first character
        int Length;  // characters shown, without the line break
        int Width;   // pixels
    };

    // --- The edit window's behaviour (DefaultHandler) --------------------------
    bool HandleEditMessage(TMessage& message);
    void PaintEdit(HDC dc);
    void KeyDownEdit(WORD key);
    void CharEdit(char ch);
    void ScrollMessage(int bar, WORD code, int thumb);
    // The edit's own context menu (Undo, Cut, Copy, Paste, Delete, Select
    // All) at a screen point, or at the caret for (-1, -1).
    void ShowEditMenu(int x, int y);

    // --- Text changes -----------------------------------------------------------
    // Replaces the selection with `text` as the user would (limit, case,
    // read-only apply when `fromUser`); returns whether anything changed.
    bool ReplaceSelection(AnsiString text, bool canUndo, bool fromUser, bool typing);
    // Sets the text without CM_TEXTCHANGED and runs Change.
    void CommitText(const AnsiString& text);
    void SaveUndo();
    [[nodiscard]] AnsiString ApplyCase(AnsiString text) const;
    void SetSelection(int anchor, int caret, bool scrollToCaret = true);

    // --- Layout -------------------------------------------------------------------
    void EnsureMetrics();
    void EnsureLayout();
    [[nodiscard]] int CharWidth(char ch) const;
    [[nodiscard]] int TextWidth(int start, int length) const;
    [[nodiscard]] int LineOfChar(int index);
    [[nodiscard]] int LineLeft(const TLine& line);
    [[nodiscard]] POINT PosFromChar(int index);
    [[nodiscard]] int CharFromPos(int x, int y);
    [[nodiscard]] int VisibleLines();
    void ScrollToCaret();
    void SetTopLine(int line);
    void SetScrollX(int x);
    [[nodiscard]] int WordStart(int index) const;
    [[nodiscard]] int WordEnd(int index) const;
    [[nodiscard]] bool Wraps();

    int anchor_ = 0;
    int caret_ = 0;
    bool autoSelect_ = true;
    bool autoSize_ = true;
    TFormBorderStyle borderStyle_ = bsSingle;
    TEditCharCase charCase_ = ecNormal;
    bool hideSelection_ = true;
    int maxLength_ = 0;
    bool oemConvert_ = false;
    char passwordChar_ = '\0';
    bool readOnly_ = false;
    bool modified_ = false;

    // One level of undo: the text and selection before the last change.
    AnsiString undoText_;
    int undoAnchor_ = 0;
    int undoCaret_ = 0;
    bool undoValid_ = false;
    bool typingRun_ = false;  // the last change was typing at the caret

    RECT formatRect_{};
    bool formatRectSet_ = false;
    int leftMargin_ = kEditDefaultMargin;
    int rightMargin_ = kEditDefaultMargin;

    std::array<int, 256> charWidths_{};
    int lineHeight_ = 0;
    bool metricsValid_ = false;
    std::vector<TLine> lines_;
    bool layoutValid_ = false;
    int topLine_ = 0;
    int scrollX_ = 0;
    bool selecting_ = false;
    bool updatingScroll_ = false;
    int layoutLock_ = 0;
};

class TEdit : public TCustomEdit {
    MG_CLASS(TEdit, TCustomEdit)

    explicit TEdit(TComponent* owner) : TCustomEdit(owner) {}
};
