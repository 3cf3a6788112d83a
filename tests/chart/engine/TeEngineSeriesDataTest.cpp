// The series' form stream: the "Data" block byte for byte (plain, X
// values, colours, labels, further lists, mark positions, horizontal
// series, truncated blocks) and the other extra properties ("Identifier",
// "Style", "DataSources", "CustomHorizAxis", "CustomVertAxis").
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "chart/engine/SeriesMarks.h"
#include "chart/engine/TeEngine.h"
#include "chart/engine/TeeProcs.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/Stream.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

// A chart kind that the form-stream tests register with the class registry, so series parented to
// it can be written and read back by class name.
class TDataChart : public TCustomAxisPanel {
    MG_CLASS(TDataChart, TCustomAxisPanel)
    explicit TDataChart(TComponent* owner) : TCustomAxisPanel(owner) {}
};

// A series kind with a third value list.
class TThreeListSeries : public TChartSeries {
    // Its constructor creates a third value list named "Z", owned by the series; the tests use it
    // to check that further lists are streamed after Y for every point.
    MG_CLASS(TThreeListSeries, TChartSeries)
    explicit TThreeListSeries(TComponent* owner) : TChartSeries(owner) { Z = new TChartValueList(this, "Z"); }
    TChartValueList* Z;
};

// Each int is cut to its low byte, which suits flag bytes and short-string lengths followed by
// their characters.
void Append(TBytes& out, std::initializer_list<int> bytes)
{
    for (int b : bytes) {
        out.push_back(static_cast<std::uint8_t>(b));
    }
}

// Writes the four bytes low byte first, so -2 becomes FE FF FF FF; casting to unsigned first keeps
// the shift of a negative value defined.
void AppendInt(TBytes& out, std::int32_t value)
{
    for (int t = 0; t < 4; ++t) {
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * t)));
    }
}

// memcpy takes the IEEE bit pattern without breaking aliasing rules, and the bytes go out low byte
// first; 5.0 is 0x4014000000000000, so its last two bytes are 0x14 0x40, as in the first test's
// expected block.
void AppendDouble(TBytes& out, double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, 8);
    for (int t = 0; t < 8; ++t) {
        out.push_back(static_cast<std::uint8_t>(bits >> (8 * t)));
    }
}

// A block header is one flags byte plus a 4-byte point count, which is why every expected size
// starts with 5.
TBytes Header(int flags, std::int32_t count)
{
    TBytes out{static_cast<std::uint8_t>(flags)};
    AppendInt(out, count);
    return out;
}

// Captures exactly what WriteData produced, copying Size() bytes out of the memory stream.
TBytes Written(TChartSeries& series)
{
    TMemoryStream stream;
    series.WriteData(stream);
    const auto* data = static_cast<const std::uint8_t*>(stream.Memory());
    return TBytes(data, data + stream.Size());
}

// The rewind to 0 is needed because Write leaves the position at the end, where ReadData would
// find nothing to read.
void Read(TChartSeries& series, const TBytes& bytes)
{
    TMemoryStream stream;
    stream.Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    stream.SetPosition(0);
    series.ReadData(stream);
}

class SeriesDataTest : public ::testing::Test {
protected:
    void SetUp() override { TeEngineInit(); }
    void TearDown() override { TeEngineShutdown(); }
};

}  // namespace

// Flags 0 means only Y values are stored, so the reader has to rebuild X from the point index.
TEST_F(SeriesDataTest, PlainPointsWriteTheHeaderAndOneValueEach)
{
    TChartSeries series(nullptr);
    series.Add(5);
    series.Add(6);
    // Flags 0, count 2, then 5.0 and 6.0 as little-endian doubles.
    const TBytes expected{0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                          0x14, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x18, 0x40};
    EXPECT_EQ(Written(series), expected);

    TChartSeries read(nullptr);
    Read(read, expected);
    EXPECT_EQ(read.Count(), 2);
    // Point 1 reads back with X equal to its index, 1, because no X values were in the block.
    EXPECT_EQ(read.XValues()->Value(1), 1);
    EXPECT_EQ(read.YValues()->Value(1), 6);
    // Reading a block marks the series as holding streamed data and closes any update bracket it
    // opened.
    EXPECT_TRUE(read.StreamedData());
    EXPECT_FALSE(read.IsUpdating());
}

