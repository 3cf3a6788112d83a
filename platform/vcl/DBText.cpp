// TDBText: the label bound to a field.
#include "platform/vcl/DBText.h"

#include "platform/db/Field.h"

// Shows the bound field's text as the label's caption. The binding's link calls DataChange when
// its data changes, and the caption becomes the field's DisplayText, or empty when no field is
// bound.
TDBText::TDBText(TComponent* owner) : TCustomLabel(owner), binding_(this)
{
    SetAutoSize(false);
    SetShowAccelChar(false);
    binding_.Link().OnDataChange = MakeEvent<&TDBText::DataChange>(this);
}

TDBText::~TDBText() = default;

void TDBText::Publish(TPublisher<TDBText>& p)
{
    p.Property("AutoSize", &TDBText::AutoSize, &TDBText::SetAutoSize).Default(false);
    PublishFieldBinding(p);
}

void TDBText::Notification(TComponent* component, TOperation operation)
{
    TCustomLabel::Notification(component, operation);
    binding_.Notification(component, operation);
}

void TDBText::DataChange(TObject*)
{
    TField* field = binding_.Field();
    SetCaption(field != nullptr ? field->DisplayText() : AnsiString());
}
