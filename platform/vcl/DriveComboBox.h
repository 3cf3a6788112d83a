// TDriveComboBox: a drop-down list of the system's drives. This system has
// one file tree, shown as the single drive "c:"; Drive is its letter.
#pragma once

#include "platform/vcl/ComboBox.h"

class TDriveComboBox : public TCustomComboBox {
    MG_CLASS(TDriveComboBox, TCustomComboBox)

    // A drop-down list holding the drives, the current one chosen.
    explicit TDriveComboBox(TComponent* owner);

    static void Publish(TPublisher<TDriveComboBox>& p);

    // The chosen drive's letter, lower case.
    [[nodiscard]] char Drive() const { return drive_; }
    // A letter that names no drive changes nothing.
    void SetDrive(char value);

private:
    char drive_ = 'c';
};
