// TDBListBox and TDBComboBox: a list box and a combo box whose selection (or,
// in a combo box with an edit, whose text) is a field's text in the current
// record. The items are the choices the control offers; a field value that
// is not among them selects nothing (the combo box's edit shows it anyway).
// A choice by the user asks the link to edit first and shows the field again
// when the dataset refuses; the chosen text goes into the field before Post
// and when the control loses the focus.
//
// Contents: TDBListBox | TDBComboBox
#pragma once

#include "platform/vcl/ComboBox.h"
#include "platform/vcl/DBFieldBinding.h"
#include "platform/vcl/ListBox.h"

class TDBListBox : public TFieldBound<TCustomListBox> {
    MG_CLASS(TDBListBox, TCustomListBox)

    explicit TDBListBox(TComponent* owner);
    ~TDBListBox() override;

    static void Publish(TPublisher<TDBListBox>& p);

protected:
    void SelectionChangedByUser() override;
    void DoExit() override;

private:
    void DataChange(TObject* sender);
    void UpdateData(TObject* sender);
};

class TDBComboBox : public TFieldBound<TCustomComboBox> {
    MG_CLASS(TDBComboBox, TCustomComboBox)

    explicit TDBComboBox(TComponent* owner);
    ~TDBComboBox() override;

    static void Publish(TPublisher<TDBComboBox>& p);

protected:
    void Change() override;
    void DoExit() override;

private:
    void DataChange(TObject* sender);
    void UpdateData(TObject* sender);

    bool showing_ = false;
};
