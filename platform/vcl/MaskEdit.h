// TCustomMaskEdit and TMaskEdit: an edit with an optional input mask. With
// no EditMask it is exactly the edit (the program's password fields). With
// one, the text keeps the mask's shape: every position is a literal or a
// place for one kind of character, empty places show the blank character,
// typing fills the place at the caret (skipping literals) when the character
// fits, Backspace and Delete empty places, and leaving the control with a
// required place empty raises EDBEditError.
//
// Mask: "<positions>[;<save literals 0|1>[;<blank>]]". Positions: L / l a
// letter (required / optional), A / a a letter or digit, C / c any
// character, 0 / 9 a digit, # a digit or sign; > upper case and < lower case
// from there on, <> neither; \ makes the next character a literal; ! is
// accepted and ignored; every other character is a literal. With a mask,
// Text is the shown text (blanks included).
#pragma once

#include "platform/rtl/Exception.h"
#include "platform/vcl/Edit.h"

#include <vector>

class EDBEditError : public Exception {
    using Exception::Exception;
};

class TCustomMaskEdit : public TCustomEdit {
    MG_CLASS(TCustomMaskEdit, TCustomEdit)

    explicit TCustomMaskEdit(TComponent* owner) : TCustomEdit(owner) {}

    static void Publish(TPublisher<TCustomMaskEdit>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] const AnsiString& EditMask() const { return editMask_; }
    // Reshapes the present text into the mask.
    void SetEditMask(const AnsiString& value);
    [[nodiscard]] bool IsMasked() const { return !positions_.empty(); }
    // The text without the blanks and, unless the mask saves them, the literals.
    [[nodiscard]] AnsiString UnmaskedText() const;
    // Raises EDBEditError when a required place is empty.
    void ValidateEdit();

    void DefaultHandler(TMessage& message) override;

protected:
    void DoExit() override;

private:
    struct TPosition {
        bool Literal = false;
        char Ch = ' ';  // the literal, or the mask character
        int Case = 0;   // -1 lower, 0 as typed, 1 upper
    };

    [[nodiscard]] bool Fits(const TPosition& position, char& ch) const;
    [[nodiscard]] int NextPlace(int from) const;
    [[nodiscard]] int PreviousPlace(int before) const;
    [[nodiscard]] AnsiString Blanked(int start, int end) const;
    [[nodiscard]] bool TypeChar(char ch);

    AnsiString editMask_;
    std::vector<TPosition> positions_;
    bool saveLiterals_ = true;
    char blank_ = '_';
};

class TMaskEdit : public TCustomMaskEdit {
    MG_CLASS(TMaskEdit, TCustomMaskEdit)

    explicit TMaskEdit(TComponent* owner) : TCustomMaskEdit(owner) {}
};