// Flag bits are 1 for X values, 2 for colours and 4 for labels; each case sets one bit and checks
// both the bytes and the round trip point by point.
TEST_F(SeriesDataTest, EachContentFlagAddsItsFieldInPointOrder)
{
    struct Case {
        const char* name;
        void (*fill)(TChartSeries&);
        TBytes expected;
    };
    // With X values present, every point writes its X and then its Y.
    const auto xValues = [] {
        TBytes b = Header(1, 2);
        AppendDouble(b, 1);
        AppendDouble(b, 10);
        AppendDouble(b, 3);
        AppendDouble(b, 30);
        return b;
    };
    // Only the first point was given a colour; the second falls back to the marker value in the
    // stream.
    const auto colours = [] {
        TBytes b = Header(2, 2);
        AppendDouble(b, 5);
        AppendInt(b, 0x0000FF);
        AppendDouble(b, 6);
        AppendInt(b, 0x20000000);  // the default-colour marker
        return b;
    };
    // A label is a length byte followed by its characters, so an empty label costs a single zero
    // byte.
    const auto labels = [] {
        TBytes b = Header(4, 2);
        AppendDouble(b, 5);
        Append(b, {2, 'a', 'b'});
        AppendDouble(b, 6);
        Append(b, {0});
        return b;
    };
    const Case cases[] = {
        {"x values",
         [](TChartSeries& s) {
             s.AddXY(1, 10);
             s.AddXY(3, 30);
         },
         xValues()},
        {"colours",
         [](TChartSeries& s) {
             s.Add(5, "", 0x0000FF);
             s.Add(6);
         },
         colours()},
        {"labels",
         [](TChartSeries& s) {
             s.Add(5, "ab");
             s.Add(6);
         },
         labels()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TChartSeries series(nullptr);
        c.fill(series);
        const TBytes bytes = Written(series);
        EXPECT_EQ(bytes, c.expected);

        TChartSeries read(nullptr);
        Read(read, bytes);
        // ASSERT stops this case before the loop indexes points that the reader never produced.
        ASSERT_EQ(read.Count(), series.Count());
        for (int t = 0; t < series.Count(); ++t) {
            EXPECT_EQ(read.XValues()->Value(t), series.XValues()->Value(t));
            EXPECT_EQ(read.YValues()->Value(t), series.YValues()->Value(t));
            EXPECT_EQ(read.InternalColor(t), series.InternalColor(t));
            EXPECT_EQ(read.GetXLabel(t), series.GetXLabel(t));
        }
    }
}

TEST_F(SeriesDataTest, FurtherListsFollowEveryPoint)
{
    TThreeListSeries series(nullptr);
    // The pending Z value is taken by the next Add, so 7 goes with point 0 and 8 with point 1.
    series.Z->SetPendingValue(7);
    series.Add(5);
    series.Z->SetPendingValue(8);
    series.Add(6);
    // Further lists need no flag bit: the header stays at 0 and the Z value simply follows each Y.
    TBytes expected = Header(0, 2);
    AppendDouble(expected, 5);
    AppendDouble(expected, 7);
    AppendDouble(expected, 6);
    AppendDouble(expected, 8);
    EXPECT_EQ(Written(series), expected);
    // Header, then 8 + 8 per further list for each point.
    EXPECT_EQ(expected.size(), 5u + 2 * (8 + 8));

    TThreeListSeries read(nullptr);
    Read(read, expected);
    ASSERT_EQ(read.Count(), 2);
    EXPECT_EQ(read.Z->Value(0), 7);
    EXPECT_EQ(read.Z->Value(1), 8);
}

// Flag 8 makes every point carry a 34-byte mark record: ArrowStart 4+4, fixed flag 1, ArrowEnd
// 4+4, custom flag 1, Height 4, LeftTop 4+4 and Width 4.
TEST_F(SeriesDataTest, ACustomMarkPositionMakesEveryPointCarryOne)
{
    TChartSeries series(nullptr);
    series.Add(5);
    series.Add(6);
    TSeriesMarkPosition placed;
    placed.ArrowStart = TPoint{1, -2};
    placed.ArrowStartFixed = true;
    placed.ArrowEnd = TPoint{3, 4};
    placed.Height = 12;
    placed.LeftTop = TPoint{-5, 6};
    placed.Width = 40;
    // Only point 0 receives a placed position, and it comes back with Custom set.
    series.Marks()->Positions().Put(0, placed);

    TBytes expected = Header(8, 2);
    AppendDouble(expected, 5);
    AppendInt(expected, 1);
    AppendInt(expected, -2);
    Append(expected, {1});
    AppendInt(expected, 3);
    AppendInt(expected, 4);
    Append(expected, {1});  // custom
    AppendInt(expected, 12);
    AppendInt(expected, -5);
    AppendInt(expected, 6);
    AppendInt(expected, 40);
    AppendDouble(expected, 6);
    // Point 1 had none: it gets an automatic one, all zero.
    expected.insert(expected.end(), 34, 0);
    EXPECT_EQ(Written(series), expected);
    EXPECT_EQ(expected.size(), 5u + 2 * (8 + 34));

    TChartSeries read(nullptr);
    Read(read, expected);
    ASSERT_EQ(read.Marks()->Positions().Count(), 2);
    const TSeriesMarkPosition* first = read.Marks()->Positions().Get(0);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->Custom);
    EXPECT_TRUE(first->ArrowStartFixed);
    EXPECT_EQ(first->ArrowStart.y, -2);
    EXPECT_EQ(first->LeftTop.x, -5);
    EXPECT_EQ(first->Width, 40);
    EXPECT_FALSE(read.Marks()->Positions().Get(1)->Custom);
}

