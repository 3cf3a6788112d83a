/*
 * Gives every caller the same function-local static settings object, built on first use.
 */
#include "platform/rtl/FormatSettings.h"

TFormatSettings& FormatSettings()
{
    static TFormatSettings settings;
    return settings;
}
