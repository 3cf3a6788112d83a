// The "FilterItems" property of chart pictures in form streams.
#include <gtest/gtest.h>

#include "chart/engine/TeCanvas.h"
#include "platform/classes/Reader.h"
#include "platform/classes/TextForm.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/Stream.h"
#include "tests/chart/engine/ChartEngineTest.h"
#include "tests/chart/engine/PictureHolder.h"

namespace {

// Returns the holder written as a binary component stream.
std::string Write(TPictureHolder& holder)
{
    TStringStream stream;
    WriteComponentToStream(stream, &holder);
    return stream.DataString();
}

// Turns the form text into a binary stream and reads it into a new holder. Returns the message of
// any Exception thrown, or "no error".
std::string ReadError(const std::string& text)
{
    TPictureHolder holder(nullptr);
    TStringStream stream(FormTextToStream(text));
    try {
        ReadComponentFromStream(stream, &holder);
    } catch (const Exception& e) {
        return e.Message();
    }
    return "no error";
}

}  // namespace

TEST(TTeePicture, FiltersTravelAsACollectionOfItemClasses)
{
    TPictureHolder holder(nullptr);
    holder.SetName("Holder");
    // Filters are added by class, and each item can be cast to the class that created it.
    auto* blur = static_cast<TBlurFilter*>(holder.Picture()->Filters()->Add(TBlurFilter::StaticClass()));
    blur->SetAmount(3);
    blur->Region()->Left = 4;
    auto* second = holder.Picture()->Filters()->Add(TBlurFilter::StaticClass());
    second->SetEnabled(false);
    // The text form shows filters as a collection property, with each item naming its class in
    // ItemClass.
    const std::string text = FormStreamToText(Write(holder));
    EXPECT_NE(text.find("FilterItems = <"), std::string::npos) << text;
    EXPECT_NE(text.find("ItemClass = 'TBlurFilter'"), std::string::npos) << text;
    EXPECT_NE(text.find("Amount = 3"), std::string::npos) << text;

    TPictureHolder copy(nullptr);
    TStringStream stream(Write(holder));
    ReadComponentFromStream(stream, &copy);
    // Reading the stream back gives both items in order, with their settings: the first keeps its
    // amount and region, and the second stays disabled.
    TFilterItems* items = copy.Picture()->FiltersIfAny();
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->Count(), 2);
    auto* read = dynamic_cast<TBlurFilter*>(items->Item(0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Amount(), 3);
    EXPECT_EQ(read->Region()->Left, 4);
    EXPECT_FALSE(items->Item(1)->Enabled());
}

TEST(TTeePicture, PictureWithoutFiltersWritesNoFilterItems)
{
    TPictureHolder holder(nullptr);
    holder.SetName("Holder");
    (void)holder.Picture()->Filters();
    EXPECT_EQ(FormStreamToText(Write(holder)).find("FilterItems"), std::string::npos);
}

TEST(TTeePicture, ReadingFilterItemsAcceptsOnlyFilterClasses)
{
    const char* form = "object Holder: TPictureHolder\n"
                       "  Picture.FilterItems = <\n"
                       "    item\n"
                       "      ItemClass = '%s'\n"
                       "    end>\n"
                       "end\n";
    // Builds a form whose single FilterItems item has the given class name in place of %s.
    auto text = [&](const char* cls) {
        std::string s(form);
        s.replace(s.find("%s"), 2, cls);
        return s;
    };
    // Reading accepts a real filter class. An unknown class name and a registered class that is
    // not a filter fail with different messages, and the second names the property path.
    EXPECT_EQ(ReadError(text("TBlurFilter")), "no error");
    EXPECT_NE(ReadError(text("TNoSuchFilter")).find("Class TNoSuchFilter not found"), std::string::npos);
    EXPECT_EQ(ReadError(text("TPictureHolder")),
              "Error reading Holder.Picture.FilterItems: TPictureHolder is not a filter class");
}
