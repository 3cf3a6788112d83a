// The command-server test double as a program of its own, for the test and
// run commands: options from the command line, the database from the
// MG_TEST_DB_* variables. It prints "port <n>" once it listens and serves
// until it receives SIGTERM or SIGINT.
#include "tools/command-server/CommandServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string Env(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : fallback;
}

int Usage()
{
    std::fprintf(stderr, "usage: mg-command-server [--port N] [--schema FILE] [--signal-db NAME] [--patch-db NAME]\n"
                         "                         [--document PATH FILE]... [--no-ping] [--verbose]\n"
                         "The database comes from MG_TEST_DB_HOST, _PORT, _SOCKET, _USER and _PASSWORD.\n"
                         "--document serves FILE's bytes to GET PATH (the rate feed, for instance).\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    TCommandServerOptions options;
    std::vector<std::pair<std::string, std::string>> documents;
    options.dbHost = Env("MG_TEST_DB_HOST", options.dbHost);
    options.dbPort = std::atoi(Env("MG_TEST_DB_PORT", "3306").c_str());
    options.dbSocket = Env("MG_TEST_DB_SOCKET", "");
    options.dbUser = Env("MG_TEST_DB_USER", options.dbUser);
    options.dbPassword = Env("MG_TEST_DB_PASSWORD", "");
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--port" && hasValue)
            options.port = std::atoi(argv[++i]);
        else if (arg == "--schema" && hasValue)
            options.schemaFile = argv[++i];
        else if (arg == "--signal-db" && hasValue)
            options.signalDb = argv[++i];
        else if (arg == "--patch-db" && hasValue)
            options.patchDb = argv[++i];
        else if (arg == "--document" && i + 2 < argc) {
            documents.emplace_back(argv[i + 1], argv[i + 2]);
            i += 2;
        } else if (arg == "--no-ping")
            options.ping = false;
        else if (arg == "--verbose")
            options.verbose = true;
        else
            return Usage();
    }

    // The signals are taken by this thread alone, before any other starts.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    TCommandServer server(options);
    try {
        for (const auto& [path, file] : documents)
            server.ServeDocumentFile(path, file);
        server.Start();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::printf("port %d\n", server.Port());
    std::fflush(stdout);
    int received = 0;
    sigwait(&stopSignals, &received);
    server.Stop();
    return 0;
}
