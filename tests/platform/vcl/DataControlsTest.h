// Support for the tests of the data-aware controls: the edit controls'
// fixture with the people table open behind a data source on the shown form.
#pragma once

#include "tests/platform/vcl/EditControlsTest.h"

#include "tests/platform/db/DbTestSupport.h"

class DataControlsTest : public EditControlsTest {
protected:
    void SetUp() override
    {
        EditControlsTest::SetUp();
        people = New<TPeopleDataSet>(form);
        source = New<TDataSource>(form);
        source->SetDataSet(people);
        people->Open();
        form->Show();
        Pump();
    }

    // Clicks a client point of the control and pumps.
    void ClickOn(TControl* control, int x, int y)
    {
        const POINT p = ScreenPoint(control, x, y);
        Click(p.x, p.y);
        Pump();
    }

    // The current person's name.
    [[nodiscard]] std::string CurrentName() { return people->FieldByName("Name")->AsString(); }

    TPeopleDataSet* people = nullptr;
    TDataSource* source = nullptr;
};
