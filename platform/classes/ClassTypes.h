// Small value types of the component model that the framework's units share:
// shortcuts (a virtual key with modifier bits, as menu items and actions hold
// them) and the state of an owner-drawn item. (The shift state and the text
// direction are the controls' own, in platform/vcl/Control.h.)
#pragma once

#include <cstdint>

#include "platform/classes/Set.h"

// A virtual key in the low byte with scShift, scCtrl and scAlt; 0 is none.
using TShortCut = std::uint16_t;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

// How an owner-drawn item is to look (menus, list and combo boxes).
enum TOwnerDrawStateFlag {
    odSelected,
    odGrayed,
    odDisabled,
    odChecked,
    odFocused,
    odDefault,
    odHotLight,
    odInactive,
    odNoAccel,
    odNoFocusRect,
    odReserved1,
    odReserved2,
    odComboBoxEdit
};
using TOwnerDrawState = TSet<TOwnerDrawStateFlag>;
