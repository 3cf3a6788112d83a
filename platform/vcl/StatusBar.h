// TStatusBar: a bar at the bottom of a form with panels (text or owner
// drawn, with bevels) or one simple text, and a size grip at its right end
// that sizes the form. Owner-drawn panels are painted by OnDrawPanel on the
// bar's Canvas, given the panel's rectangle.
//
// Contents: TStatusPanel | TStatusPanels | TStatusBar
#pragma once

#include "platform/classes/Alignment.h"
#include "platform/classes/Collection.h"
#include "platform/vcl/CustomControl.h"

#include <memory>

class TStatusBar;

enum TStatusPanelStyle { psText, psOwnerDraw };
const TTypeInfo& EnumTypeInfo(TStatusPanelStyle);
enum TStatusPanelBevel { pbNone, pbLowered, pbRaised };
const TTypeInfo& EnumTypeInfo(TStatusPanelBevel);

class TStatusPanel : public TCollectionItem {
    MG_CLASS(TStatusPanel, TCollectionItem)

    explicit TStatusPanel(TCollection* collection);

    static void Publish(TPublisher<TStatusPanel>& p);
    void Assign(TPersistent* source) override;

    [[nodiscard]] const AnsiString& Text() const { return text_; }
    void SetText(const AnsiString& value);
    [[nodiscard]] int Width() const { return width_; }
    void SetWidth(int value);
    [[nodiscard]] TStatusPanelStyle Style() const { return style_; }
    void SetStyle(TStatusPanelStyle value);
    [[nodiscard]] TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    [[nodiscard]] TStatusPanelBevel Bevel() const { return bevel_; }
    void SetBevel(TStatusPanelBevel value);

private:
    AnsiString text_;
    int width_ = 50;
    TStatusPanelStyle style_ = psText;
    TAlignment alignment_ = taLeftJustify;
    TStatusPanelBevel bevel_ = pbLowered;
};

class TStatusPanels : public TCollection {
    MG_CLASS(TStatusPanels, TCollection)

    explicit TStatusPanels(TStatusBar* statusBar);

    [[nodiscard]] TStatusPanel* Add() { return static_cast<TStatusPanel*>(TCollection::Add()); }
    [[nodiscard]] TStatusPanel* Items(int index) const { return static_cast<TStatusPanel*>(TCollection::Items(index)); }
    [[nodiscard]] TStatusPanel* operator[](int index) const { return Items(index); }
    [[nodiscard]] TPersistent* GetOwner() override;

protected:
    void Update(TCollectionItem* item) override;

private:
    TStatusBar* statusBar_;
};

using TDrawPanelEvent = TDelegate<void(TStatusBar* StatusBar, TStatusPanel* Panel, const RECT& Rect)>;

class TStatusBar : public TCustomControl {
    MG_CLASS(TStatusBar, TCustomControl)

    // Aligned to the bottom, 19 pixels high, with a size grip.
    explicit TStatusBar(TComponent* owner);
    ~TStatusBar() override;

    static void Publish(TPublisher<TStatusBar>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] TStatusPanels* Panels() const { return panels_.get(); }
    void SetPanels(TStatusPanels* value);
    [[nodiscard]] bool SimplePanel() const { return simplePanel_; }
    void SetSimplePanel(bool value);
    [[nodiscard]] const AnsiString& SimpleText() const { return simpleText_; }
    void SetSimpleText(const AnsiString& value);
    [[nodiscard]] bool SizeGrip() const { return sizeGrip_; }
    void SetSizeGrip(bool value);
    [[nodiscard]] bool UseSystemFont() const { return useSystemFont_; }
    void SetUseSystemFont(bool value) { useSystemFont_ = value; }
    [[nodiscard]] bool AutoHint() const { return autoHint_; }
    void SetAutoHint(bool value) { autoHint_ = value; }

    // The rectangle of panel `index` (the last panel takes the rest).
    [[nodiscard]] RECT PanelRect(int index);
    // The grip's rectangle; empty without one.
    [[nodiscard]] RECT GripRect();

    TDrawPanelEvent OnDrawPanel;
    [[nodiscard]] TDrawPanelEvent GetOnDrawPanel() const { return OnDrawPanel; }
    void SetOnDrawPanel(const TDrawPanelEvent& e) { OnDrawPanel = e; }

protected:
    // A new width or height paints the bar whole: the last panel and the
    // grip follow the right edge.
    void CreateParams(TCreateParams& params) override;
    void Paint() override;
    virtual void DrawPanel(TStatusPanel* panel, const RECT& rect);
    // Whether the grip shows: none while the form is maximised.
    [[nodiscard]] bool GripShown();
    // Whether the grip can size the form now (a sizeable, normal form).
    [[nodiscard]] bool GripActive();

    void WMNCHitTest(TMessage& message);
    void WMNCLButtonDown(TMessage& message);
    void WMSetCursor(TMessage& message);

private:
    std::unique_ptr<TStatusPanels> panels_;
    bool simplePanel_ = false;
    AnsiString simpleText_;
    bool sizeGrip_ = true;
    bool useSystemFont_ = true;
    bool autoHint_ = false;
};
