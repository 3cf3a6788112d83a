// The filter list.
#include "platform/vcl/FilterComboBox.h"

#include "platform/classes/TypInfo.h"

// The drop-down-list style lets the user pick only listed descriptions. The all-files pair gives a
// fresh box one item, chosen, whose mask is "*.*".
TFilterComboBox::TFilterComboBox(TComponent* owner) : TCustomComboBox(owner)
{
    SetStyle(csDropDownList);
    SetFilter("All files (*.*)|*.*");
}

void TFilterComboBox::Publish(TPublisher<TFilterComboBox>& p)
{
    p.Property("Filter", &TFilterComboBox::Filter, &TFilterComboBox::SetFilter);
}

void TFilterComboBox::SetFilter(const AnsiString& value)
{
    filter_ = value;
    masks_.clear();
    Items()->Clear();
    std::vector<AnsiString> parts;
    AnsiString::size_type start = 0;
    // Splits at every '|'. An empty value gives no parts, so the list stays empty and ItemIndex is
    // -1. A trailing '|' adds a last empty part.
    while (start <= value.size() && !value.empty()) {
        const auto bar = value.find('|', start);
        parts.push_back(value.substr(start, bar == AnsiString::npos ? AnsiString::npos : bar - start));
        if (bar == AnsiString::npos)
            break;
        start = bar + 1;
    }
    // Parts pair up as description then patterns: "Text|*.txt|All|*.*" gives the items "Text" and
    // "All". An odd count leaves the last description with an empty mask.
    for (std::size_t i = 0; i < parts.size(); i += 2) {
        Items()->Add(parts[i]);
        masks_.push_back(i + 1 < parts.size() ? parts[i + 1] : AnsiString());
    }
    SetItemIndex(Items()->Count() > 0 ? 0 : -1);
}

AnsiString TFilterComboBox::Mask() const
{
    const int index = ItemIndex();
    return index >= 0 && index < static_cast<int>(masks_.size()) ? masks_[static_cast<std::size_t>(index)]
                                                                 : AnsiString();
}
