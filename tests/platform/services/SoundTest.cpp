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
    // A recording player replaces the real one for each test. recorder stays valid because the
    // player is owned by the installed slot. The "wave" file is only a 16-byte header, enough for
    // the RIFF/WAVE check but not a playable sound.
    void SetUp() override
    {
        auto player = std::make_unique<TRecordingSoundPlayer>();
        recorder = player.get();
        SetSoundPlayer(std::move(player));
        folder = std::filesystem::temp_directory_path() / ("mg_sound_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "sounds");
        wave = (folder / "sounds" / "alert.wav").string();
        // write() is given an explicit count because the literal holds NUL bytes, and operator<<
        // would stop at the first one.
        std::ofstream(wave, std::ios::binary).write("RIFF\x24\0\0\0WAVEfmt ", 16);
        text = (folder / "sounds" / "note.txt").string();
        std::ofstream(text, std::ios::binary) << "not a sound at all";
    }
    void TearDown() override
    {
        // A fresh recorder is installed, so the next test starts with an empty call list.
        SetSoundPlayer(std::make_unique<TRecordingSoundPlayer>());
        std::filesystem::remove_all(folder);
    }

    TRecordingSoundPlayer* recorder = nullptr;
    std::filesystem::path folder;
    std::string wave;
    std::string text;
};

}  // namespace

// Calls are recorded as "play <path>", with " loop" or " wait" added for SND_LOOP or SND_SYNC, and
// "stop" for a null sound name. The refused SND_NOSTOP call adds nothing, which is why expected
// has four entries.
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

// Each case must return false; a thrown exception would fail the test instead. Sounds named by
// alias or held in memory are refused as well as bad files.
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
    // substr(5) strips "play ", and comparing as paths checks that the backslash path became the
    // native form of wave.
    EXPECT_EQ(std::filesystem::path(recorder->Calls()[0].substr(5)), std::filesystem::path(wave));
}

// Bytes 0–3 must be RIFF and bytes 8–11 must be WAVE, and the size field in between is not
// checked. A buffer of 11 bytes is too short, even with the right contents.
TEST(IsWaveHeader, NeedsRiffAndWave)
{
    const std::uint8_t good[] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    const std::uint8_t avi[] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '};
    EXPECT_TRUE(IsWaveHeader(good, sizeof(good)));
    EXPECT_FALSE(IsWaveHeader(avi, sizeof(avi)));
    EXPECT_FALSE(IsWaveHeader(good, 11));
}

// The socket never connects: SendText returns -1, ReceiveLength returns 0, and activating it
// throws ESocketError and leaves it inactive.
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
    // The handler sees eeConnect with code 10061, and setting code to 0 makes Open return without
    // throwing.
    socket.OnError = TSocketErrorEvent::FromFunction([&](TObject*, TCustomWinSocket*, TErrorEvent event, int& code) {
        seen = code;
        EXPECT_EQ(event, eeConnect);
        code = 0;
    });
    EXPECT_NO_THROW(socket.Open());
    EXPECT_EQ(seen, 10061);
}

namespace {

// A tenth of a second of 8-bit mono silence at 8 kHz.
void WriteQuietWave(const std::string& pcm)
{
    {
        // The RIFF size is 36 + 800: 4 for "WAVE", 8 + 16 for the fmt chunk and 8 for the data
        // header, plus the data. 800 bytes at 8000 bytes per second is 0.1 s, and 0x80 is the
        // midpoint of unsigned 8-bit samples. The helpers write each value least significant byte
        // first, as RIFF requires.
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
}

// An audio device that counts its openings and keeps what is queued.
class TCountingAudioDevice final : public TAudioDevice {
public:
    // The counters are references to the test's locals, so they stay readable after the player
    // destroys the device it owns.
    TCountingAudioDevice(bool present, int& opens, std::size_t& queued)
        : present_(present), opens_(opens), queued_(queued)
    {}
    // Every attempt is counted, including failed ones. Without a device the attempt fails with "no
    // card" as its error text.
    bool Open(std::string& error) override
    {
        ++opens_;
        if (!present_)
            error = "no card";
        return present_;
    }
    void Queue(const std::uint8_t*, std::size_t size) override { queued_ += size; }
    std::size_t Queued() override { return queued_; }
    void Clear() override { queued_ = 0; }

private:
    bool present_;
    int& opens_;
    std::size_t& queued_;
};

}  // namespace

// Each of three plays must leave exactly one sound queued, so each Play clears what was queued
// before. At 44100 Hz, 16-bit stereo, 0.1 s is 4410 frames of 4 bytes each, which is 17640 bytes.
// Without a device, Play still returns true but nothing is queued. In both cases the device is
// opened once, and a missing device yields one notice carrying its error text.
TEST_F(SoundTest, TheSdlPlayerOpensTheDeviceOnceAndSaysOnceWhenThereIsNone)
{
    const std::string pcm = (folder / "sounds" / "quiet.wav").string();
    WriteQuietWave(pcm);
    std::vector<std::string> notices;
    // SetSoundNotice returns the previous handler, which is put back at the end.
    const TSoundNotice before = SetSoundNotice([&](const std::string& text) { notices.push_back(text); });
    for (const bool present : {false, true}) {
        SCOPED_TRACE(present ? "a device" : "no device");
        notices.clear();
        int opens = 0;
        std::size_t queued = 0;
        std::unique_ptr<TSoundPlayer> player =
            MakeSdlSoundPlayer(std::make_unique<TCountingAudioDevice>(present, opens, queued));
        std::string error;
        EXPECT_FALSE(player->Playing());
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(player->Play(pcm, false, false, error)) << error;
            // 0.1 s at 44100 Hz, 16-bit stereo: 4410 frames of 4 bytes.
            EXPECT_EQ(queued, present ? 4410u * 4 : 0u);
            EXPECT_EQ(player->Playing(), present);
        }
        // A file it cannot read still fails, device or none.
        EXPECT_FALSE(player->Play(text, false, false, error));
        player->Stop();
        EXPECT_EQ(queued, 0u);
        EXPECT_FALSE(player->Playing());
        EXPECT_EQ(opens, 1);
        if (present)
            EXPECT_TRUE(notices.empty());
        else
            EXPECT_EQ(notices, std::vector<std::string>{"No audio device (no card); sounds are not played."});
    }
    SetSoundNotice(before);
}

// This test uses the real device path, so it reads a real wave file and refuses a text file with a
// non-empty error and a missing file.
TEST_F(SoundTest, TheSdlPlayerDecodesWaveFilesAndRefusesOthers)
{
    // On SDL's dummy device, so that no machine's sound card is involved.
    const std::string pcm = (folder / "sounds" / "quiet.wav").string();
    WriteQuietWave(pcm);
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
