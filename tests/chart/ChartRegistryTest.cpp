// The type registries and series utilities: duplicate registration, Find and
// gallery names, tools, new series names and owners, clone, retype and
// AssignSeries keeping data sources and tool links, and a legend symbol
// painted onto any canvas.
#include <gtest/gtest.h>

#include "chart/Chart.h"
#include "chart/engine/TeeFunction.h"
#include "tests/chart/ChartTest.h"

namespace {

// Never registered, so its gallery name falls back to its class name.
class TOtherSeries : public TBoxSeries {
    MG_CLASS(TOtherSeries, TBoxSeries)
    explicit TOtherSeries(TComponent* owner = nullptr) : TBoxSeries(owner) {}
};

// Registered in RegistrationAndFind and unregistered at its end.
class TRegisteredSeries : public TBoxSeries {
    MG_CLASS(TRegisteredSeries, TBoxSeries)
    explicit TRegisteredSeries(TComponent* owner = nullptr) : TBoxSeries(owner) {}
};

// Registered and unregistered in RegisterOnce, and cloned in CloneKeepsSettingsWithAFreshName.
class TPointingTool : public TTeeCustomToolSeries {
    MG_CLASS(TPointingTool, TTeeCustomToolSeries)
    explicit TPointingTool(TComponent* owner) : TTeeCustomToolSeries(owner) {}
};

// Keeps the running total of the source's values.
class TTotalFunction : public TTeeFunction {
    // Used as a function class that dynamic_cast must recognise on a series.
    MG_CLASS(TTotalFunction, TTeeFunction)
    explicit TTotalFunction(TComponent* owner) : TTeeFunction(owner) {}
};

// Registration keeps the address of this variable, so assigning new text later changes the gallery
// name without registering again.
AnsiString gDescription = "Registered";

TEST(TTeeSeriesTypes, RegistrationAndFind)
{
    // Counts are taken relative to before, since other types may already be registered.
    const int before = TeeSeriesTypes().Count();
    TTeeSeriesType* first = RegisterTeeSeries(TRegisteredSeries::StaticClass(), &gDescription);
    // Registering the same class again returns the first record and adds nothing. The new record
    // defaults to the "Standard" page with NumGallery 2.
    EXPECT_EQ(RegisterTeeSeries(TRegisteredSeries::StaticClass(), &gDescription), first);
    EXPECT_EQ(TeeSeriesTypes().Count(), before + 1);
    EXPECT_EQ(*first->GalleryPage, "Standard");
    EXPECT_EQ(first->NumGallery, 2);
    // A sub-style is a record of its own.
    RegisterTeeSeriesFunction(TRegisteredSeries::StaticClass(), nullptr, &gDescription, &gDescription, 1, 1);
    EXPECT_EQ(TeeSeriesTypes().Count(), before + 2);
    EXPECT_EQ(TeeSeriesTypes().Find(TRegisteredSeries::StaticClass()), first);
    EXPECT_EQ(TeeSeriesTypes().Find(TOtherSeries::StaticClass()), nullptr);

    TRegisteredSeries registered;
    TOtherSeries other;
    EXPECT_EQ(GetGallerySeriesName(&registered), "Registered");
    EXPECT_EQ(GetGallerySeriesName(&other), "TOtherSeries");
    // Translations apply: the record holds the text variable.
    gDescription = "Translated";
    EXPECT_EQ(GetGallerySeriesName(&registered), "Translated");

    // Unregistering the class removes both of its records, and the name falls back to the class
    // name.
    UnRegisterTeeSeries({TRegisteredSeries::StaticClass()});
    EXPECT_EQ(TeeSeriesTypes().Count(), before);
    EXPECT_EQ(GetGallerySeriesName(&registered), "TRegisteredSeries");
}

TEST(TTeeToolTypes, RegisterOnce)
{
    const int before = TeeToolTypes().Count();
    // A class listed twice in one call is registered once, and it is placed at the end of the
    // list.
    RegisterTeeTools({TPointingTool::StaticClass(), TPointingTool::StaticClass()});
    EXPECT_EQ(TeeToolTypes().Count(), before + 1);
    EXPECT_EQ(TeeToolTypes().Get(before), TPointingTool::StaticClass());
    UnRegisterTeeTools({TPointingTool::StaticClass()});
    EXPECT_EQ(TeeToolTypes().Count(), before);
}

class SeriesUtilitiesTest : public ::testing::Test {
protected:
    // The form is named and owns the chart; the chart is never deleted in the tests.
    void SetUp() override
    {
        form.SetName("Form1");
        chart = new TChart(&form);
        chart->SetName("Chart1");
    }