// For a horizontal series the two values of each point are swapped in the stream: AddXY(10, 1)
// writes 1 and then 10.
TEST_F(SeriesDataTest, AHorizontalSeriesWritesYBeforeX)
{
    TChartSeries series(nullptr);
    series.SetHorizontal();
    series.AddXY(10, 1);
    series.AddXY(30, 3);
    TBytes expected = Header(1, 2);
    AppendDouble(expected, 1);
    AppendDouble(expected, 10);
    AppendDouble(expected, 3);
    AppendDouble(expected, 30);
    EXPECT_EQ(Written(series), expected);

    TChartSeries read(nullptr);
    // The reader must be horizontal too, or X and Y would come back exchanged.
    read.SetHorizontal();
    Read(read, expected);
    ASSERT_EQ(read.Count(), 2);
    EXPECT_EQ(read.XValues()->Value(1), 30);
    EXPECT_EQ(read.YValues()->Value(1), 3);
}

// A 300-character label keeps only 300 & 0xFF = 44 as its length, and only 44 characters are
// written, giving 5 + 8 + 1 + 44 = 58 bytes.
TEST_F(SeriesDataTest, ALongLabelKeepsTheLowByteOfItsLength)
{
    TChartSeries series(nullptr);
    series.Add(1, std::string(300, 'q'));
    const TBytes bytes = Written(series);
    ASSERT_EQ(bytes.size(), 5u + 8 + 1 + 44);
    EXPECT_EQ(bytes[0], 4);
    // Offset 13 is the label's length byte, right after the 5-byte header and the 8-byte Y.
    EXPECT_EQ(bytes[13], 44);

    TChartSeries read(nullptr);
    Read(read, bytes);
    EXPECT_EQ(read.GetXLabel(0), std::string(44, 'q'));
}

