// The custom-draw vocabulary of the common controls (tool bars and list
// views): the state of the item being drawn and the drawing stage.
#pragma once

#include "platform/classes/Set.h"

enum TCustomDrawStateFlag {
    cdsSelected,
    cdsGrayed,
    cdsDisabled,
    cdsChecked,
    cdsFocused,
    cdsDefault,
    cdsHot,
    cdsMarked,
    cdsIndeterminate
};
using TCustomDrawState = TSet<TCustomDrawStateFlag>;

enum TCustomDrawStage { cdPrePaint, cdPostPaint, cdPreErase, cdPostErase };
