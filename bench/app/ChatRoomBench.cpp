// The chat room's page in the web-browser control, as the program grows it
// through a working day: each new line appended to the room's page file,
// the browser told to reload the page, the page scrolled to its end and
// painted. The page holds what a busy room holds: lines of several members
// (a new member's line with its pictures, the short block of the same
// member's next lines), the program's own lines and a ticket card every so
// often, with messages of one to three lines.
//
//   ShowLine/lines:N   the lines after line N+1 shown on a page of N
//                      blocks (read whole first): CPU per line
//   OneGo/lines:N      the limit: the page of N+1 blocks laid out whole in
//                      one go (one document of the engine) and its end
//                      painted; "KB per line" is the heap it holds
//   KeepLines/lines:N  N lines shown one by one on an empty page; "KB per
//                      line" is the heap the page holds for each line kept
//   SwitchRoom/lines:N the user switches to a room whose page holds N
//                      blocks (from a room of a few): CPU from the
//                      navigation to the first screen painted; the rest of
//                      the page, read and laid out only when reached, is
//                      not in it
//   SwitchRoomThenEnd/lines:N the same switch, then End pressed: CPU from
//                      the navigation to the page's end painted (the
//                      middle of the page, laid out only when reached, is
//                      not in it)
//   SwitchRoomThenMiddle/lines:N the same switch, then the scroll bar's
//                      thumb dragged to the middle of the room: CPU from
//                      the navigation to the lines there painted
//   WidthChange/lines:N/middle:M/wider:W the same switch, then End pressed
//                      (M 0) or the thumb dragged to the room's middle (M
//                      1), then the browser made wider (W 1: 640 to 960
//                      pixels) or narrower (W 0: 640 to 480), as a maximise,
//                      a restore or a tile makes it: CPU from the new width
//                      to the first screen painted (the rest, laid out
//                      only when reached, is not in it)
//   SelectionThenThumb/lines:N/back:B the same switch, End pressed and the
//                      room's last two lines selected, then the thumb
//                      dragged to the middle of the room: CPU of that move
//                      (B 0), or of the next, the thumb back to the end (B
//                      1); an error when the selected text is not the two
//                      lines' after it
//   SwitchRoomUntilIdle/lines:N the same switch, then the loop left alone
//                      on the real clock until it is idle (nothing to do
//                      for 100 ms): CPU from the navigation to then, what
//                      the browser does in the background included
//   MaximiseRestoreUntilIdle/lines:N the room of N blocks at its end, as
//                      the chat view shows it, then the browser made
//                      larger (a maximise: 640 x 400 to 960 x 700) and the
//                      loop left alone until idle, then smaller again (a
//                      restore) and the same: CPU from the maximise to the
//                      loop idle after the restore, background included;
//                      "MB swing" is how far the heap in use went from
//                      where it was before the maximise, after any message
//                      the loop took meanwhile
//   SwitchRoomThenIdle/lines:N the same switch, then the loop left alone
//                      on the real clock until its layout timer is quiet
//                      (it neither reads nor lays out what the window does
//                      not show), and "layout ms", that timer's work (a
//                      figure without a goal)
//
// Goals (bench/run-all): line 5,001 costs at most 1.3 times line 1 and at
// most 15 ms; at most 8 KB of memory per line kept; a switch to a room of
// 5,000 blocks at most 1.5 times one to a room of 50, and at most 50 ms;
// and the same for the switch followed by End, and by the thumb dragged to
// the middle; a new width of the room at its end or in its middle, at most
// 1.5 times the same in a room of 50 and at most 50 ms; a selection in the
// end and the thumb to the middle and back, at most 50 ms a move; a room
// switch and a maximise and a restore, each until the loop is idle again,
// at 5,000 blocks at most 1.5 times the same at 50, and at most 300 ms.
#include "AppBench.h"
#include "AppBenchPaths.h"
#include "app/ChatPage.h"
#include "platform/rtl/Paths.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/CppWebBrowser.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/HtmlView.h"
#include "platform/win/HeadlessDisplay.h"
#include "platform/win/User.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int ViewWidth = 640;
constexpr int ViewHeight = 400;
constexpr int WideWidth = 960;
constexpr int NarrowWidth = 480;
constexpr int TallHeight = 700;
constexpr int LinesPerRun = 20;