// A truncated block keeps only the points that were read completely.
TEST_F(SeriesDataTest, ABlockThatEndsEarlyKeepsTheCompletePoints)
{
    TChartSeries series(nullptr);
    series.Add(1, "one");
    series.Add(2, "two");
    series.Add(3, "three");
    const TBytes whole = Written(series);
    // Cut inside the third point's label, and inside the header.
    struct Case {
        std::size_t size;
        int points;
    };
    // 5 + 8 + 4 + 8 stops after point 1's Y and its label "one" (1 + 3 bytes) plus point 2's Y;
    // point 2 lacks its label, so only 1 point survives; 3 bytes cut inside the header and give 0.
    const Case cases[] = {{whole.size() - 1, 2}, {whole.size(), 3}, {3, 0}, {0, 0}, {5 + 8 + 4 + 8, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        TChartSeries read(nullptr);
        // The point added beforehand lets a result of 0 show that reading clears the existing
        // points first.
        read.Add(99);
        Read(read, TBytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.size)));
        EXPECT_EQ(read.Count(), c.points);
        EXPECT_TRUE(read.StreamedData());
        EXPECT_FALSE(read.IsUpdating());
    }
    // A count larger than the data, or negative, reads what is there.
    TBytes huge = Header(0, 0x7FFFFFFF);
    AppendDouble(huge, 4);
    TChartSeries read(nullptr);
    Read(read, huge);
    EXPECT_EQ(read.Count(), 1);
    Read(read, Header(0, -5));
    EXPECT_EQ(read.Count(), 0);
}

// The Data property is written only when ForceDataStore or StreamedData is set, and SkipDataStore
// suppresses it even then.
TEST_F(SeriesDataTest, DataIsStoredOnlyWhenForcedOrStreamedAndNotSkipped)
{
    RegisterClasses({TChartSeries::StaticClass()});
    const auto hasData = [](TChartSeries& series) {
        TMemoryStream stream;
        WriteComponentToStream(stream, &series);
        const std::string text(static_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size()));
        // The literal is split in two because "\x04Data" would be parsed with D as part of the hex
        // escape; the 4 is the name's length prefix in the form stream.
        return text.find("\x04"
                         "Data") != std::string::npos;
    };
    TChartSeries series(nullptr);
    series.Add(1);
    EXPECT_FALSE(hasData(series));
    series.SetForceDataStore(true);
    EXPECT_TRUE(hasData(series));
    series.SetForceDataStore(false);
    series.SetStreamedData(true);
    EXPECT_TRUE(hasData(series));
    series.SetSkipDataStore(true);
    EXPECT_FALSE(hasData(series));
    UnRegisterClasses({TChartSeries::StaticClass()});
}

TEST_F(SeriesDataTest, ExtraPropertiesRoundTripThroughTheFormStream)
{
    RegisterClasses({TDataChart::StaticClass(), TChartSeries::StaticClass()});
    TDataChart chart(nullptr);
    chart.SetName("Chart");
    // Add returns the new item, and Items(Index) turns it into an axis pointer; adding two axes
    // makes custom1 sit at index 1, not 0.
    TChartAxis* custom0 = chart.CustomAxes().Items(chart.CustomAxes().Add()->Index());
    TChartAxis* custom1 = chart.CustomAxes().Items(chart.CustomAxes().Add()->Index());
    (void)custom0;

    TChartSeries written(nullptr);
    written.SetParentChart(&chart);
    written.SetIdentifier("ID-7");
    written.SetStyle(TChartSeriesStyle{tssDenyDelete, tssHideDataSource});
    written.SetCustomVertAxis(custom1);
    written.Add(3, "x");
    written.SetForceDataStore(true);

    TMemoryStream stream;
    WriteComponentToStream(stream, &written);
    const std::string text(static_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size()));
    EXPECT_NE(text.find("Identifier"), std::string::npos);
    // Properties left unset are missing from the stream: there is no horizontal custom axis and
    // there are no data sources.
    EXPECT_EQ(text.find("CustomHorizAxis"), std::string::npos);
    EXPECT_EQ(text.find("DataSources"), std::string::npos);

    stream.SetPosition(0);
    TChartSeries read(nullptr);
    read.SetParentChart(&chart);
    ReadComponentFromStream(stream, &read);
    EXPECT_EQ(read.Identifier(), "ID-7");
    EXPECT_EQ(read.Style(), (TChartSeriesStyle{tssDenyDelete, tssHideDataSource}));
    EXPECT_EQ(read.CustomVertAxis(), custom1);
    // Restoring the custom vertical axis also switches the series' vertical axis choice to
    // aCustomVertAxis.
    EXPECT_EQ(read.VertAxis(), aCustomVertAxis);
    EXPECT_EQ(read.Count(), 1);
    EXPECT_EQ(read.GetXLabel(0), "x");
    read.SetParentChart(nullptr);
    written.SetParentChart(nullptr);
    UnRegisterClasses({TDataChart::StaticClass(), TChartSeries::StaticClass()});
}

