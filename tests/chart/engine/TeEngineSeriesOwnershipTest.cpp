// The axis panel's hold on its series: adding by class, freeing, exchanging
// (list, components and groups), the mouse over series and leaving the
// panel, legend series, streamed children and the legend symbol; the
// published axes, custom axes and pages; and a shape's picture filters
// working on what shows through it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/engine/TeEngine.h"
#include "chart/engine/TeeCustomShape.h"
#include "chart/engine/TeeFilters.h"
#include "chart/engine/TeeProcs.h"
#include "platform/classes/Reader.h"
#include "platform/classes/TextForm.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/ControlMessages.h"
#include "tests/chart/engine/ChartEngineTest.h"

namespace {

// Adds nothing to TCustomAxisPanel; it only gives the tests a panel type they can construct, with
// or without an owner.
class TPanel : public TCustomAxisPanel {
public:
    explicit TPanel(TComponent* owner = nullptr) : TCustomAxisPanel(owner) {}
};

// Answers a click on points inside its hot rectangle and counts the questions.
class THotSeries : public TChartSeries {
public:
    explicit THotSeries(TComponent* owner = nullptr) : TChartSeries(owner) {}
    // Every call is counted, so a test can tell which series the panel asked. A point inside Hot
    // answers 0 and anything else answers -1; with Hot left at {0, 0, 0, 0}, a question at (5, 5)
    // gets -1.
    int Clicked(int x, int y) override
    {
        ++Asked;
        return PointInRect(Hot, x, y) ? 0 : -1;
    }
    TRect Hot{0, 0, 0, 0};
    int Asked = 0;
};

// Two classes of their own, to add and free by class.
class TOtherSeries : public TChartSeries {
    // MG_CLASS is what provides the StaticClass() that the tests pass to AddSeries and
    // FreeAllSeries.
    MG_CLASS(TOtherSeries, TChartSeries)
    explicit TOtherSeries(TComponent* owner = nullptr) : TChartSeries(owner) {}
};

class TThirdSeries : public TChartSeries {
    MG_CLASS(TThirdSeries, TChartSeries)
    explicit TThirdSeries(TComponent* owner = nullptr) : TChartSeries(owner) {}
};

// Tells when it goes.
class TCountedSeries : public TChartSeries {
public:
    // The counter is held by reference, so it must outlive every series built on it. The
    // destructor counts each destruction, whoever deletes the series.
    TCountedSeries(TComponent* owner, int& freed) : TChartSeries(owner), freed_(freed) {}
    ~TCountedSeries() override { ++freed_; }

private:
    int& freed_;
};

// Records only series events and drops every other kind of TTeeEvent, so the expected list holds
// series events alone.
class TEventSpy : public TTestListener {
public:
    void TeeEvent(TTeeEvent* event) override
    {
        if (auto* s = dynamic_cast<TTeeSeriesEvent*>(event)) {
            Events.push_back(s->Event);
        }
    }
    std::vector<TChartSeriesEvent> Events;
};

// Keeps every chart event in the order it arrives.
class TLeaveTool : public TTeeCustomTool {
public:
    TLeaveTool() : TTeeCustomTool(nullptr) {}
    void ChartEvent(TChartToolEvent event) override { Events.push_back(event); }
    std::vector<TChartToolEvent> Events;
};

TEST(SeriesOwnership, AddSeriesByObjectAndByClass)
{
    TComponent form(nullptr);
    TPanel panel(&form);
    auto* own = new THotSeries(&form);
    EXPECT_EQ(panel.AddSeries(own), own);
    EXPECT_EQ(own->ParentChart(), &panel);
    EXPECT_EQ(panel.SeriesCount(), 1);

    // Created by class, the new series gets the panel's owner as its own owner, not the panel.
    TChartSeries* made = panel.AddSeries(TOtherSeries::StaticClass());
    ASSERT_NE(dynamic_cast<TOtherSeries*>(made), nullptr);
    EXPECT_EQ(made->Owner(), &form);
    EXPECT_EQ(made->ParentChart(), &panel);
    EXPECT_EQ(panel.GetSeries(1), made);
    // Not a series class: refused, nothing added.
    EXPECT_THROW((void)panel.AddSeries(TChartPen::StaticClass()), ChartException);
    // The refused class leaves the count at the two series added before it.
    EXPECT_EQ(panel.SeriesCount(), 2);
    // Both series leave the form's component list as they are freed, so only the panel remains
    // there.
    panel.FreeAllSeries();
    EXPECT_EQ(panel.SeriesCount(), 0);
    // Only the panel is left on the form.
    EXPECT_EQ(form.ComponentCount(), 1);
}

TEST(SeriesOwnership, ThePanelFreesItsSeries)
{
    int freed = 0;
    TComponent form(nullptr);
    auto* panel = new TPanel(&form);
    auto* owned = new TCountedSeries(&form, freed);
    // This series has no owner, yet the panel still frees it: freed reaches 3 after the panel is
    // deleted.
    auto* loose = new TCountedSeries(nullptr, freed);
    auto* early = new TCountedSeries(&form, freed);
    panel->AddSeries(owned);
    panel->AddSeries(early);
    panel->AddSeries(loose);
    // A series freed first leaves the panel's list and its owner's.
    delete early;
    EXPECT_EQ(freed, 1);
    ASSERT_EQ(panel->SeriesCount(), 2);
    EXPECT_EQ(panel->GetSeries(0), owned);
    EXPECT_EQ(panel->GetSeries(1), loose);
    // The form now holds the panel and the series called owned.
    EXPECT_EQ(form.ComponentCount(), 2);
    // The form owns the series, the panel frees them.
    delete panel;
    // freed is 3: early was freed by hand, and owned and loose were freed by the panel. The panel
    // and owned both left the form, so the form is empty.
    EXPECT_EQ(freed, 3);
    EXPECT_EQ(form.ComponentCount(), 0);
}

TEST(SeriesOwnership, SeriesOfAFormOutliveNoPanel)
{
    int freed = 0;
    {
        // The form frees its components in creation order: the series
        // first (leaving the panel), then the panel; or the panel first.
        TComponent form(nullptr);
        auto* series = new TCountedSeries(&form, freed);
        auto* panel = new TPanel(&form);
        panel->AddSeries(series);
        auto* later = new TCountedSeries(&form, freed);
        panel->AddSeries(later);
    }
    // Both series were counted once each, whichever of the panel or the form reached them first.
    EXPECT_EQ(freed, 2);
}

TEST(SeriesOwnership, FreeAllSeriesOfOneClass)
{
    TPanel panel;
    auto* other1 = new TOtherSeries;
    auto* third = new TThirdSeries;
    auto* other2 = new TOtherSeries;
    panel.AddSeries(other1);
    panel.AddSeries(third);
    panel.AddSeries(other2);
    // Both TOtherSeries are freed by the panel. They have no owner, so nothing else could free
    // them. The TThirdSeries keeps its place.
    panel.FreeAllSeries(TOtherSeries::StaticClass());
    ASSERT_EQ(panel.SeriesCount(), 1);
    EXPECT_EQ(panel.GetSeries(0), third);

    // A negative index is ignored without an exception.
    panel.RemoveSeries(-1);
    EXPECT_EQ(panel.SeriesCount(), 1);
    // RemoveSeries only detaches the series, so it stays alive with no parent chart and is deleted
    // by hand at the end.
    panel.RemoveSeries(0);
    EXPECT_EQ(panel.SeriesCount(), 0);
    EXPECT_EQ(third->ParentChart(), nullptr);
    // Reading from the now empty list throws instead of returning null.
    EXPECT_THROW((void)panel.GetSeries(0), EListError);
    delete third;
}

TEST(SeriesOwnership, ExchangeSeriesSwapsListComponentsAndGroup)
{
    TComponent form(nullptr);
    TPanel panel(&form);
    auto* a = new THotSeries(&form);
    auto* b = new THotSeries(&form);
    auto* c = new THotSeries(&form);
    for (THotSeries* s : {a, b, c}) {
        panel.AddSeries(s);
    }
    // The group holds a and c but not b, so the second exchange below can check a group that holds
    // only one of the two series.
    auto* group = static_cast<TSeriesGroup*>(panel.SeriesGroups()->Add());
    group->Add(a);
    group->Add(c);
    TEventSpy spy;
    panel.Listeners().Add(&spy);
    // The owner indexes are taken before the exchange, so the check can prove that the series
    // swapped places in the form's component list too.
    const int indexA = a->ComponentIndex();
    const int indexC = c->ComponentIndex();

    // One call swaps positions 0 and 2 in the panel's list, swaps the two owner indexes, swaps the
    // order inside the group, and broadcasts exactly one seSwap.
    panel.ExchangeSeries(a, c);
    EXPECT_EQ(panel.GetSeries(0), c);
    EXPECT_EQ(panel.GetSeries(2), a);
    EXPECT_EQ(a->ComponentIndex(), indexC);
    EXPECT_EQ(c->ComponentIndex(), indexA);
    EXPECT_EQ(group->Series()[0], c);
    EXPECT_EQ(group->Series()[1], a);
    EXPECT_EQ(spy.Events, std::vector<TChartSeriesEvent>{seSwap});

    // A group holding only one of them stays as it is.
    panel.ExchangeSeries(0, 1);
    // The list was c, b, a, so positions 0 and 1 give b, c, a. The group holds c and a but not b,
    // so its order is unchanged.
    EXPECT_EQ(panel.GetSeries(0), b);
    EXPECT_EQ(group->Series()[0], c);
    // The spy is destroyed before the panel, so it is taken off the listener list first.
    panel.Listeners().Remove(&spy);
    panel.FreeAllSeries();
}

TEST(SeriesOwnership, MouseOverSeriesAsksEveryActiveSeries)
{
    TPanel panel;
    THotSeries a;
    THotSeries b;
    THotSeries off;
    panel.AddSeries(&a);
    panel.AddSeries(&b);
    panel.AddSeries(&off);
    a.Hot = TRect{0, 0, 10, 10};
    off.Hot = TRect{20, 20, 30, 30};
    // off's hot rectangle contains (25, 25), so the second check shows that an inactive series
    // cannot produce a hit.
    off.SetActive(false);
    // (5, 5) lies in a's rectangle. b is still asked after a's hit, so every active series is
    // asked, not just those up to the first hit.
    EXPECT_TRUE(panel.CheckMouseSeries(5, 5));
    EXPECT_EQ(a.Asked, 1);
    EXPECT_EQ(b.Asked, 1);
    EXPECT_EQ(off.Asked, 0);
    EXPECT_FALSE(panel.CheckMouseSeries(25, 25));
    // These series are stack objects declared after the panel and are destroyed before it, so they
    // are detached here.
    panel.RemoveSeries(&a);
    panel.RemoveSeries(&b);
    panel.RemoveSeries(&off);
}

TEST(SeriesOwnership, LeavingThePanelTellsTheTools)
{
    TPanel panel;
    TLeaveTool tool;
    tool.SetParentChart(&panel);
    // The mouse-leave message sent through Perform reaches the tool as a single cteMouseLeave, and
    // panning is not left active.
    panel.Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(tool.Events, std::vector<TChartToolEvent>{cteMouseLeave});
    EXPECT_FALSE(panel.PanningState()->Active);
    // The tool is destroyed before the panel, so it detaches first.
    tool.SetParentChart(nullptr);
}

TEST(SeriesOwnership, LegendSeriesAndStreamedChildren)
{
    TPanel panel;
    THotSeries a;
    THotSeries hidden;
    THotSeries inactive;
    THotSeries internal;
    for (THotSeries* s : {&a, &hidden, &inactive, &internal}) {
        panel.AddSeries(s);
    }
    hidden.SetShowInLegend(false);
    inactive.SetActive(false);
    internal.InternalUse = true;
    // With the true flag, index counting skips hidden (ShowInLegend off) and inactive (not
    // active). InternalUse does not exclude a series, so internal is number 1.
    EXPECT_EQ(panel.SeriesLegend(0, true), &a);
    EXPECT_EQ(panel.SeriesLegend(1, true), &internal);
    // Only two series qualify, so index 2 finds none and returns null instead of throwing.
    EXPECT_EQ(panel.SeriesLegend(2, true), nullptr);
    // With false, inactive series count: a is 0 and inactive is 1, while hidden is still skipped.
    EXPECT_EQ(panel.SeriesLegend(1, false), &inactive);
    EXPECT_EQ(panel.ActiveSeriesLegend(0), &a);

    std::vector<TComponent*> children;
    // The streamed children leave out the InternalUse series but keep the hidden and the inactive
    // ones.
    panel.GetChildren([&](TComponent* child) { children.push_back(child); }, nullptr);
    EXPECT_EQ(children, (std::vector<TComponent*>{&a, &hidden, &inactive}));
    for (THotSeries* s : {&a, &hidden, &inactive, &internal}) {
        panel.RemoveSeries(s);
    }
}

TEST(SeriesOwnership, LegendShapeInTheLegendColourIsOutlined)
{
    TPanel panel;
    TPixelChartCanvas surface(20, 20);
    // The panel draws into a 20 by 20 pixel buffer, so single pixels can be read back.
    panel.Canvas()->SetCanvas(surface.Buffer().Canvas());
    TCanvas3D* canvas = panel.Canvas();
    canvas->Pen()->SetColor(clBlack);
    canvas->Pen()->SetStyle(psSolid);
    canvas->Brush()->SetStyle(bsSolid);

    // A symbol in another colour: filled and outlined as the canvas says.
    canvas->Brush()->SetColor(clRed);
    panel.LegendColor = clBlack;
    panel.DrawLegendShape(TRect{2, 2, 10, 10});
    // The corner pixel (2, 2) carries the black pen and the inside (5, 5) carries the red brush.
    EXPECT_EQ(surface.Pixel(2, 2), RGB(0, 0, 0));
    EXPECT_EQ(surface.Pixel(5, 5), RGB(255, 0, 0));

    // Black on a black legend: the outline turns white so it shows.
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clBlack);
    panel.DrawLegendShape(TRect{10, 10, 18, 18});
    // Because the brush matches LegendColor, the outline at (10, 10) is white while the fill at
    // (13, 13) stays black.
    EXPECT_EQ(surface.Pixel(10, 10), RGB(255, 255, 255));
    EXPECT_EQ(surface.Pixel(13, 13), RGB(0, 0, 0));
    // The white pen is only used while the symbol is drawn; the canvas pen goes back to black
    // afterwards.
    EXPECT_EQ(canvas->Pen()->Color(), clBlack);
}

