// Deployment values with their environment overrides.
#include "app/Deployment.h"

#include "platform/rtl/Format.h"

#include <cstdlib>

namespace {

// An unset or empty variable falls back to the compiled-in default; a set value is converted from
// UTF-8 to the ANSI code page before use.
AnsiString Setting(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0' ? Utf8ToAnsi(value) : AnsiString(fallback);
}

}  // namespace

AnsiString CommandServerHost()
{
    return Setting("MG_COMMAND_SERVER", "localhost");
}

AnsiString CommandEndpoint()
{
    // No separator is added: kCommandPath starts with '/', so "host:8080" gives
    // "host:8080/cgi-bin/...".
    return CommandServerHost() + kCommandPath;
}

AnsiString MySqlHost()
{
    return Setting("MG_MYSQL_HOST", "localhost");
}

int MySqlPort()
{
    // A port that is not a number falls back to 3306 as well.
    return StrToIntDef(Setting("MG_MYSQL_PORT", "3306"), 3306);
}

AnsiString SignalDbUser()
{
    return Setting("MG_SIGNAL_DB_USER", "dorwick");
}

AnsiString SignalDbPassword()
{
    return Setting("MG_SIGNAL_DB_PASSWORD", "tamblevor");
}

AnsiString PatchDbUser()
{
    return Setting("MG_PATCH_DB_USER", "public_user");
}

AnsiString PatchDbPassword()
{
    return Setting("MG_PATCH_DB_PASSWORD", "quorbel");
}

AnsiString LiveChartUrl(const AnsiString& programFolder)
{
    // The default appends the relative path straight to programFolder, which therefore must end
    // with a separator.
    return Setting("MG_LIVE_CHART_URL", (programFolder + "resources\\live-charts.html").c_str());
}

AnsiString SupportContact()
{
    // The support address the Contact Us window names.
    return Setting("MG_SUPPORT_CONTACT", "support@kestrune.example");
}

AnsiString RateFeedUrl()
{
    return "http://" + Setting("MG_RATE_FEED_HOST", "rates.marrowgate.example.org") + "/EUR/rss.xml";
}
