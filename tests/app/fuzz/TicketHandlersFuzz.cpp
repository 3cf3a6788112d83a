// Fuzz target: the ticket list reply and the ticket notices as the main
// window handles them, on the program's own local store in a temporary
// program folder. The first byte chooses the handler (LIST-ALL-TICKETS,
// ADD-TICKET or UPDATE-TICKET); the rest is the value or notice text. The
// handlers store, rebuild the pages and announce in the chat rooms.
#include "app/MainFormSrc.h"
#include "app/Startup.h"
#include "app/Utils.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"
#include "platform/services/Sound.h"
#include "platform/win/Display.h"
#include "platform/win/HeadlessDisplay.h"
#include "tests/app/MessageRecorder.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>

namespace {

std::filesystem::path& Folder()
{
    static std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("mg fuzz tickets " + std::to_string(getpid()));
    return folder;
}

void StartOnce()
{
    static const bool started = [] {
        const std::filesystem::path& folder = Folder();
        // The fuzzer may end without running exit handlers: the folders of
        // earlier runs whose process is gone are removed here instead.
        const std::string prefix = "mg fuzz tickets ";
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(folder.parent_path(), ignored)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(prefix) && !std::filesystem::exists("/proc/" + name.substr(prefix.size())))
                std::filesystem::remove_all(entry.path(), ignored);
        }
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        SetProgramFolder(folder.string() + "/");
        SetDisplay(std::make_unique<THeadlessDisplay>());
        SetSoundPlayer(std::make_unique<TRecordingSoundPlayer>());
        (void)SetEventLogSink([](int, const AnsiString&, const AnsiString&, std::uint8_t) {});
        static const TMessageRecorder quiet(nullptr);
        StartProgram();
        CreateApplicationObjects();
        MainForm->loggedIn = true;
        MainForm->windowShown = true;
        return true;
    }();
    (void)started;
}

}  // namespace

// The program starts before the first input: on a busy machine its start took
// as long as the fuzzer's time limit for one input.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const AnsiString value(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        switch (data[0] % 3) {
        case 0: MainForm->CommandListAllTickets("LIST-ALL-TICKETS", value); break;
        case 1: MainForm->CommandAddTicket("ADD-TICKET", value); break;
        default: MainForm->CommandUpdateTicket("UPDATE-TICKET", value); break;
        }
    } catch (const EConvertError&) {
        // A notice's id, state or strategy that is no number is refused by
        // its conversion, as the handlers intend; only a crash is a finding.
    } catch (const std::exception& e) {
        std::fprintf(stderr, "unexpected exception: %s\n", e.what());
        std::abort();
    }
    return 0;
}
