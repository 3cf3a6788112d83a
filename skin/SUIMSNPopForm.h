// The pop-up notifier: a small always-on-top notice window that slides up at
// the bottom-right corner of the work area with a title and a message over a
// fixed background picture, and hides again after a set time, on a click or
// on its close cross.
#pragma once

#include "platform/classes/Component.h"
#include "platform/classes/Event.h"
#include "platform/vcl/Form.h"

#include <cstdint>
#include <memory>

class TBitmap;
class TFont;
class TLabel;
class TTimer;

// The notice window. Ownership: owns its labels, timer and background.
class TfrmMSNPopForm : public TForm {
    MG_CLASS(TfrmMSNPopForm, TForm)

    explicit TfrmMSNPopForm(TComponent* owner);
    ~TfrmMSNPopForm() override;

    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    // Puts the window on top, slides it in (or shows it where sliding is not
    // to be had) and notes the time.
    void ShowNotice();
    // Hides the window: at once after the close cross, else sliding out.
    void HideNotice();

    TLabel* lbl_title = nullptr;
    TLabel* lbl_text = nullptr;
    TTimer* Timer1 = nullptr;

    int animateTime = 400;
    int stayTime = 2000;
    bool clickHide = false;
    // Fired whenever the window hides.
    TNotifyEvent OnHidden;

    // The flags of the last slide asked for: 0 when the last change was
    // made at once.
    [[nodiscard]] DWORD LastAnimation() const { return lastAnimation_; }
    [[nodiscard]] std::uint32_t ShowTick() const { return showTick_; }

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void WMPrintClient(TMessage& message);
    void WMEraseBkgnd(TMessage& message);

private:
    void TimerTick(TObject* sender);
    void LabelMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    // A press at (x, y) of the client area: the close cross, or a click
    // that hides the window with click-hide.
    void Press(TMouseButton button, int x, int y);
    void PaintTo(HDC dc);

    std::unique_ptr<TBitmap> background_;
    bool closedByCross_ = false;
    std::uint32_t showTick_ = 0;
    DWORD lastAnimation_ = 0;
};

// The component that shows the notice. Ownership: owns its window and fonts.
class TsuiMSNPopForm : public TComponent {
    MG_CLASS(TsuiMSNPopForm, TComponent)

    explicit TsuiMSNPopForm(TComponent* owner);
    ~TsuiMSNPopForm() override;

    static void Publish(TPublisher<TsuiMSNPopForm>& p);

    // Fills the window, fires OnShow, places it (at the work area's bottom
    // right with AutoPosition, else at PositionX, PositionY), shows it and
    // starts its timer.
    void Popup();
    // Stops the timer and hides the window.
    void Close();

    [[nodiscard]] int AnimateTime() const { return animateTime_; }
    void SetAnimateTime(int value) { animateTime_ = value; }
    [[nodiscard]] int StayTime() const { return stayTime_; }
    void SetStayTime(int value) { stayTime_ = value; }
    [[nodiscard]] int PositionX() const { return positionX_; }
    void SetPositionX(int value) { positionX_ = value; }
    [[nodiscard]] int PositionY() const { return positionY_; }
    void SetPositionY(int value) { positionY_ = value; }
    [[nodiscard]] bool AutoPosition() const { return autoPosition_; }
    void SetAutoPosition(bool value) { autoPosition_ = value; }
    [[nodiscard]] bool ClickHide() const { return clickHide_; }
    void SetClickHide(bool value) { clickHide_ = value; }
    [[nodiscard]] AnsiString Title() const { return title_; }
    void SetTitle(const AnsiString& value) { title_ = value; }
    [[nodiscard]] AnsiString MessageText() const { return messageText_; }
    void SetMessageText(const AnsiString& value) { messageText_ = value; }
    [[nodiscard]] TFont* TitleFont() const { return titleFont_.get(); }
    void SetTitleFont(TFont* value);
    [[nodiscard]] TFont* MessageFont() const { return messageFont_.get(); }
    void SetMessageFont(TFont* value);

    [[nodiscard]] TfrmMSNPopForm* Window() const { return window_; }

    TNotifyEvent OnTitleClick;
    TNotifyEvent OnClick;
    TNotifyEvent OnClose;
    TNotifyEvent OnShow;

private:
    void TitleClicked(TObject* sender);
    void TextClicked(TObject* sender);
    void WindowHidden(TObject* sender);

    TfrmMSNPopForm* window_ = nullptr;
    int animateTime_ = 400;
    int stayTime_ = 2000;
    int positionX_ = 0;
    int positionY_ = 0;
    bool autoPosition_ = true;
    bool clickHide_ = false;
    AnsiString title_;
    AnsiString messageText_;
    std::unique_ptr<TFont> titleFont_;
    std::unique_ptr<TFont> messageFont_;
};
