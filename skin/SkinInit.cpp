// Starting and ending the skin library.
#include "skin/SkinInit.h"

#include "platform/classes/ClassRegistry.h"
#include "skin/SUIMgr.h"
#include "skin/Suipublic.h"

// Generated from the pictures at build time (skin/CMakeLists.txt).
void RegisterSkinResources();
void UnRegisterSkinResources();

namespace {

int& InitCount()
{
    static int count = 0;
    return count;
}

}  // namespace

void SkinInit()
{
    if (InitCount()++ > 0) return;
    RegisterSkinResources();
    RegisterClasses({TsuiFileTheme::StaticClass(), TsuiBuiltInFileTheme::StaticClass(),
                     TsuiThemeManager::StaticClass()});
}

void SkinShutdown()
{
    if (InitCount() == 0 || --InitCount() > 0) return;
    UnRegisterClasses({TsuiFileTheme::StaticClass(), TsuiBuiltInFileTheme::StaticClass(),
                       TsuiThemeManager::StaticClass()});
    SUIFreeUser32();
    UnRegisterSkinResources();
}
