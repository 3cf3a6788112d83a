// The buttons of a data navigator: first, prior, next, last, insert,
// delete, edit, post, cancel and refresh, numbered 0 to 9. The skinned
// navigator is a panel of its own that names its buttons by these; the
// framework has no navigator control of its own.
#pragma once

#include "platform/classes/Set.h"
#include "platform/classes/TypInfo.h"

enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
const TTypeInfo& EnumTypeInfo(TNavigateBtn);
using TButtonSet = TSet<TNavigateBtn>;

// All ten buttons (1023 as a stored set).
inline constexpr TButtonSet AllNavigateButtons{nbFirst,  nbPrior, nbNext, nbLast,   nbInsert,
                                               nbDelete, nbEdit,  nbPost, nbCancel, nbRefresh};
