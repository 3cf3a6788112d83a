// Deployment values: where the service lives and the accounts the program
// uses there. Each has a compiled-in default and can be overridden without
// rebuilding through an environment variable (see README.md):
//
//   MG_COMMAND_SERVER      command server host, "host" or "host:port"
//   MG_MYSQL_HOST          MySQL server host
//   MG_MYSQL_PORT          MySQL server port
//   MG_SIGNAL_DB_USER      account of the signal database
//   MG_SIGNAL_DB_PASSWORD
//   MG_PATCH_DB_USER       account of the patch database
//   MG_PATCH_DB_PASSWORD
//   MG_LIVE_CHART_URL      the live-chart page of the Real Time Charts tab
//   MG_SUPPORT_CONTACT     the support address named to a disabled account
//   MG_RATE_FEED_HOST      host of the euro exchange-rate feed ("/EUR/rss.xml")
#pragma once

#include "platform/rtl/Strings.h"

// The path of the command endpoint on the command server's host.
inline constexpr const char* kCommandPath = "/cgi-bin/http-site-manager-server.cgi";

[[nodiscard]] AnsiString CommandServerHost();
// The host followed by kCommandPath, without a scheme (libcurl assumes http).
[[nodiscard]] AnsiString CommandEndpoint();
[[nodiscard]] AnsiString MySqlHost();
[[nodiscard]] int MySqlPort();
[[nodiscard]] AnsiString SignalDbUser();
[[nodiscard]] AnsiString SignalDbPassword();
[[nodiscard]] AnsiString PatchDbUser();
[[nodiscard]] AnsiString PatchDbPassword();
// The live-chart page; by default our own page in the program folder.
[[nodiscard]] AnsiString LiveChartUrl(const AnsiString& programFolder);
[[nodiscard]] AnsiString SupportContact();
// The euro exchange-rate feed the lot-size window reads: "http://", the
// host (MG_RATE_FEED_HOST, "host" or "host:port") and "/EUR/rss.xml".
[[nodiscard]] AnsiString RateFeedUrl();
