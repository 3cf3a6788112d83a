// An open in-memory record set with fixed fields, for the engine's
// benchmarks: the store without a driver.
#pragma once

#include "data/engine/MemData.h"

#include <initializer_list>
#include <vector>

struct TBenchField {
    const char* name;
    uint16_t type;
    uint16_t size;
    uint16_t length;
};

class TBenchStore : public TMemData {
public:
    explicit TBenchStore(std::initializer_list<TBenchField> fields) : fields_(fields)
    {
        InitFields();
        Open();
    }
    ~TBenchStore() override { Close(); }

protected:
    void InternalInitFields() override
    {
        for (const TBenchField& spec : fields_) {
            auto* field = new TFieldDesc;
            field->Name = spec.name;
            field->DataType = spec.type;
            field->Size = spec.size;
            field->Length = spec.length;
            Fields().Add(field);
        }
    }

private:
    std::vector<TBenchField> fields_;
};
