// Sounds through the player seam, and the client socket that never opens.
#include <gtest/gtest.h>

#include "platform/rtl/Paths.h"
#include "platform/services/ClientSocket.h"
#include "platform/services/Sound.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// A recording player for the length of a test, and a small wave file.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto player = std::make_unique<TRecordingSoundPlayer>();
        recorder = player.get();
        SetSoundPlayer(std::move(player));
        folder = std::filesystem::temp_directory_path() / ("mg_sound_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "sounds");
        wave = (folder / "sounds" / "alert.wav").string();
        std::ofstream(wave, std::ios::binary).write("RIFF\x24\0\0\0WAVEfmt ", 16);
        text = (folder / "sounds" / "note.txt").string();
        std::ofstream(text, std::ios::binary) << "not a sound at all";
    }
    void TearDown() override
    {
        SetSoundPlayer(std::make_unique<TRecordingSoundPlayer>());
        std::filesystem::remove_all(folder);
    }

    TRecordingSoundPlayer* recorder = nullptr;
    std::filesystem::path folder;
    std::string wave;
    std::string text;
};

}  // namespace

TEST_F(SoundTest, PlaySoundPlaysFilesAndStops)
{
    EXPECT_TRUE(PlaySoundA(wave.c_str(), nullptr, SND_FILENAME | SND_ASYNC));
    EXPECT_TRUE(CurrentSoundPlayer().Playing());
    // SND_NOSTOP leaves a playing sound alone.
    EXPECT_FALSE(PlaySoundA(wave.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NOSTOP));
    EXPECT_TRUE(PlaySoundA(nullptr, nullptr, 0));
    EXPECT_TRUE(PlaySoundA(wave.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_LOOP));
    EXPECT_TRUE(PlaySoundA(wave.c_str(), nullptr, SND_FILENAME | SND_SYNC));
    const std::vector<std::string> expected{"play " + wave, "stop", "play " + wave + " loop", "play " + wave + " wait"};
    EXPECT_EQ(recorder->Calls(), expected);
}

TEST_F(SoundTest, FilesThatCannotPlayFailWithoutRaising)
{
    struct TCase {
        const char* name;
        std::string path;
        unsigned flags;
    };
    const TCase cases[] = {
        {"a missing file", (folder / "sounds" / "none.wav").string(), SND_FILENAME | SND_ASYNC},
        {"a file that is no wave", text, SND_FILENAME | SND_ASYNC},
        {"a sound by alias", "SystemAsterisk", SND_ASYNC},
        {"a sound in memory", wave, SND_MEMORY | SND_ASYNC},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(PlaySoundA(c.path.c_str(), nullptr, c.flags));
    }
}

TEST_F(SoundTest, WindowsStylePathsAreNormalised)
{
    SetProgramFolder(folder.string());
    const AnsiString path = ProgramFolder() + "\\sounds\\alert.wav";
    EXPECT_TRUE(PlaySoundA(path.c_str(), nullptr, SND_FILENAME | SND_ASYNC));
    ASSERT_EQ(recorder->Calls().size(), 1u);
    EXPECT_EQ(std::filesystem::path(recorder->Calls()[0].substr(5)), std::filesystem::path(wave));
}

TEST(IsWaveHeader, NeedsRiffAndWave)
{
    const std::uint8_t good[] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    const std::uint8_t avi[] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '};
    EXPECT_TRUE(IsWaveHeader(good, sizeof(good)));
    EXPECT_FALSE(IsWaveHeader(avi, sizeof(avi)));
    EXPECT_FALSE(IsWaveHeader(good, 11));
}

TEST(TClientSocket, HasItsMembersAndNeverOpens)
{
    TClientSocket socket(nullptr);
    socket.SetHost("127.0.0.1");
    socket.SetPort(5000);
    EXPECT_EQ(socket.ClientType(), ctNonBlocking);
    EXPECT_EQ(socket.Socket()->SendText("PING"), -1);
    EXPECT_EQ(socket.Socket()->ReceiveLength(), 0);
    EXPECT_THROW(socket.SetActive(true), ESocketError);
    EXPECT_FALSE(socket.Active());

    // OnError may take the failure.
    int seen = 0;
    socket.OnError = TSocketErrorEvent::FromFunction([&](TObject*, TCustomWinSocket*, TErrorEvent event, int& code) {
        seen = code;
        EXPECT_EQ(event, eeConnect);
        code = 0;
    });
    EXPECT_NO_THROW(socket.Open());
    EXPECT_EQ(seen, 10061);
}

TEST_F(SoundTest, TheSdlPlayerDecodesWaveFilesAndRefusesOthers)
{
    // A tenth of a second of 8-bit mono silence at 8 kHz, on SDL's dummy
    // device so that no machine's sound card is involved.
    const std::string pcm = (folder / "sounds" / "quiet.wav").string();
    {
        std::ofstream out(pcm, std::ios::binary);
        auto u32 = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
        };
        auto u16 = [&](std::uint16_t v) {
            out.put(static_cast<char>(v & 0xFF));
            out.put(static_cast<char>(v >> 8));
        };
        out.write("RIFF", 4);
        u32(36 + 800);
        out.write("WAVEfmt ", 8);
        u32(16);
        u16(1);     // PCM
        u16(1);     // mono
        u32(8000);  // samples per second
        u32(8000);  // bytes per second
        u16(1);     // block align
        u16(8);     // bits per sample
        out.write("data", 4);
        u32(800);
        for (int i = 0; i < 800; ++i)
            out.put(static_cast<char>(0x80));
    }
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::unique_ptr<TSoundPlayer> player = MakeSdlSoundPlayer();
    std::string error;
    EXPECT_TRUE(player->Play(pcm, false, false, error)) << error;
    player->Stop();
    EXPECT_FALSE(player->Playing());
    EXPECT_FALSE(player->Play(text, false, false, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(player->Play((folder / "missing.wav").string(), false, false, error));
}