// The custom axis is stored as index 0; reading it into a chart with no custom axes, or into no
// chart at all, raises EReadError and leaves the axis null.
TEST_F(SeriesDataTest, ACustomAxisIndexOutsideTheChartIsAReadError)
{
    RegisterClasses({TChartSeries::StaticClass()});
    TDataChart chart(nullptr);
    TChartAxis* custom = chart.CustomAxes().Items(chart.CustomAxes().Add()->Index());
    TChartSeries written(nullptr);
    written.SetParentChart(&chart);
    written.SetCustomHorizAxis(custom);
    TMemoryStream stream;
    WriteComponentToStream(stream, &written);
    written.SetParentChart(nullptr);

    // Read into a chart without custom axes, and into no chart.
    for (bool withChart : {true, false}) {
        SCOPED_TRACE(withChart);
        TDataChart plain(nullptr);
        TChartSeries read(nullptr);
        if (withChart) {
            read.SetParentChart(&plain);
        }
        // Each pass rewinds the one shared stream before reading it.
        stream.SetPosition(0);
        EXPECT_THROW(ReadComponentFromStream(stream, &read), EReadError);
        EXPECT_EQ(read.CustomHorizAxis(), nullptr);
        read.SetParentChart(nullptr);
    }
    UnRegisterClasses({TChartSeries::StaticClass()});
}

// All the series are owned by one form, so the source names written in the stream can be resolved
// back to the same objects when loading.
TEST_F(SeriesDataTest, SeveralDataSourcesAreStoredByNameAndResolvedWhenLoaded)
{
    RegisterClasses({TChartSeries::StaticClass()});
    TComponent form(nullptr);
    TDataChart chart(nullptr);
    auto* a = new TChartSeries(&form);
    a->SetName("A");
    auto* b = new TChartSeries(&form);
    b->SetName("B");
    auto* fed = new TChartSeries(&form);
    fed->SetName("Fed");
    for (TChartSeries* s : {a, b, fed}) {
        s->SetParentChart(&chart);
    }
    fed->DataSources().Add(a);
    fed->DataSources().Add(b);

    TMemoryStream stream;
    WriteComponentToStream(stream, fed);
    const std::string text(static_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size()));
    EXPECT_NE(text.find("DataSources"), std::string::npos);

    // One source goes by the published DataSource instead.
    fed->DataSources().Remove(b);
    TMemoryStream single;
    WriteComponentToStream(single, fed);
    const std::string singleText(static_cast<const char*>(single.Memory()), static_cast<std::size_t>(single.Size()));
    EXPECT_EQ(singleText.find("DataSources"), std::string::npos);

    auto* read = new TChartSeries(&form);
    read->SetParentChart(&chart);
    // This reads the earlier stream that held both sources; their order, A then B, is preserved.
    stream.SetPosition(0);
    ReadComponentFromStream(stream, read);
    ASSERT_EQ(read->DataSources().Count(), 2);
    EXPECT_EQ(read->DataSources().Items(0), a);
    EXPECT_EQ(read->DataSources().Items(1), b);
    for (TChartSeries* s : {a, b, fed, read}) {
        s->SetParentChart(nullptr);
    }
    UnRegisterClasses({TChartSeries::StaticClass()});
}
