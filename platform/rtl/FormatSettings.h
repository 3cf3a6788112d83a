// The one settings object for number and date text and other locale facts.
//
// Its values are fixed defaults, never read from the operating system, so the
// program behaves the same on every machine. Tests change them through
// `FormatSettings()` and restore them with `ScopedFormatSettings`. Code that
// must be locale-free (SQL literals, data feeds, printf-style text) never
// consults this object.
#pragma once

#include <string>

struct TFormatSettings {
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
    char DateSeparator = '/';
    char TimeSeparator = ':';
    std::string ShortDateFormat = "dd/mm/yyyy";
    std::string LongDateFormat = "dd mmmm yyyy";
    std::string ShortTimeFormat = "hh:nn";
    std::string LongTimeFormat = "hh:nn:ss";
    std::string TimeAMString = "AM";
    std::string TimePMString = "PM";
    std::string ShortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::string LongMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};
    std::string ShortDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::string LongDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

    // Right-to-left reading order of the user's locale.
    bool MiddleEast = false;
    // Primary language id of the user locale (0x09 English; 0x11 would be Japanese).
    int PrimaryLanguage = 0x09;
    // Default GUI font.
    std::string DefaultFontName = "Tahoma";
    int DefaultFontHeight = -11;
    // Screen pixels per logical inch.
    int PixelsPerInch = 96;

    // The operating system this program believes it runs on: NT family, 5.1.
    bool IsWin9x = false;
    bool IsWindowsNT = true;
    int OSMajorVersion = 5;
    int OSMinorVersion = 1;
};

// The process-wide settings.
TFormatSettings& FormatSettings();

// Restores the settings as they were when it was made.
class ScopedFormatSettings {
public:
    ScopedFormatSettings() : saved_(FormatSettings()) {}
    ~ScopedFormatSettings() { FormatSettings() = saved_; }
    ScopedFormatSettings(const ScopedFormatSettings&) = delete;
    ScopedFormatSettings& operator=(const ScopedFormatSettings&) = delete;

private:
    TFormatSettings saved_;
};