    TComponent form{nullptr};
    TChart* chart = nullptr;
};

TEST_F(SeriesUtilitiesTest, NewSeriesNamesAndOwners)
{
    // The first series is named "Series1", is owned by the form and is parented to the chart.
    TChartSeries* a = CreateNewSeries(&form, chart, TBoxSeries::StaticClass());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Name(), "Series1");
    EXPECT_EQ(a->Owner(), &form);
    EXPECT_EQ(a->ParentChart(), chart);
    // Returns the next free name without creating a series.
    EXPECT_EQ(GetNewSeriesName(&form), "Series2");
    // Once the chart owns a series, new series belong to the chart.
    TChartSeries* owned = CreateNewSeries(nullptr, chart, TBoxSeries::StaticClass());
    EXPECT_EQ(owned->Owner(), chart);
    TChartSeries* b = CreateNewSeries(&form, chart, TBoxSeries::StaticClass());
    EXPECT_EQ(b->Owner(), chart);
}

TEST_F(SeriesUtilitiesTest, CloneKeepsSettingsWithAFreshName)
{
    TChartSeries* a = CreateNewSeries(&form, chart, TOtherSeries::StaticClass());
    a->SetTitle("Rates");
    a->AddXY(1, 2);
    // The clone keeps the class, title and parent, takes the next free name "Series2" and is added
    // to the chart, giving two series.
    TChartSeries* clone = CloneChartSeries(a);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->ClassType(), TOtherSeries::StaticClass());
    EXPECT_EQ(clone->Name(), "Series2");
    EXPECT_EQ(clone->Title(), "Rates");
    EXPECT_EQ(clone->ParentChart(), chart);
    EXPECT_EQ(chart->SeriesCount(), 2);

    TPointingTool tool(&form);
    // An inactive tool: the clone keeps it inactive and is named "ChartTool1".
    tool.SetActive(false);
    TTeeCustomTool* toolClone = CloneChartTool(&tool, &form);
    ASSERT_NE(toolClone, nullptr);
    EXPECT_EQ(toolClone->Name(), "ChartTool1");
    EXPECT_FALSE(toolClone->Active());
}

TEST_F(SeriesUtilitiesTest, NewFunctionsCalculateTheirSeries)
{
    // The function is owned by the form, parented to the series and named "TeeFunction1".
    TChartSeries* series = CreateNewSeries(&form, chart, TBoxSeries::StaticClass(), TTotalFunction::StaticClass());
    ASSERT_NE(series, nullptr);
    auto* function = dynamic_cast<TTotalFunction*>(series->FunctionType());
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->ParentSeries(), series);
    EXPECT_EQ(function->Owner(), &form);
    EXPECT_EQ(function->Name(), "TeeFunction1");
    // A second one replaces (and frees) the first on the series.
    const int components = form.ComponentCount();
    TTeeFunction* second = CreateNewTeeFunction(series, TTotalFunction::StaticClass());
    EXPECT_EQ(second->Name(), "TeeFunction1");
    EXPECT_EQ(series->FunctionType(), second);
    EXPECT_EQ(form.ComponentCount(), components);
    // Not a function class: nothing made, nothing left on the form.
    EXPECT_EQ(CreateNewTeeFunction(series, TOtherSeries::StaticClass()), nullptr);
    EXPECT_EQ(form.ComponentCount(), components);
    EXPECT_EQ(series->FunctionType(), second);
}