// A shape whose picture has filters but no graphic filters the background
// it lets through.
TEST(ShapePictureFilters, TransparentShapeFiltersWhatShowsThrough)
{
    // The filter classes are set up here and torn down at the end, so the filter class used below
    // is available during this test.
    TeeFiltersInit();
    TPanel panel;
    panel.SetBounds(0, 0, 60, 40);
    TPixelChartCanvas surface(60, 40);
    panel.Canvas()->SetCanvas(surface.Buffer().Canvas());
    TCanvas3D* canvas = panel.Canvas();
    canvas->Brush()->SetColor(RGB(200, 100, 50));
    canvas->Brush()->SetStyle(bsSolid);
    // The whole buffer is filled with RGB(200, 100, 50), so any change inside the shape comes from
    // the shape alone.
    canvas->FillRect(TRect{0, 0, 60, 40});

    TTeeShape shape(&panel);
    shape.Pen()->Hide();
    shape.SetColor(RGB(200, 100, 50));
    // A transparency of 50 mixes the shape half and half with what lies beneath it.
    shape.SetTransparency(50);
    (void)shape.Picture()->Filters()->Add(TInvertFilter::StaticClass());
    shape.DrawRectRotated(&panel, TRect{10, 10, 50, 30}, 0, 0);
    // Half the shape's own colour, half the inverted background.
    const COLORREF mixed = surface.Pixel(30, 20);
    EXPECT_NEAR(Red(mixed), (200 + 55) / 2, 1);
    EXPECT_NEAR(Green(mixed), (100 + 155) / 2, 1);
    EXPECT_NEAR(Blue(mixed), (50 + 205) / 2, 1);
    // Outside the shape nothing changed.
    EXPECT_EQ(surface.Pixel(5, 5), RGB(200, 100, 50));
    TeeFiltersShutdown();
}

