// Datasets, persistent fields and data sources in a form stream: fields are
// written inside their dataset, read back bound to it, and a streamed Active
// opens the dataset once the whole form is read.
#include "tests/platform/db/DbTestSupport.h"

#include "platform/classes/Reader.h"
#include "platform/classes/TextForm.h"
#include "platform/classes/Writer.h"
#include "platform/db/StringField.h"

#include <gtest/gtest.h>

namespace {

// A data module: the root that owns the dataset, its fields and the source.
class TTestModule : public TComponent {
    MG_CLASS(TTestModule, TComponent)

    explicit TTestModule(TComponent* owner) : TComponent(owner) {}

    // Only components with no parent are handed to proc. The fields, although owned by the module,
    // must therefore report a parent, so that they are written inside People rather than at the
    // module's top level.
    void GetChildren(const TGetChildProc& proc, TComponent* root) override
    {
        for (int i = 0; i < ComponentCount(); ++i)
            if (!Components(i)->HasParent())
                proc(Components(i));
        (void)root;
    }
};

// The CRLF line ends and two-space indents match what ObjectBinaryToText writes. This matters
// because the round trip at the end compares the text exactly.
const char* const kModuleText = "object Module: TTestModule\r\n"
                                "  object People: TPeopleDataSet\r\n"
                                "    Active = True\r\n"
                                "    object PeopleID: TIntegerField\r\n"
                                "      FieldName = 'ID'\r\n"
                                "    end\r\n"
                                "    object PeopleName: TStringField\r\n"
                                "      DisplayLabel = 'Full name'\r\n"
                                "      FieldName = 'Name'\r\n"
                                "    end\r\n"
                                "    object PeopleLabel: TStringField\r\n"
                                "      FieldKind = fkCalculated\r\n"
                                "      FieldName = 'Label'\r\n"
                                "      Size = 30\r\n"
                                "      Calculated = True\r\n"
                                "    end\r\n"
                                "  end\r\n"
                                "  object Source: TDataSource\r\n"
                                "    DataSet = People\r\n"
                                "  end\r\n"
                                "end\r\n";

}  // namespace

// The module is read from text into a live module, checked, then written back. The text that comes
// back must equal the input.
TEST(TDataSet, PersistentFieldsTravelInsideTheirDatasetInAFormStream)
{
    RegisterDbTestClasses();
    RegisterClass(TTestModule::StaticClass());
    TStringStream text(kModuleText);
    TMemoryStream binary;
    // The reader takes the binary form, so the text form is converted first and rewound before
    // reading.
    ObjectTextToBinary(text, binary);
    binary.SetPosition(0);
    TTestModule module(nullptr);
    // Reading fills the existing module. The streamed Active = True takes effect only after every
    // component, including Source, has been read.
    ReadComponentFromStream(binary, &module);

    auto* people = dynamic_cast<TPeopleDataSet*>(module.FindComponent("People"));
    ASSERT_NE(people, nullptr);
    EXPECT_TRUE(people->Active()) << "opened by Loaded";
    // The fields came from the stream, so the dataset did not make default ones.
    EXPECT_FALSE(people->DefaultFields());
    // Only the three streamed fields exist, although TPeopleDataSet defines six columns.
    ASSERT_EQ(people->FieldCount(), 3);
    TField* name = people->FieldByName("Name");
    EXPECT_EQ(name->Name(), "PeopleName");
    EXPECT_EQ(name->Owner(), &module) << "persistent fields belong to the form";
    EXPECT_EQ(name->DisplayName(), "Full name");
    EXPECT_EQ(name->AsString(), "Ann");
    EXPECT_TRUE(people->FieldByName("Label")->Calculated());
    EXPECT_EQ(people->FieldByName("Label")->Size(), 30);
    auto* source = dynamic_cast<TDataSource*>(module.FindComponent("Source"));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->DataSet(), people);
    // The source reports dsBrowse because the dataset was opened during loading.
    EXPECT_EQ(source->State(), dsBrowse);

    TMemoryStream written;
    WriteComponentToStream(written, &module);
    written.SetPosition(0);
    TStringStream back;
    ObjectBinaryToText(written, back);
    EXPECT_EQ(back.DataString(), kModuleText);
    // Only the module class is unregistered; the classes registered by RegisterDbTestClasses stay
    // registered.
    UnRegisterClass(TTestModule::StaticClass());
}