TEST_F(SeriesUtilitiesTest, CloneTakesAFunctionOfItsOwn)
{
    TChartSeries* source = CreateNewSeries(&form, chart, TBoxSeries::StaticClass());
    source->AddXY(1, 2);
    TChartSeries* a = CreateNewSeries(&form, chart, TBoxSeries::StaticClass(), TTotalFunction::StaticClass());
    // The clone gets its own function with the same period and alignment, parented to the clone,
    // and the same data source. The original function still belongs to a.
    a->FunctionType()->SetPeriod(3);
    a->FunctionType()->SetPeriodAlign(paFirst);
    a->SetDataSource(source);
    TChartSeries* clone = CloneChartSeries(a);
    ASSERT_NE(clone, nullptr);
    auto* function = dynamic_cast<TTotalFunction*>(clone->FunctionType());
    ASSERT_NE(function, nullptr);
    EXPECT_NE(function, a->FunctionType());
    EXPECT_EQ(a->FunctionType()->ParentSeries(), a);
    EXPECT_EQ(function->ParentSeries(), clone);
    EXPECT_EQ(function->Period(), 3);
    EXPECT_EQ(function->PeriodAlign(), paFirst);
    EXPECT_EQ(clone->GetDataSource(), source);
}

TEST_F(SeriesUtilitiesTest, ChangeSeriesTypeKeepsPlaceSourcesAndTools)
{
    TChartSeries* first = CreateNewSeries(&form, chart, TBoxSeries::StaticClass());
    TChartSeries* source = CreateNewSeries(&form, chart, TBoxSeries::StaticClass());
    TChartSeries* fed = CreateNewSeries(&form, chart, TBoxSeries::StaticClass());
    source->SetTitle("Source");
    source->AddXY(1, 5);
    fed->SetDataSource(source);
    auto* tool = new TPointingTool(&form);
    tool->SetParentChart(chart);
    tool->SetSeries(source);
    int clicks = 0;
    source->OnClick = decltype(source->OnClick)::FromFunction(
        [&](TChartSeries*, int, TMouseButton, TShiftState, int, int) { ++clicks; });

    // Same type: the pointer is left as it was.
    TChartSeries* same = first;
    ChangeSeriesType(same, TBoxSeries::StaticClass());
    EXPECT_EQ(same, first);

    TChartSeries* changed = source;
    // A new type replaces the series through the reference: a new object at the same index 1 with
    // the same name and title. The fed series, the linked list, the tool and the OnClick handler
    // all move to it.
    ChangeSeriesType(changed, TOtherSeries::StaticClass());
    ASSERT_NE(changed, source);
    EXPECT_EQ(changed->ClassType(), TOtherSeries::StaticClass());
    EXPECT_EQ(changed->Name(), "Series2");
    EXPECT_EQ(changed->Title(), "Source");
    EXPECT_EQ(chart->SeriesCount(), 3);
    EXPECT_EQ(chart->Series(1), changed);
    EXPECT_EQ(fed->GetDataSource(), changed);
    EXPECT_EQ(changed->LinkedSeries().IndexOf(fed), 0);
    EXPECT_EQ(tool->Series(), changed);
    changed->OnClick(changed, 0, mbLeft, {}, 0, 0);
    EXPECT_EQ(clicks, 1);
}

TEST(PaintSeriesLegend, DrawsTheSymbolOnAnyCanvas)
{
    TBoxSeries series;
    series.SetSeriesColor(clRed);
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(40, 20);
    bitmap.Canvas()->Brush()->SetColor(clWhite);
    bitmap.Canvas()->FillRect(TRect{0, 0, 40, 20});
    // Paints into x 5–30, y 5–15 on a white bitmap. The centre pixel (15,10) turns red, the corner
    // (2,2) stays white, and the series gets no parent chart.
    PaintSeriesLegend(&series, bitmap.Canvas(), TRect{5, 5, 30, 15});
    EXPECT_EQ(series.ParentChart(), nullptr);
    EXPECT_EQ(Pixel(bitmap, 15, 10), static_cast<COLORREF>(clRed));
    EXPECT_EQ(Pixel(bitmap, 2, 2), static_cast<COLORREF>(clWhite));
}

TEST(TTeeDragObject, Cursors)
{
    TChartClickedPart part;
    part.Part = cpLegend;
    // The drag object copies the part. GetDragCursor gives crTeeHand when its first argument is
    // true and crNoDrop when it is false.
    TTeeDragObject drag(part);
    EXPECT_EQ(drag.Part.Part, cpLegend);
    EXPECT_EQ(drag.GetDragCursor(true, 0, 0), crTeeHand);
    EXPECT_EQ(drag.GetDragCursor(false, 0, 0), crNoDrop);
}

}  // namespace