// MG_CLASS gives this panel its own class name; the XML check below expects the root element to be
// named TStreamPanel.
class TStreamPanel : public TCustomAxisPanel {
    MG_CLASS(TStreamPanel, TCustomAxisPanel)
    explicit TStreamPanel(TComponent* owner = nullptr) : TCustomAxisPanel(owner) {}
};

// Writes the panel into a stream and turns that stream into the text form, so the assertions can
// search it line by line.
std::string WriteText(TStreamPanel& panel)
{
    TStringStream stream;
    WriteComponentToStream(stream, &panel);
    return FormStreamToText(stream.DataString());
}

TEST(AxisPanelStream, AxesCustomAxesAndPagesArePublished)
{
    TStreamPanel panel;
    panel.SetName("Chart1");
    // Nothing of them is written while they keep their defaults.
    const std::string plain = WriteText(panel);
    EXPECT_EQ(plain.find("Axis"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("Pages"), std::string::npos) << plain;

    panel.LeftAxis()->Title()->SetCaption("Profit");
    panel.BottomAxis()->SetInverted(true);
    panel.DepthAxis()->SetVisible(true);
    panel.SetMaxPointsPerPage(10);
    // An axis created with the panel as its owner is written under CustomAxes.
    auto* custom = new TChartAxis(&panel);
    custom->SetHorizontal(true);
    const std::string text = WriteText(panel);
    for (const char* line : {"LeftAxis.Title.Caption = 'Profit'", "BottomAxis.Inverted = True",
                             "DepthAxis.Visible = True", "Pages.MaxPointsPerPage = 10", "CustomAxes = <"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }

    TStreamPanel copy;
    // The same text is turned back into a stream and read into a fresh panel, so each published
    // setting must survive a full round trip.
    TStringStream stream(FormTextToStream(text));
    ReadComponentFromStream(stream, &copy);
    EXPECT_EQ(copy.LeftAxis()->Title()->Caption(), "Profit");
    EXPECT_TRUE(copy.BottomAxis()->Inverted());
    EXPECT_TRUE(copy.DepthAxis()->Visible());
    EXPECT_EQ(copy.MaxPointsPerPage(), 10);
    ASSERT_EQ(copy.CustomAxes().Count(), 1);
    EXPECT_TRUE(copy.CustomAxes().Items(0)->Horizontal());
    EXPECT_EQ(copy.AxesList().Count(), 7);

    // The same text as XML: the dotted names become nested elements.
    TStringStream xml(text);
    ConvertTextToXML(xml, true);
    const std::string converted = xml.DataString();
    // The XML header must start the text, and the root element must carry the component name as
    // its Name attribute.
    EXPECT_EQ(converted.find("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<TStreamPanel Name=\"Chart1\">"), 0u)
        << converted;
    EXPECT_NE(converted.find("  <LeftAxis>\r\n    <Title>\r\n      <Caption value=\"'Profit'\"/>"), std::string::npos)
        << converted;
    EXPECT_NE(converted.find("<CustomAxes>\r\n    <item>"), std::string::npos) << converted;
}

}  // namespace
