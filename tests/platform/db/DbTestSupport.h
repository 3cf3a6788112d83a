// Shared pieces of the data-access runtime's tests: a people table over
// TVectorDataSet, a data link that records what it hears, an event log and
// a helper that catches a database error's text.
#pragma once

#include "tests/platform/db/VectorDataSet.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/db/DataAccess.h"
#include "platform/db/DataSource.h"
#include "platform/rtl/Format.h"

#include <string>
#include <vector>

// ID integer, Name string(20), Salary float, Hired date-time, Active
// boolean, Notes memo; five rows (see the constructor).
class TPeopleDataSet : public TVectorDataSet {
    MG_CLASS(TPeopleDataSet, TVectorDataSet)

    explicit TPeopleDataSet(TComponent* owner) : TVectorDataSet(owner)
    {
        AddDef("ID", ftInteger);
        AddDef("Name", ftString, 20);
        AddDef("Salary", ftFloat);
        AddDef("Hired", ftDateTime);
        AddDef("Active", ftBoolean);
        AddDef("Notes", ftMemo);
        AddRow({1, "Ann", 1500.5, Variant::FromDate(EncodeDateTime(2001, 2, 3, 10, 20, 30, 0)), true, "first line"});
        AddRow({2, "bob", 900.0, Variant::FromDate(EncodeDate(1999, 12, 31)), false, Variant::Null()});
        AddRow({3, "Cleo", 2500.0, Variant::Null(), true, "x"});
        AddRow({4, "Dan", Variant::Null(), Variant::FromDate(EncodeDate(2010, 6, 15)), false, Variant::Null()});
        AddRow({5, "Eve", 1200.25, Variant::FromDate(EncodeDateTime(2020, 1, 1, 8, 0, 0, 0)), true, Variant::Null()});
    }
};

// Names of the people of the open dataset from the active record on.
inline std::vector<std::string> NamesFromHere(TDataSet& dataSet)
{
    std::vector<std::string> names;
    while (!dataSet.Eof()) {
        names.push_back(dataSet.FieldByName("Name")->AsString());
        dataSet.Next();
    }
    return names;
}

// The message of the EDatabaseError that `action` raises, or "<no error>".
template <class F>
std::string DbErrorText(F action)
{
    try {
        action();
    } catch (const EDatabaseError& e) {
        return e.Message();
    }
    return "<no error>";
}

// A data link that writes every notification into a log.
class TRecordingLink : public TDataLink {
public:
    explicit TRecordingLink(std::vector<std::string>& log, std::string name = "link")
        : log_(log), name_(std::move(name))
    {}
    using TDataLink::FirstRecord;

protected:
    void ActiveChanged() override { Note("ActiveChanged " + std::to_string(Active())); }
    void CheckBrowseMode() override { Note("CheckBrowseMode"); }
    void DataSetChanged() override { Note("DataSetChanged"); }
    void DataSetScrolled(int distance) override { Note("DataSetScrolled " + std::to_string(distance)); }
    void EditingChanged() override { Note("EditingChanged " + std::to_string(Editing())); }
    void LayoutChanged() override { Note("LayoutChanged"); }
    void RecordChanged(TField* field) override
    {
        Note("RecordChanged " + (field != nullptr ? field->FieldName() : std::string("-")));
    }
    void UpdateData() override { Note("UpdateData"); }

private:
    void Note(const std::string& text) { log_.push_back(name_ == "link" ? text : name_ + ": " + text); }

    std::vector<std::string>& log_;
    std::string name_;
};

// Registers the runtime's and the tests' streamed classes once.
inline void RegisterDbTestClasses()
{
    DataAccessInit();
    RegisterClass(TVectorDataSet::StaticClass());
    RegisterClass(TPeopleDataSet::StaticClass());
}
