// The navigator buttons' type information.
#include "platform/vcl/DBNavigator.h"

const TTypeInfo& EnumTypeInfo(TNavigateBtn)
{
    // The names are in enumerator order, so each name's position equals its value, 0 to 9.
    static const TTypeInfo info =
        MakeEnumTypeInfo("TNavigateBtn", {"nbFirst", "nbPrior", "nbNext", "nbLast", "nbInsert", "nbDelete", "nbEdit",
                                          "nbPost", "nbCancel", "nbRefresh"});
    return info;
}