// Bytes the heap hands out now.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Replace(std::string text, const std::string& what, const std::string& with)
{
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// A room's page as the program writes it: the head the pages are created
// with, then one block per line (see AddChatLine and WriteTicketPage).
class TRoomPage {
public:
    // `folder`: the program folder, with the resources' pictures.
    explicit TRoomPage(std::string folder) : folder_(std::move(folder))
    {
        card_ = Replace(ReadFile(fs::path(folder_) / "resources" / "live-order-template.html"), "\n", "\r\n");
        card_ = Replace(card_, "\r\r\n", "\r\n");
    }

    [[nodiscard]] std::string Head() const { return ChatPageHead(folder_); }

    // The block of line `n` of the day.
    std::string Block(int n)
    {
        if (n % 25 == 24)
            return Card(n);
        static const char* const members[] = {"alice", "bob_trader", "carol", "dave"};
        static const char* const colours[] = {"#660099", "#003333", "#990000", "#3399CC"};
        const bool system = n % 10 == 9;
        const std::string sender = system ? "system" : members[(n / 3) % 4];
        if (sender != lastSender_)
            ++senderChanges_;
        TChatLineMarkup line;
        line.kind = system                  ? TChatBlock::System
                    : sender != lastSender_ ? TChatBlock::NewSender
                                            : TChatBlock::SameSender;
        line.programFolder = folder_;
        line.variant = senderChanges_ % 2 != 0 ? "" : "2";
        line.colour = colours[(n / 3) % 4];
        line.sender = sender;
        line.time = Time(n);
        line.message = Message(n);
        lastSender_ = sender;
        return ChatLineBlock(line);
    }

private:
    static std::string Time(int n)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", 8 + n / 3600 % 12, n / 60 % 60, n % 60);
        return text;
    }

    // One to three lines of text at the view's width.
    static std::string Message(int n)
    {
        static const char* const words[] = {"EUR/USD", "looks", "heavy", "below", "1.0850", "and",    "the",   "stop",
                                            "is",      "tight", "so",    "watch", "the",    "London", "close", "today"};
        std::string text = "Line " + std::to_string(n) + ":";
        const int count = 4 + (n * 7) % 41;
        for (int i = 0; i < count; ++i)
            text += std::string(" ") + words[(n + i * 3) % 16];
        return text;
    }

    std::string Card(int n) const
    {
        std::string card = card_;
        const std::pair<const char*, std::string> values[] = {
            {"$$strategy_name$$", "Trend Rider"},
            {"$$method$$", "Manual Strategy"},
            {"$$currency_pair$$", "EUR/USD"},
            {"$$trade$$", std::to_string(1000 + n)},
            {"$$trade_type$$", "BUY LIMIT ORDER"},
            {"$$order_type$$", "LIVE"},
            {"$$ep$$", "1.0850"},
            {"$$tp1$$", "1.0900"},
            {"$$tp2$$", "-"},
            {"$$tp3$$", "-"},
            {"$$exit_price$$", ""},
            {"$$sl$$", "1.0800"},
            {"$$expiry$$", "12/12/2024 " + Time(n)},
            {"$$last_update$$", "12/12/2024 " + Time(n)},
        };
        for (const auto& [placeholder, value] : values)
            card = Replace(card, placeholder, value);
        return card;
    }

    std::string folder_;
    std::string card_;
    std::string lastSender_;
    int senderChanges_ = 0;
};

// Pictures and style sheets from files, as the browser gives them.
class TFileHost final : public THtmlViewHost {
public:
    bool LoadResource(const AnsiString& url, std::string& bytes) override
    {
        const fs::path path(std::string(NativePath(FileUrlToPath(url))));
        if (!fs::is_regular_file(path))
            return false;
        bytes = ReadFile(path);
        return true;
    }
    void AnchorClicked(const AnsiString&) override {}
};

