// The windows' form files, the main window's theme and the dialogs.
#include "forms/FormSupport.h"

#include "platform/classes/Component.h"
#include "platform/classes/TypInfo.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/StringField.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "skin/SUIMgr.h"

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
    TFieldDefs* defs = dataset->FieldDefs();
    defs->Update();
    for (int i = 0; i < defs->Count(); ++i)
        defs->Items(i)->CreateField(dataset->Owner());
    for (const auto& [name, size] : fields) {
        auto* field = New<TStringField>(dataset->Owner());
        field->SetFieldName(name);
        field->SetSize(size);
        field->SetFieldKind(fkCalculated);
        field->SetDataSet(dataset);
    }
}

TModalResult ShowMessageDialog(TsuiMessageDialog* dialog, TsuiIconType icon, const AnsiString& caption,
                               const AnsiString& text)
{
    dialog->SetIconType(icon);
    dialog->SetCaption(caption);
    dialog->SetText(text);
    return dialog->ShowModal();
}
