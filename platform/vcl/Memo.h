// TCustomMemo and TMemo: the multi-line edit. Lines is a TStrings bound to
// the control's text: its lines are the text's hard lines (CR LF, or a lone
// LF), not the wrapped lines on screen, and a line end at the very end of
// the text starts no further line. Changing Lines edits the text in place
// (OnChange fires, no CM_TEXTCHANGED), as typing would, but cannot be undone.
//
// ScrollBars give the window its scroll bars; they carry the memo's scroll
// state (vertical in lines, horizontal in pixels), stay visible and turn
// disabled when there is nothing to scroll, and WM_VSCROLL / WM_HSCROLL
// scroll the text. WordWrap wraps at the formatting rectangle unless a
// horizontal bar is shown.
//
// Ownership: the memo owns its Lines object.
#pragma once

#include "platform/classes/Alignment.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Edit.h"

class TCustomMemo;

// The lines of a memo.
class TMemoStrings : public TStrings {
public:
    explicit TMemoStrings(TCustomMemo* memo) : memo_(memo) {}

    [[nodiscard]] int Count() const override;
    [[nodiscard]] AnsiString Strings(int index) const override;
    void Put(int index, const AnsiString& s) override;
    void Insert(int index, const AnsiString& s) override;
    void Delete(int index) override;
    void Clear() override;

protected:
    // A batch of changes lays the memo out once, at its end.
    void SetUpdateState(bool updating) override;

private:
    // Where each hard line starts and how long it is (without its break).
    struct TSpan {
        int Start;
        int Length;
    };
    [[nodiscard]] std::vector<TSpan> Spans() const;
    [[nodiscard]] std::vector<TSpan> CheckedSpans(int index) const;

    TCustomMemo* memo_;
};

class TCustomMemo : public TCustomEdit {
    MG_CLASS(TCustomMemo, TCustomEdit)

    // 185 x 89, word wrap on, no scroll bars.
    explicit TCustomMemo(TComponent* owner);
    ~TCustomMemo() override;

    static void Publish(TPublisher<TCustomMemo>& p);

    [[nodiscard]] TStrings* Lines() const { return lines_.get(); }
    void SetLines(TStrings* value);
    [[nodiscard]] TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    [[nodiscard]] TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle value);
    [[nodiscard]] bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool value);
    [[nodiscard]] bool WantReturns() const { return wantReturns_; }
    void SetWantReturns(bool value) { wantReturns_ = value; }
    [[nodiscard]] bool WantTabs() const { return wantTabs_; }
    void SetWantTabs(bool value) { wantTabs_ = value; }

protected:
    void CreateParams(TCreateParams& params) override;
    [[nodiscard]] bool WantsReturns() override { return wantReturns_; }
    [[nodiscard]] bool WantsTabs() override { return wantTabs_; }

private:
    friend class TMemoStrings;

    std::unique_ptr<TMemoStrings> lines_;
    TAlignment alignment_ = taLeftJustify;
    TScrollStyle scrollBars_ = ssNone;
    bool wordWrap_ = true;
    bool wantReturns_ = true;
    bool wantTabs_ = false;
};

class TMemo : public TCustomMemo {
    MG_CLASS(TMemo, TCustomMemo)

    explicit TMemo(TComponent* owner) : TCustomMemo(owner) {}
};
