// TAlignment: how text sits across its box (left, right, centred), shared by
// the data-access runtime's fields and the controls that show them; with its
// type information, so it streams as "taRightJustify".
#pragma once

#include "platform/classes/TypInfo.h"

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

inline const TTypeInfo& EnumTypeInfo(TAlignment)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"});
    return info;
}