// A program folder with the page's pictures, and a form with the browser
// on the headless display.
class TRoom {
public:
    TRoom()
    {
        folder_ = fs::temp_directory_path() / ("mg_bench_chat_" + std::to_string(getpid()));
        fs::create_directories(folder_ / "resources");
        for (const auto& entry : fs::directory_iterator(MG_RESOURCES_DIR))
            fs::copy_file(entry.path(), folder_ / "resources" / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
        page_ = std::make_unique<TRoomPage>(folder_.string() + "/");
        path_ = (folder_ / "General_.html").string();
        SetDisplay(std::make_unique<THeadlessDisplay>());
        WinInit();
        FormsInit();
        form_ = New<TForm>(Application);
        form_->SetBorderStyle(bsNone);
        form_->SetBounds(0, 0, WideWidth + 4, TallHeight + 4);
        browser_ = New<TCppWebBrowser>(form_);
        browser_->SetParent(form_);
        browser_->SetBounds(0, 0, ViewWidth + 4, ViewHeight + 4);
        form_->Show();
        Pump();
    }
    ~TRoom()
    {
        FormsShutdown();
        WinShutdown();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    TRoom(const TRoom&) = delete;
    TRoom& operator=(const TRoom&) = delete;

    // The page of the first `lines` blocks, written whole.
    std::string Page(int lines)
    {
        std::string page = page_->Head();
        for (int n = 0; n < lines; ++n)
            page += page_->Block(n);
        return page;
    }

    // Writes the page of `lines` blocks and shows it at its end.
    void Open(int lines)
    {
        Write(Page(lines), "wb");
        browser_->Navigate(AnsiString(path_));
        ShowEnd();
    }

    // The room at `path`, its page written with `lines` blocks.
    void WriteRoom(const std::string& path, int lines)
    {
        TRoomPage page(folder_.string() + "/");
        std::string bytes = page.Head();
        for (int n = 0; n < lines; ++n)
            bytes += page.Block(n);
        Write(path, bytes, "wb");
    }

    [[nodiscard]] std::string RoomPath(const char* name) const { return (folder_ / name).string(); }

    // A quiet room of a few lines and a busy one of `lines` blocks.
    struct TRooms {
        std::string quiet;
        std::string busy;
    };
    TRooms WriteRooms(int lines)
    {
        TRooms rooms{RoomPath("Trading_Signals.html"), RoomPath("General_.html")};
        WriteRoom(rooms.quiet, 5);
        WriteRoom(rooms.busy, lines);
        return rooms;
    }

    // The quiet room chosen and left to idle, then the busy one chosen.
    void SwitchFromQuiet(const TRooms& rooms)
    {
        Switch(rooms.quiet);
        Idle();
        Switch(rooms.busy);
    }

    // The room at `path` chosen, as topicEditChange shows it: the browser
    // pointed at its page and the loop turned until its first screen is
    // painted, the timer that lays out the rest left waiting.
    void Switch(const std::string& path)
    {
        browser_->Navigate(AnsiString(path));
        PaintOnly();
    }

    // End pressed in the browser, and what it shows then painted (the
    // timer that lays out the rest left waiting, as in Switch).
    void End()
    {
        browser_->Perform(WM_KEYDOWN, VK_END, 0);
        PaintOnly();
    }

    // The scroll bar's thumb dragged to the middle of the page, and what
    // it shows then painted (the timer that lays out the rest left
    // waiting, as in Switch).
    void Middle() { ThumbTo(0.5); }

    // The thumb dragged to the page's end, and what it shows then painted.
    void ThumbToTheEnd() { ThumbTo(1.0); }

    // The browser `width` pixels wide, as its form's new size lays it, and
    // what it shows then painted (the timer that lays out the rest left
    // waiting, as in Switch).
    void SetWidth(int width)
    {
        browser_->SetWidth(width + 4);
        PaintOnly();
    }

    // The browser `width` x `height` pixels, as a maximise or a restore of
    // its form lays it.
    void SetSize(int width, int height) { browser_->SetBounds(0, 0, width + 4, height + 4); }

    // The chat view scrolled past its page's end, as the chat timer does.
    void ScrollToTheEnd() { browser_->Document()->Body()->SetScrollTop(INT_MAX); }

    // The two lines at the bottom of the window dragged over with the mouse.
    void SelectTheLastLines()
    {
        const int bottom = ViewHeight - 1;
        browser_->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, bottom - 30));
        browser_->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(ViewWidth - 40, bottom - 2));
        browser_->Perform(WM_LBUTTONUP, 0, MAKELPARAM(ViewWidth - 40, bottom - 2));
        PaintOnly();
    }

    [[nodiscard]] WideString Selected() const { return browser_->SelectedText(); }

    // The loop turned until nothing is left to do, timers too.
    static void Idle() { Pump(); }

    // The loop left alone on the real clock until the browser has laid the
    // page out whole (its layout timer, the only one, quiet for 200 ms); the
    // milliseconds the timer's turns took.
    static double LayOutTheRest()
    {
        double work = 0;
        RunUntilQuiet(std::chrono::milliseconds(200), [&](const MSG& message, double ms) {
            if (message.message != WM_TIMER)
                return false;
            work += ms;
            return true;
        });
        return work;
    }

    // The loop left alone on the real clock until it is idle: nothing to
    // do (no message, timers' included) for 100 ms. With `swing`, the
    // farthest the heap in use went from it after any message, in bytes.
    static void UntilIdle(double* swing = nullptr, double from = 0)
    {
        RunUntilQuiet(std::chrono::milliseconds(100), [&](const MSG&, double) {
            if (swing != nullptr)
                *swing = std::max(*swing, std::abs(HeapInUse() - from));
            return true;
        });
    }

    // Line `n` as AddChatLine shows it: appended to the file, the page
    // reloaded, scrolled to its end (the chat timer's tick) and painted.
    void Show(int n)
    {
        Write(page_->Block(n), "ab");
        browser_->Refresh2(REFRESH_COMPLETELY);
        ShowEnd();
    }

    [[nodiscard]] const std::string& PagePath() const { return path_; }

