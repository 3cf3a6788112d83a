// TCustomPanel and TPanel: a container with an outer and an inner bevel, a
// border between them and a caption drawn in the middle; and Frame3D, the
// bevel drawing the panels, status bars and group boxes share.
#pragma once

#include "platform/classes/Alignment.h"
#include "platform/vcl/CustomControl.h"
#include "platform/vcl/Form.h"

class TCanvas;

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
const TTypeInfo& EnumTypeInfo(TBevelCut);
using TPanelBevel = TBevelCut;
using TBevelWidth = int;

// Draws `width` one-pixel rings inside `rect` (top-left in `topColor`,
// bottom-right in `bottomColor`) and shrinks `rect` by them.
void Frame3D(TCanvas* canvas, RECT& rect, TColor topColor, TColor bottomColor, int width);

class TCustomPanel : public TCustomControl {
    MG_CLASS(TCustomPanel, TCustomControl)

    // 185 x 41, raised outer bevel, button-face colour, a caption.
    explicit TCustomPanel(TComponent* owner);

    static void Publish(TPublisher<TCustomPanel>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    [[nodiscard]] TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut value);
    [[nodiscard]] TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut value);
    [[nodiscard]] int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int value);
    // bsNone or bsSingle (a one-pixel window frame).
    [[nodiscard]] TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle value);
    // Whether a change of size paints the whole panel again (through the
    // virtual Invalidate, so a panel that keeps a picture of itself draws it
    // anew); without it only the bevels along the moved edges are.
    [[nodiscard]] bool FullRepaint() const { return fullRepaint_; }
    void SetFullRepaint(bool value) { fullRepaint_ = value; }
    [[nodiscard]] bool Locked() const { return locked_; }
    void SetLocked(bool value) { locked_ = value; }
    [[nodiscard]] bool UseDockManager() const { return useDockManager_; }
    void SetUseDockManager(bool value) { useDockManager_ = value; }
    [[nodiscard]] bool DockSite() const { return dockSite_; }
    void SetDockSite(bool value) { dockSite_ = value; }
    [[nodiscard]] bool ParentBackground() const { return parentBackground_; }
    void SetParentBackground(bool value) { parentBackground_ = value; }
    // A caption wider than the panel breaks into lines at its blanks, the
    // block of lines centred between the top and bottom bevels; without it
    // the caption is one line, cut at the panel's edges.
    [[nodiscard]] bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool value);

protected:
    void Paint() override;
    void CreateParams(TCreateParams& params) override;
    // Children are aligned inside the bevels and the border.
    void AdjustClientRect(RECT& rect) override;
    [[nodiscard]] int BevelsWidth() const;

    void CMTextChanged(TMessage& message);
    void WMWindowPosChanged(TMessage& message);

private:
    TAlignment alignment_ = taCenter;
    TBevelCut bevelInner_ = bvNone;
    TBevelCut bevelOuter_ = bvRaised;
    int bevelWidth_ = 1;
    TFormBorderStyle borderStyle_ = bsNone;
    bool fullRepaint_ = true;
    bool locked_ = false;
    bool useDockManager_ = false;
    bool dockSite_ = false;
    bool parentBackground_ = false;
    bool wordWrap_ = false;
};

class TPanel : public TCustomPanel {
    MG_CLASS(TPanel, TCustomPanel)

    explicit TPanel(TComponent* owner) : TCustomPanel(owner) {}
};
