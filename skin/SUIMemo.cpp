// The skinned memo: theme and border.
#include "skin/SUIMemo.h"

#include "platform/classes/TypInfo.h"
#include "platform/win/User.h"
#include "skin/SUIMgr.h"
#include "skin/Suipublic.h"

TsuiMemo::TsuiMemo(TComponent* owner) : TCustomMemo(owner)
{
    TControlStyle style = ControlStyle();
    style << csOpaque;
    SetControlStyle(style);
    SetBorderStyle(bsNone);
    SetBorderWidth(2);
    SetUIStyle(GetSUIFormStyle(owner));
}

void TsuiMemo::Publish(TPublisher<TsuiMemo>& p)
{
    p.Property("FileTheme", &TsuiMemo::FileTheme, &TsuiMemo::SetFileTheme);
    p.Property("UIStyle", &TsuiMemo::UIStyle, &TsuiMemo::SetUIStyle);
    p.Color("BorderColor", &TsuiMemo::BorderColor, &TsuiMemo::SetBorderColor);
}

const TMessageMap& TsuiMemo::MessageMap()
{
    static const TMessageMap map(&TCustomMemo::MessageMap(), {
                                                                 OnMessage<&TsuiMemo::WMPaint>(WM_PAINT),
                                                                 OnMessage<&TsuiMemo::WMEraseBkgnd>(WM_ERASEBKGND),
                                                                 OnMessage<&TsuiMemo::WMLButtonDown>(WM_LBUTTONDOWN),
                                                                 OnMessage<&TsuiMemo::WMLButtonUp>(WM_LBUTTONUP),
                                                             });
    return map;
}

void TsuiMemo::SetUIStyle(TsuiUIStyle value)
{
    uiStyle_ = value;
    borderColor_ = SUIThemeColor(fileTheme_, uiStyle_, SUI_THEME::ControlBorderColor);
    Repaint();
}

void TsuiMemo::SetFileTheme(TsuiFileTheme* value)
{
    SUIAssignFileTheme(this, fileTheme_, value);
    SetUIStyle(uiStyle_);
}

void TsuiMemo::SetBorderColor(TColor value)
{
    borderColor_ = value;
    Repaint();
}

void TsuiMemo::Notification(TComponent* component, TOperation operation)
{
    inherited::Notification(component, operation);
    if (operation == opRemove && component == fileTheme_ && fileTheme_ != nullptr) {
        fileTheme_ = nullptr;
        SetUIStyle(DeepBlue);
    }
}

// The border lies in the non-client margin (BorderWidth), outside what the
// memo paints itself, so it is drawn again after every paint and erase.
void TsuiMemo::WMPaint(TMessage& message)
{
    Inherited<TsuiMemo>(message);
    if (HandleAllocated())
        DrawControlBorder(this, borderColor_, Color(), true);
}

void TsuiMemo::WMEraseBkgnd(TMessage& message)
{
    Inherited<TsuiMemo>(message);
    if (HandleAllocated())
        DrawControlBorder(this, borderColor_, Color(), true);
}

void TsuiMemo::WMLButtonDown(TMessage& message)
{
    leftButtonDown_ = true;
    Inherited<TsuiMemo>(message);
}

void TsuiMemo::WMLButtonUp(TMessage& message)
{
    leftButtonDown_ = false;
    Inherited<TsuiMemo>(message);
}
