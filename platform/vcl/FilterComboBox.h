// TFilterComboBox: a drop-down list of file filters. Filter is
// "<description>|<patterns>" pairs joined by "|"; the list shows the
// descriptions and Mask is the chosen pair's patterns.
#pragma once

#include "platform/vcl/ComboBox.h"

#include <vector>

class TFilterComboBox : public TCustomComboBox {
    MG_CLASS(TFilterComboBox, TCustomComboBox)

    // A drop-down list with the filter "All files (*.*)|*.*", first chosen.
    explicit TFilterComboBox(TComponent* owner);

    static void Publish(TPublisher<TFilterComboBox>& p);

    [[nodiscard]] const AnsiString& Filter() const { return filter_; }
    // Refills the list and chooses the first filter. A description without
    // patterns gets an empty mask.
    void SetFilter(const AnsiString& value);
    // The chosen filter's patterns; empty with nothing chosen.
    [[nodiscard]] AnsiString Mask() const;

private:
    AnsiString filter_;
    std::vector<AnsiString> masks_;
};
