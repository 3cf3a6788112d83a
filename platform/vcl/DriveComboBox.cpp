// The drive list.
#include "platform/vcl/DriveComboBox.h"

#include "platform/classes/TypInfo.h"

#include <cctype>

// The constructor adds one item built from drive_'s initial letter and a colon, for example "c:",
// and selects it so that Drive and the shown item agree from the start.
TDriveComboBox::TDriveComboBox(TComponent* owner) : TCustomComboBox(owner)
{
    SetStyle(csDropDownList);
    Items()->Add(AnsiString(1, drive_) + ":");
    SetItemIndex(0);
}

void TDriveComboBox::Publish(TPublisher<TDriveComboBox>& p)
{
    p.Property("Drive", &TDriveComboBox::Drive, &TDriveComboBox::SetDrive);
}

void TDriveComboBox::SetDrive(char value)
{
    // Lower-casing first lets 'C' find the "c:" item, and the cast through unsigned char keeps
    // tolower defined for negative char values.
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(value)));
    const int index = Items()->IndexOf(AnsiString(1, letter) + ":");
    // A negative IndexOf result means no item names that letter, so neither drive_ nor the
    // selection changes.
    if (index < 0)
        return;
    drive_ = letter;
    SetItemIndex(index);
}
