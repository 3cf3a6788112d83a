// The texts of the title bar's window menu.
#pragma once

inline constexpr const char* SUI_TITLE_MENUITEM_MINIMIZE = "Mi&nimize";
inline constexpr const char* SUI_TITLE_MENUITEM_MAXIMIZE = "Ma&ximize/Restore";
inline constexpr const char* SUI_TITLE_MENUITEM_CLOSE = "&Close";
