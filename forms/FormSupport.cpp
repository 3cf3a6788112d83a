// The windows' form files, the main window's theme and the dialogs.
#include "forms/FormSupport.h"

#include "app/server_DM.h"
#include "data/mysql/MyAccess.h"
#include "platform/classes/Component.h"
#include "platform/classes/TypInfo.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/StringField.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "skin/SUIMgr.h"

#include <vector>

// Generated from the form files at build time (app/CMakeLists.txt).
void RegisterSecondaryFormFiles();
void UnRegisterSecondaryFormFiles();

void SecondaryFormsInit()
{
    RegisterSecondaryFormFiles();
}

void SecondaryFormsShutdown()
{
    UnRegisterSecondaryFormFiles();
}

TsuiFileTheme* MainWindowFileTheme()
{
    if (Application == nullptr || Application->MainForm() == nullptr)
        return nullptr;
    return dynamic_cast<TsuiFileTheme*>(Application->MainForm()->FindComponent("suiFileTheme1"));
}

void ApplyMainWindowTheme(TComponent* form)
{
    TsuiFileTheme* theme = MainWindowFileTheme();
    for (int i = 0; i < form->ComponentCount(); ++i) {
        TComponent* component = form->Components(i);
        if (!IsHasProperty(component, "FileTheme") || !IsHasProperty(component, "UIStyle"))
            continue;
        SetObjectProp(component, "FileTheme", theme);
        SetOrdProp(component, "UIStyle", FromThemeFile);
    }
}

void AddCalculatedTextFields(TDataSet* dataset, std::initializer_list<std::pair<const char*, int>> fields)
{
    if (dataset->FieldCount() > 0)
        return;
    // The columns are learnt by running the statement once with default
    // fields (and no calculation yet): not every dataset can describe them
    // before it runs, and some forget them when they close.
    struct TColumn {
        AnsiString name;
        TFieldType type;
        int size;
    };
    std::vector<TColumn> columns;
    const TDataSetNotifyEvent calculate = dataset->OnCalcFields;
    dataset->OnCalcFields = TDataSetNotifyEvent();
    dataset->Open();
    for (int i = 0; i < dataset->FieldCount(); ++i) {
        const TField* field = dataset->Fields()->Fields(i);
        columns.push_back({field->FieldName(), field->DataType(), field->Size()});
    }
    dataset->Close();
    dataset->OnCalcFields = calculate;
    TFieldDefs* defs = dataset->FieldDefs();
    defs->Clear();
    for (const TColumn& column : columns)
        defs->Add(column.name, column.type, column.size);
    for (int i = 0; i < defs->Count(); ++i) {
        TField* field = defs->Items(i)->CreateField(dataset->Owner());
        if (field->DataSet() != dataset)
            field->SetDataSet(dataset);
    }
    for (const auto& [name, size] : fields) {
        auto* field = New<TStringField>(dataset->Owner());
        field->SetFieldName(name);
        field->SetSize(size);
        field->SetFieldKind(fkCalculated);
        field->SetDataSet(dataset);
    }
}

void RunStatement(TMyQuery* query, const AnsiString& sql, bool open)
{
    query->Close();
    query->SQL()->SetText(sql);
    if (open)
        query->Open();
    else
        query->Execute();
}

bool ExecuteStatusChange(const AnsiString& sql)
{
    serverDM->CheckConnection();
    try {
        RunStatement(serverDM->miscQuery, sql, false);
    } catch (const Exception&) {
        return false;
    }
    return true;
}

AnsiString RowStampSql(std::initializer_list<const char*> columns, const char* prefix)
{
    // quote() writes a null as the bare word NULL and every value as a quoted
    // literal, so no two rows that differ give the same list.
    AnsiString list;
    for (const char* column : columns)
        list += AnsiString(list.empty() ? "" : ", ") + "quote(" + prefix + column + ")";
    return "md5(concat_ws(',', " + list + "))";
}

AnsiString StampCondition(const AnsiString& stampSql, const AnsiString& stamp)
{
    return " and " + stampSql + "='" + SqlText(stamp) + "'";
}

bool RunStampedUpdate(TMyQuery* query, const AnsiString& sql)
{
    RunStatement(query, sql, false);
    return TserverDM::RowsMatched(query->Connection()) > 0;
}

TModalResult ShowMessageDialog(TsuiMessageDialog* dialog, TsuiIconType icon, const AnsiString& caption,
                               const AnsiString& text)
{
    dialog->SetIconType(icon);
    dialog->SetCaption(caption);
    dialog->SetText(text);
    return dialog->ShowModal();
}
