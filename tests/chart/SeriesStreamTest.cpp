// Series in form streams: values equal to their declared defaults are left
// out, values set against them are written ("DrawArea = True" of an area,
// "ClickableLine = False" of a point series), and a stream reads back.
#include <gtest/gtest.h>

#include <string>

#include "chart/Series.h"
#include "chart/engine/SeriesMarks.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Reader.h"
#include "platform/classes/TextForm.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/Stream.h"

namespace {

std::string TextOf(TComponent* component)
{
    // The component is written in binary form first; a new stream over those bytes is then read
    // from its start by the text conversion.
    TStringStream binary;
    WriteComponentToStream(binary, component);
    TStringStream in(binary.DataString());
    TStringStream out;
    ObjectBinaryToText(in, out);
    return out.DataString();
}

bool Has(const std::string& text, const char* line)
{
    // A plain substring search, so a property name also matches inside any longer line that
    // contains it.
    return text.find(line) != std::string::npos;
}

TEST(SeriesStream, ValuesAgainstTheDeclaredDefaults)
{
    TAreaSeries area(nullptr);
    area.SetName("equitySeries");
    std::string text = TextOf(&area);
    // DrawArea is written because the area's value differs from the declared default, while
    // ClickableLine and MultiArea are left at theirs and are omitted.
    EXPECT_TRUE(Has(text, "DrawArea = True")) << text;
    EXPECT_FALSE(Has(text, "ClickableLine")) << text;
    EXPECT_FALSE(Has(text, "MultiArea")) << text;

    TPointSeries point(nullptr);
    point.SetName("points");
    text = TextOf(&point);
    // For a point series ClickableLine is false against its declared default, so it is written.
    EXPECT_TRUE(Has(text, "ClickableLine = False")) << text;
    EXPECT_FALSE(Has(text, "Length")) << "a callout length of 0 is the point series' default\n" << text;

    TBarSeries bar(nullptr);
    bar.SetName("resultsSeries");
    text = TextOf(&bar);
    // A fresh bar series holds every one of these at its default, so none of them may appear.
    for (const char* name : {"BarWidthPercent", "MultiBar", "UseYOrigin", "SideMargins", "BarStyle", "Length"}) {
        EXPECT_FALSE(Has(text, name)) << name << "\n" << text;
    }
    // Passes either when the Y values' name is written as 'Bar' or when no YValues.Name line is
    // written at all.
    EXPECT_TRUE(Has(text, "Name = 'Bar'") || !Has(text, "YValues.Name")) << text;

    TFastLineSeries fast(nullptr);
    fast.SetName("fast");
    text = TextOf(&fast);
    // TreatNulls at tnIgnore is omitted for the fast line.
    EXPECT_FALSE(Has(text, "TreatNulls")) << "tnIgnore is the fast line's default\n" << text;
}

TEST(SeriesStream, BarSettingsReadBack)
{
    TBarSeries bar(nullptr);
    bar.SetName("resultsSeries");
    // Each setter below moves a value away from its default so that it must be written and read
    // back.
    bar.SetBarStyle(bsPyramid);
    bar.SetMultiBar(mbStacked);
    bar.SetBarWidthPercent(85);
    bar.SetYOrigin(2.5);
    bar.SetSideMargins(false);
    bar.Marks()->SetVisible(false);
    bar.Gradient()->SetRelative(true);
    const std::string text = TextOf(&bar);
    EXPECT_TRUE(Has(text, "BarStyle = bsPyramid")) << text;
    EXPECT_TRUE(Has(text, "MultiBar = mbStacked")) << text;

    TStringStream binary;
    WriteComponentToStream(binary, &bar);
    // A fresh series receives the stream; every check compares it with the values set above.
    TBarSeries copy(nullptr);
    TStringStream in(binary.DataString());
    ReadComponentFromStream(in, &copy);
    EXPECT_EQ(copy.BarStyle(), bsPyramid);
    EXPECT_EQ(copy.MultiBar(), mbStacked);
    EXPECT_EQ(copy.BarWidthPercent(), 85);
    // 2.5 is exactly representable, so exact equality on the double holds.
    EXPECT_EQ(copy.YOrigin(), 2.5);
    EXPECT_FALSE(copy.SideMargins());
    EXPECT_FALSE(copy.Marks()->Visible());
    EXPECT_TRUE(copy.Gradient()->Relative());
}

TEST(SeriesStream, AreaAndPieSettingsReadBack)
{
    TAreaSeries area(nullptr);
    area.SetName("equitySeries");
    area.SetMultiArea(maStacked100);
    area.SetUseOrigin(true);
    area.Pointer()->SetStyle(psCircle);
    // Null handling is set against the area's default so that it appears in the stream.
    area.SetTreatNulls(tnSkip);
    TStringStream binary;
    WriteComponentToStream(binary, &area);
    TAreaSeries copy(nullptr);
    TStringStream in(binary.DataString());
    ReadComponentFromStream(in, &copy);
    EXPECT_EQ(copy.MultiArea(), maStacked100);
    EXPECT_TRUE(copy.UseYOrigin());
    EXPECT_EQ(copy.Pointer()->Style(), psCircle);
    EXPECT_EQ(copy.TreatNulls(), tnSkip);

    TPieSeries pie(nullptr);
    pie.SetName("pie");
    pie.OtherSlice()->SetStyle(poBelowValue);
    pie.OtherSlice()->SetValue(3);
    pie.PieMarks()->SetLegSize(7);
    pie.SetAngleSize(180);
    const std::string text = TextOf(&pie);
    EXPECT_TRUE(Has(text, "OtherSlice.Style = poBelowValue")) << text;
    // The other slice's text stays at its default, so it is not written even though its style and
    // value are.
    EXPECT_FALSE(Has(text, "OtherSlice.Text")) << text;
    TStringStream pieBinary;
    WriteComponentToStream(pieBinary, &pie);
    TPieSeries pieCopy(nullptr);
    TStringStream pieIn(pieBinary.DataString());
    // Reading into a new pie proves that the nested other slice and pie marks settings come back,
    // not only the top-level ones.
    ReadComponentFromStream(pieIn, &pieCopy);
    EXPECT_EQ(pieCopy.OtherSlice()->Style(), poBelowValue);
    EXPECT_EQ(pieCopy.OtherSlice()->Value(), 3);
    EXPECT_EQ(pieCopy.PieMarks()->LegSize(), 7);
    EXPECT_EQ(pieCopy.AngleSize(), 180);
}

}  // namespace

namespace {

TEST(SeriesStream, KindsAreKnownByName)
{
    for (const char* name : {"TBarSeries", "THorizBarSeries", "TLineSeries", "THorizLineSeries", "TPointSeries",
                             "TAreaSeries", "THorizAreaSeries", "TFastLineSeries", "TPieSeries"}) {
        // GetClass looks the kind up by its registered name; null means that name was never
        // registered.
        EXPECT_NE(GetClass(name), nullptr) << name;
    }
}

}  // namespace