private:
    void Write(const std::string& bytes, const char* mode) { Write(path_, bytes, mode); }

    // The loop on the real clock, each message dispatched and given to
    // `took` with the milliseconds it took, until `quiet` passed since the
    // last message `took` answered true for.
    template <class F>
    static void RunUntilQuiet(std::chrono::milliseconds quiet, F took)
    {
        using Clock = std::chrono::steady_clock;
        Clock::time_point still = Clock::now();
        while (Clock::now() - still < quiet) {
            MSG message;
            if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
                usleep(1000);
                continue;
            }
            TranslateMessage(&message);
            const Clock::time_point start = Clock::now();
            DispatchMessageA(&message);
            if (took(message, std::chrono::duration<double, std::milli>(Clock::now() - start).count()))
                still = Clock::now();
        }
    }

    static void Write(const std::string& path, const std::string& bytes, const char* mode)
    {
        std::FILE* file = std::fopen(path.c_str(), mode);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }

    void ShowEnd()
    {
        Pump();
        THtmlElement* body = browser_->Document()->Body();
        body->SetScrollTop(body->ScrollHeight() + 1000000000);
        Pump();
    }

    // The thumb dragged to `share` of the bar's range.
    void ThumbTo(double share)
    {
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_ALL;
        GetScrollInfo(browser_->Handle(), SB_VERT, &info);
        // A scroll bar not tracking tells its position as the thumb's.
        const int range = info.nMax + 1 - static_cast<int>(info.nPage);
        SetScrollPos(browser_->Handle(), SB_VERT, static_cast<int>(share * range), FALSE);
        browser_->Perform(WM_VSCROLL, SB_THUMBTRACK, 0);
        browser_->Perform(WM_VSCROLL, SB_THUMBPOSITION, 0);
        browser_->Perform(WM_VSCROLL, SB_ENDSCROLL, 0);
        PaintOnly();
    }

    static void PaintOnly()
    {
        MSG message;
        while (PeekMessageA(&message, nullptr, WM_TIMER + 1, WM_TIMER - 1, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }

    static void Pump()
    {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }

    fs::path folder_;
    std::string path_;
    std::unique_ptr<TRoomPage> page_;
    TForm* form_ = nullptr;
    TCppWebBrowser* browser_ = nullptr;
};

void ShowLine(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    TRoom room;
    room.Open(lines);
    // The first line after a page was read whole grows the buffers that
    // page filled; the lines after it are the day's steady cost.
    room.Show(lines);
    int next = lines + 1;
    for (auto _ : state)
        room.Show(next++);
}
BENCHMARK(ShowLine)
    ->ArgName("lines")
    ->Arg(0)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(5000)
    ->Iterations(LinesPerRun)
    ->Unit(benchmark::kMillisecond);

// The same page laid out in one go: one document of the engine, its end
// painted.
void OneGo(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    TRoom room;
    const std::string page = room.Page(lines + 1);
    TBitmap canvas;
    canvas.SetSize(ViewWidth, ViewHeight);
    double held = 0;
    for (auto _ : state) {
        const double before = HeapInUse();
        TFileHost files;
        THtmlView view(&files);
        view.SetOneDocument(true);
        view.SetViewport(ViewWidth, ViewHeight);
        view.Load(page, AnsiString(room.PagePath()));
        view.Draw(canvas.Canvas()->Handle(), 0, ViewHeight - view.ContentHeight(), RECT{0, 0, ViewWidth, ViewHeight});
        held = HeapInUse() - before;
    }
    state.counters["KB per line"] = held / 1024 / (lines + 1);
}
BENCHMARK(OneGo)->ArgName("lines")->Arg(0)->Arg(500)->Arg(2000)->Arg(5000)->Iterations(1)->Unit(
    benchmark::kMillisecond);

// Lines shown one by one on an empty page: the heap the page keeps per line.
void KeepLines(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    double held = 0;
    for (auto _ : state) {
        TRoom room;
        room.Open(0);
        const double before = HeapInUse();
        for (int n = 0; n < lines; ++n)
            room.Show(n);
        held = HeapInUse() - before;
    }
    state.counters["KB per line"] = held / 1024 / lines;
}
BENCHMARK(KeepLines)->ArgName("lines")->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

// A room switch from a room of a few lines to one of N blocks, and End
// pressed at once after it (`then`).
enum class TThen { Nothing, End, Middle };
void SwitchRooms(benchmark::State& state, TThen then)
{
    TRoom room;
    const TRoom::TRooms rooms = room.WriteRooms(static_cast<int>(state.range(0)));
    // The first two Ends of the process grow the heap for the whole page's
    // bytes (read, checked and kept: megabytes' first faults, 20 to 100 ms
    // on a virtual machine, the allocator taking such blocks from the
    // system first and from its heap after); the switches after them are
    // the day's steady cost, as the lines after the first are ShowLine's.
    for (int first = 0; then != TThen::Nothing && first < 2; ++first) {
        room.SwitchFromQuiet(rooms);
        room.End();
    }
    for (auto _ : state) {
        state.PauseTiming();
        room.Switch(rooms.quiet);
        TRoom::Idle();
        state.ResumeTiming();
        room.Switch(rooms.busy);
        if (then == TThen::End)
            room.End();
        else if (then == TThen::Middle)
            room.Middle();
    }
}

void SwitchRoom(benchmark::State& state)
{
    SwitchRooms(state, TThen::Nothing);
}
BENCHMARK(SwitchRoom)->ArgName("lines")->Arg(50)->Arg(5000)->Iterations(10)->Unit(benchmark::kMillisecond);

// The same switch, then End pressed at once: the room's last lines painted.
void SwitchRoomThenEnd(benchmark::State& state)
{
    SwitchRooms(state, TThen::End);
}
BENCHMARK(SwitchRoomThenEnd)->ArgName("lines")->Arg(50)->Arg(5000)->Iterations(10)->Unit(benchmark::kMillisecond);

// The same switch, then the scroll bar's thumb dragged to the room's middle
// at once: the lines there painted.
void SwitchRoomThenMiddle(benchmark::State& state)
{
    SwitchRooms(state, TThen::Middle);
}
BENCHMARK(SwitchRoomThenMiddle)->ArgName("lines")->Arg(50)->Arg(5000)->Iterations(10)->Unit(benchmark::kMillisecond);

// The same switch, then End pressed or the thumb dragged to the middle,
// then the browser wider or narrower: the screen at the reader's place
// painted at the new width.
void WidthChange(benchmark::State& state)
{
    TRoom room;
    const TRoom::TRooms rooms = room.WriteRooms(static_cast<int>(state.range(0)));
    const bool middle = state.range(1) != 0;
    const int width = state.range(2) != 0 ? WideWidth : NarrowWidth;
    // The room at its old width, at its end or in its middle.
    const auto there = [&] {
        room.SetWidth(ViewWidth);
        room.SwitchFromQuiet(rooms);
        if (middle)
            room.Middle();
        else
            room.End();
    };
    // As in SwitchRooms: the first two of the process grow the heap.
    for (int first = 0; first < 2; ++first) {
        there();
        room.SetWidth(width);
    }
    for (auto _ : state) {
        state.PauseTiming();
        there();
        state.ResumeTiming();
        room.SetWidth(width);
    }
}
BENCHMARK(WidthChange)
    ->ArgNames({"lines", "middle", "wider"})
    ->ArgsProduct({{50, 5000}, {0, 1}, {0, 1}})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// The same switch, End pressed and the last lines selected, then the thumb
// to the room's middle (and then back to its end): the move's lines
// painted, and the selection still the one made.
void SelectionThenThumb(benchmark::State& state)
{
    TRoom room;
    const TRoom::TRooms rooms = room.WriteRooms(static_cast<int>(state.range(0)));
    const bool back = state.range(1) != 0;
    const auto ready = [&] {
        room.SwitchFromQuiet(rooms);
        room.End();
        room.SelectTheLastLines();
        const WideString selected = room.Selected();
        if (!back)
            return selected;
        room.Middle();
        return selected;
    };
    for (int first = 0; first < 2; ++first) {
        ready();
        room.Middle();
        room.ThumbToTheEnd();
    }
    for (auto _ : state) {
        state.PauseTiming();
        const WideString selected = ready();
        if (selected.empty()) {
            state.SkipWithError("nothing was selected");
            break;
        }
        state.ResumeTiming();
        if (back)
            room.ThumbToTheEnd();
        else
            room.Middle();
        state.PauseTiming();
        const bool same = room.Selected() == selected;
        state.ResumeTiming();
        if (!same) {
            state.SkipWithError("the copied text is not the selection's");
            break;
        }
    }
}
BENCHMARK(SelectionThenThumb)
    ->ArgNames({"lines", "back"})
    ->ArgsProduct({{50, 5000}, {0, 1}})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// The room switch until the loop is idle again, the background's work
// included.
void SwitchRoomUntilIdle(benchmark::State& state)
{
    TRoom room;
    const TRoom::TRooms rooms = room.WriteRooms(static_cast<int>(state.range(0)));
    // As in SwitchRooms: the first two of the process grow the heap.
    for (int first = 0; first < 2; ++first) {
        room.SwitchFromQuiet(rooms);
        TRoom::UntilIdle();
    }
    for (auto _ : state) {
        state.PauseTiming();
        room.Switch(rooms.quiet);
        TRoom::UntilIdle();
        state.ResumeTiming();
        room.Switch(rooms.busy);
        TRoom::UntilIdle();
    }
}
BENCHMARK(SwitchRoomUntilIdle)->ArgName("lines")->Arg(50)->Arg(5000)->Iterations(5)->Unit(benchmark::kMillisecond);

// The room at its end, as the chat view shows it, then a maximise and a
// restore, each followed by the loop idle again: their work in all, the
// background's included, and how far the heap swung from where it was.
void MaximiseRestoreUntilIdle(benchmark::State& state)
{
    TRoom room;
    const TRoom::TRooms rooms = room.WriteRooms(static_cast<int>(state.range(0)));
    const auto atTheEnd = [&] {
        room.SetSize(ViewWidth, ViewHeight);
        room.SwitchFromQuiet(rooms);
        room.ScrollToTheEnd();
        TRoom::UntilIdle();
    };
    for (int first = 0; first < 2; ++first) {
        atTheEnd();
        room.SetSize(WideWidth, TallHeight);
        TRoom::UntilIdle();
    }
    double swing = 0;
    for (auto _ : state) {
        state.PauseTiming();
        atTheEnd();
        const double before = HeapInUse();
        state.ResumeTiming();
        room.SetSize(WideWidth, TallHeight);
        swing = std::max(swing, std::abs(HeapInUse() - before));
        TRoom::UntilIdle(&swing, before);
        room.SetSize(ViewWidth, ViewHeight);
        swing = std::max(swing, std::abs(HeapInUse() - before));
        TRoom::UntilIdle(&swing, before);
    }
    state.counters["MB swing"] = swing / (1024 * 1024);
}
BENCHMARK(MaximiseRestoreUntilIdle)->ArgName("lines")->Arg(50)->Arg(5000)->Iterations(5)->Unit(benchmark::kMillisecond);

// The same switch, then the loop left alone until the browser's layout
// timer is quiet, on the real clock and its timers, with the milliseconds
// of its work (the rest of the page stays an estimate, its file unread,
// until the reader goes there or something asks about the whole page).
void SwitchRoomThenIdle(benchmark::State& state)
{
    TRoom room;
    const TRoom::TRooms rooms = room.WriteRooms(static_cast<int>(state.range(0)));
    double work = 0;
    for (auto _ : state) {
        state.PauseTiming();
        room.Switch(rooms.quiet);
        room.LayOutTheRest();
        state.ResumeTiming();
        room.Switch(rooms.busy);
        work += room.LayOutTheRest();
    }
    state.counters["layout ms"] = benchmark::Counter(work, benchmark::Counter::kAvgIterations);
}
BENCHMARK(SwitchRoomThenIdle)
    ->ArgName("lines")
    ->Arg(50)
    ->Arg(5000)
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
