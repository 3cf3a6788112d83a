// Feeds arbitrary text to the filter-expression parser and evaluates what
// parses against a few records.
//
// The first byte chooses the options (case-insensitive, no partial
// compare); the rest is the filter text. Parsing may only fail with the
// two filter messages; evaluation may only fail with a conversion error (a
// text that is no number or date compared with one). Nothing may crash,
// hang or fail a consistency check.
#include "data/engine/MemData.h"

#include "platform/rtl/Exception.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

class TFuzzData : public TMemData {
public:
    TFuzzData()
    {
        InitFields();
        Open();
        Add({Variant(1), Variant("Alice"), Variant(12.5), Variant::FromDate(38353.0), Variant("it's"), Variant(u"wide"),
             Variant(true)});
        Add({Variant(2), Variant::Null(), Variant(-3.0), Variant::Null(), Variant("a*b_c"), Variant(u""),
             Variant(false)});
        Add({Variant::Null(), Variant(""), Variant::Null(), Variant::FromDate(0.5), Variant::Null(), Variant::Null(),
             Variant::Null()});
    }
    ~TFuzzData() override { Close(); }

protected:
    void InternalInitFields() override
    {
        AddField("Id", dcInt32, 4, 0);
        AddField("Name", dcString, 21, 20);
        AddField("Price", dcFloat, 8, 0);
        AddField("Order Date", dcDateTime, 8, 0);
        AddField("Note", dcExtString, 4, 40);
        AddField("Code", dcWideString, 22, 10);
        AddField("Flag", dcBoolean, 2, 0);
    }

private:
    void AddField(const char* name, uint16_t type, uint16_t size, uint16_t length)
    {
        auto* field = new TFieldDesc;
        field->Name = name;
        field->DataType = type;
        field->Size = size;
        field->Length = length;
        Fields().Add(field);
    }

    void Add(const std::vector<Variant>& values)
    {
        void* buffer = AllocRecBuf();
        InitRecord(buffer);
        CreateComplexFields(buffer, true);
        for (size_t i = 0; i < values.size(); ++i) {
            if (!VarIsNull(values[i]))
                PutFieldAsVariant(static_cast<int>(i + 1), buffer, values[i]);
        }
        AppendRecord(buffer);
        FreeRecBuf(buffer);
    }
};

bool IsFilterMessage(const AnsiString& message)
{
    return message == "Illegal filter expression." || (message.rfind("Field ", 0) == 0 && message.size() >= 17 &&
                                                       message.compare(message.size() - 11, 11, " not found.") == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static TFuzzData* const records = new TFuzzData;
    records->FilterCaseInsensitive = data[0] & 1;
    records->FilterNoPartialCompare = data[0] & 2;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        records->SetFilterText(text);
    } catch (const EAssertionFailed&) {
        Check(false);
    } catch (const Exception& e) {
        Check(IsFilterMessage(e.Message()));
        return 0;
    }
    void* buffer = records->AllocRecBuf();
    try {
        records->FilterUpdated();
        records->SetToBegin();
        int visible = 0;
        for (;;) {
            records->GetNextRecord(buffer);
            if (records->GetEOF())
                break;
            ++visible;
        }
        Check(visible == records->GetRecordCount());
    } catch (const EAssertionFailed&) {
        Check(false);
    } catch (const EConvertError&) {
        // A comparison whose values have no common order.
    }
    records->FreeRecBuf(buffer);
    records->SetFilterText("");
    return 0;
}
