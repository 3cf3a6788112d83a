// Skinned group boxes: TsuiCustomGroupBox is a framed container on the
// picture panel with its caption set into the top border, drawn in the
// theme's control border and font colours; TsuiGroupBox publishes it. The
// caption is the group box's own: the control text stays a single blank so
// the picture panel draws none.
#pragma once

#include "skin/SUIImagePanel.h"

// ============================================================================
// TsuiCustomGroupBox, TsuiGroupBox
// ============================================================================

// FileTheme is a weak reference; when that component goes, the group box
// and its skinned children draw in DeepBlue.
class TsuiCustomGroupBox : public TsuiCustomPanel {
    MG_CLASS(TsuiCustomGroupBox, TsuiCustomPanel)

    // 185 x 105, parent colour, opaque, the owner form's style.
    explicit TsuiCustomGroupBox(TComponent* owner);

    static void Publish(TPublisher<TsuiCustomGroupBox>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] const AnsiString& Caption() const { return caption_; }
    void SetCaption(const AnsiString& value);
    [[nodiscard]] TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor value);
    [[nodiscard]] TsuiUIStyle UIStyle() const { return uiStyle_; }
    // Stores and runs UpdateUIStyle, which overwrites the border and font
    // colours.
    void SetUIStyle(TsuiUIStyle value);
    [[nodiscard]] TsuiFileTheme* FileTheme() const { return fileTheme_; }
    void SetFileTheme(TsuiFileTheme* value);

    void Notification(TComponent* component, TOperation operation) override;

protected:
    void Paint() override;
    // Children sit 3 pixels inside the frame and below the caption.
    void AdjustClientRect(RECT& rect) override;
    // The area the check and radio groups arrange their items in.
    [[nodiscard]] RECT GetClient();
    // Passes the style to the skinned children and reads the border and
    // font colours.
    virtual void UpdateUIStyle(TsuiUIStyle style, TsuiFileTheme* fileTheme);

    void CMTextChanged(TMessage& message);
    void CMFontChanged(TMessage& message);

    // |Font.Height|: the caption line.
    [[nodiscard]] int FontLineHeight() const;

private:
    TColor borderColor_ = clBlack;
    AnsiString caption_;
    TsuiFileTheme* fileTheme_ = nullptr;
    TsuiUIStyle uiStyle_ = DeepBlue;
};

class TsuiGroupBox : public TsuiCustomGroupBox {
    MG_CLASS(TsuiGroupBox, TsuiCustomGroupBox)

    using TsuiCustomGroupBox::TsuiCustomGroupBox;
};
