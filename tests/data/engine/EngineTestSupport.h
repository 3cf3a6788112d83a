// A record set for the engine's tests: TMemData whose "driver" describes a
// fixed list of fields, with the protected parts the tests look at exposed.
#pragma once

#include "data/engine/MemData.h"

#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

struct FieldSpec {
    const char* name;
    uint16_t type;
    uint16_t size;
    uint16_t length = 0;
    uint16_t scale = 0;
    bool fixed = false;
    bool required = false;
    bool readOnly = false;
    bool isKey = false;
    bool hidden = false;
};

// Adds one field descriptor for each entry of the list.
inline void AddFieldDescs(TFieldDescs& fields, const std::vector<FieldSpec>& specs)
{
    for (const FieldSpec& spec : specs) {
        auto* field = new TFieldDesc;
        field->Name = spec.name;
        field->ActualName = spec.name;
        field->DataType = spec.type;
        field->Size = spec.size;
        field->Length = spec.length;
        field->Scale = spec.scale;
        field->Fixed = spec.fixed;
        field->Required = spec.required;
        field->ReadOnly = spec.readOnly;
        field->IsKey = spec.isKey;
        field->Hidden = spec.hidden;
        fields.Add(field);
    }
}

class TTestData : public TMemData {
public:
    explicit TTestData(std::vector<FieldSpec> specs = {}) : specs_(std::move(specs)) {}
    ~TTestData() override { Close(); }

    // Describes the fields and opens.
    void Start()
    {
        InitFields();
        Open();
    }

    // Appends a record whose fields are set from the variants (Null leaves
    // a field null); complex fields are made first.
    void AppendValues(const std::vector<Variant>& values)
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

    // The current record's value of a field.
    Variant Value(int fieldNo)
    {
        void* buffer = AllocRecBuf();
        GetRecord(buffer);
        Variant v = GetFieldAsVariant(fieldNo, buffer);
        FreeRecBuf(buffer);
        return v;
    }

    uint8_t* CurrentRecord() { return BlockManager().GetRecordPtr(CurrentItem()); }
    int32_t OrderOf(TItemHandle item) { return BlockManager().Item(item)->Order; }

    using TMemData::AddCacheItem;
    using TMemData::LinkBlockItems;
    using TMemData::ReorderItems;
    void SetCached(bool value, TItemTypes types)
    {
        cachedUpdates_ = value;
        filterItemTypes_ = types;
    }

    bool NeedConvertEOL() const override { return convertEOL; }
    bool Fetch(bool fetchBack) override
    {
        ++fetchCalls;
        return onFetch ? onFetch(*this, fetchBack) : false;
    }

    bool convertEOL = false;
    int fetchCalls = 0;
    std::function<bool(TTestData&, bool)> onFetch;
    // Extra descriptors the driver adds (set before Start).
    std::function<void(TTestData&)> describeMore;

protected:
    void InternalInitFields() override
    {
        AddFieldDescs(Fields(), specs_);
        if (describeMore)
            describeMore(*this);
    }

private:
    std::vector<FieldSpec> specs_;
};

// The integer values of one field of the visible records, walked from the
// beginning; their record numbers must run 1, 2, 3...
inline std::vector<int> WalkInts(TData& data, int fieldNo)
{
    std::vector<int> values;
    void* buffer = data.AllocRecBuf();
    data.SetToBegin();
    for (;;) {
        data.GetNextRecord(buffer);
        if (data.GetEOF())
            break;
        values.push_back(data.GetFieldAsVariant(fieldNo, buffer).AsInteger());
        EXPECT_EQ(data.GetRecordNo(), static_cast<int32_t>(values.size()));
    }
    data.FreeRecBuf(buffer);
    return values;
}

// The 32-bit reference stored at `p` (record data is not aligned).
inline uint32_t SlotAt(const void* p)
{
    uint32_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// Runs `action` and expects EAssertionFailed naming MemData with `text`.
inline void ExpectMemDataAssertion(const std::function<void()>& action, const std::string& text)
{
    try {
        action();
        ADD_FAILURE() << "no assertion failure: " << text;
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Text(), text);
        EXPECT_EQ(e.Unit(), "MemData");
    }
}

// Runs `action` and expects a plain Exception with exactly `message`.
inline void ExpectError(const std::function<void()>& action, const std::string& message)
{
    try {
        action();
        ADD_FAILURE() << "no error: " << message;
    } catch (const EAssertionFailed& e) {
        ADD_FAILURE() << "assertion instead of the error: " << e.Message();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), message);
    }
}
