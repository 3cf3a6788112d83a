// The end-to-end driver: the whole program, started by its own start-up on
// the headless display, played by a step script from the command line. Two
// driver processes are two clients; they meet only through the real
// services (the command server and MariaDB), and the suite lines them up
// with files (`signal`, `await`).
//
//   mg-e2e-driver --folder DIR [--clock-rate N] [--http-stall SECONDS] STEP...
//
// DIR becomes the program folder (the theme file, the sounds and the
// resources are copied in when missing). --http-stall sets how long a
// transfer may go without a byte before it is given up (a test that holds
// a reply until it has seen what it waits for). Each step is one argument, "verb"
// or "verb=argument"; a control is "Form.Component", a property
// "Form.Component.Property" (dotted sub-properties allowed, "Name[i]." for
// item i of a collection) or "Form.Property"; "Form" may name a data module:
//   deadline=SECONDS        the deadline of every later wait (default 120: a
//                           ceiling that only a hang reaches)
//   await-form=Form         wait until the form is showing
//   click=Form.Component    a left click in its middle, through the input, once
//                           it is shown and enabled (a user waits for a button
//                           the program has yet to show: it may still be in the
//                           handler of the step before)
//   type=Form.Component=T   click it, then type T as key strokes ("\n" Enter)
//   choose=Form.Component=I choose item I of a list or combo box by its keys
//   enter                   Enter on the focused control
//   set=PROPERTY=V          set a property (text, number, identifier or, for an
//                           object, a component of the form; "\n" a line break)
//   expect=PROPERTY=V       wait until the property reads V
//   contains=PROPERTY=T     wait until the property's text holds T
//   print=PROPERTY          write "PROPERTY=value" on standard output
//   page=Form.Component=T   wait until the browser's page source holds T
//   save-page=Form.Component=FILE
//                           write the page source the browser shows to FILE
//   lines=Form.Component=A|B|...
//                           wait until the control's Lines hold the lines A, B,
//                           ... in this order (others may stand between them)
//   row=Owner.DataSet=F=V   wait until the data set (of a form or a data module,
//                           or the one a data grid shows) has a record whose
//                           field F reads V; it becomes the current one, as a
//                           click on its grid row makes it
//   no-row=Owner.DataSet=F=V
//                           wait until no record's field F reads V
//   menu=Form.MenuItem      choose the menu item
//   point=Form.Series=Y     wait until the chart series has a point of value Y
//   answer=N                the next dialog is answered N (IDOK 1, IDYES 6, ...)
//   dialog=T                wait until a dialog whose text holds T was shown
//                           after the one the last dialog step found
//   no-dialogs              fail when a dialog was shown that no dialog step took
//   next-dialog=T           wait for the next dialog no dialog step took, and
//                           fail unless its text holds T
//   sound=NAME              wait until a sound whose file name ends in NAME played
//   no-sound=NAME           fail when such a sound played
//   sounds=NAME=N           wait until such a sound played N times; fail
//                           when it played more often
//   png=Form=FILE           save the form's picture; a one-colour one fails
//   signal=FILE             create FILE
//   await=FILE              wait until FILE exists
//   queued=FILE             create FILE once a post of the program waits its
//                           turn behind another (the step itself goes on at
//                           once: it comes before the action that posts)
//   sleep=MS                let the program run MS milliseconds
//   refreshes=N             wait until the refresh cycle (MainForm's
//                           MessageTimer) ran N more times
//   close=Form              close the form (the main window: the program ends)
//   tab=Form.Pages=CAPTION  a left click on the page control's tab CAPTION
//   rows=Form.Grid=T1|T2..  wait until rows of the grid (its columns' shown texts)
//                           hold T1, T2, ... each in a later row than the last
//   points=Form.Series=V;V  wait until the chart series' point values are V;V...
//   store-full              the local store as on a full disk (FillLocalStore):
//                           from then on a write that needs room fails
//   rss                     write "rss=KB", the process's resident memory, and
//                           "heap=KB", the memory its allocator holds, on
//                           standard output
//   chat-watch              from now on, time each chat line up to the chat
//                           timer's tick that uncovers the view after a load
//                           with the line in it: from the moment the program takes
//                           its notice up, and from the arrival of the reply
//                           that carried it (lines ahead of it in the same
//                           reply come first)
//   chat-shown=N            wait until N lines were timed so; then write
//                           "chat-shown=N taken=SLOWEST/P99/MEDIAN over100=K
//                           reply=SLOWEST/P99/MEDIAN over1000=L" (ms; K lines
//                           took more than 100 ms from their taking up, L
//                           more than a second from their reply): figures
//                           for the record, which the machine's load sways
// With --clock-rate N the program's clock runs N times as fast as real time
// (its timers too); the deadlines and sleeps of the steps stay real, and a
// step that waits longer than 200 ms is looked at every 40 ms of real time.
// When the steps are done the program is ended unless the last one closed
// it. Exit code: the program's own, 3 when a step failed (the step and the
// reason on standard error), 2 for a bad command line.
#include "DriverPaths.h"
#include "app/CommandRecord.h"
#include "app/ParameterList.h"
#include "app/Startup.h"
#include "app/Utils.h"
#include "app/server_DM.h"
#include "chart/engine/TeEngine.h"
#include "platform/classes/Collection.h"
#include "platform/classes/Component.h"
#include "platform/classes/TypInfo.h"
#include "platform/db/DataSet.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/PngFile.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"
#include "platform/services/Sound.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ApplicationEvents.h"
#include "platform/vcl/Control.h"
#include "platform/vcl/CppWebBrowser.h"
#include "platform/vcl/DBGrid.h"
#include "platform/vcl/DataModule.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/Timer.h"
#include "platform/win/Display.h"
#include "platform/win/HeadlessDisplay.h"
#include "platform/win/User.h"
#include "skin/SUITabControl.h"
#include "tests/app/LocalStoreFixture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A step that cannot be done: the reason is reported and the run ends.
struct EStepFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The program folder: the files the program reads from it, copied in when
// missing so that a folder can be prepared (and reused) by the suite.
void PrepareProgramFolder(const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    fs::create_directories(folder / "sounds");
    fs::create_directories(folder / "resources");
    const auto copy = [](const fs::path& from, const fs::path& to) {
        if (!fs::exists(to))
            fs::copy_file(from, to);
    };
    copy(MG_THEME_PACK, folder / "brantor.sui");
    for (const auto& entry : fs::directory_iterator(MG_SOUNDS_DIR))
        copy(entry.path(), folder / "sounds" / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(MG_RESOURCES_DIR))
        copy(entry.path(), folder / "resources" / entry.path().filename());
    SetProgramFolder(fs::absolute(folder).string() + "/");
}

std::vector<std::string> Split(const std::string& text, char separator, std::size_t maxParts)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (parts.size() + 1 < maxParts) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string::npos)
            break;
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

TCustomForm* FindForm(const std::string& name)
{
    if (Screen == nullptr)
        return nullptr;
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (std::string(Screen->Forms(i)->Name()) == name)
            return Screen->Forms(i);
    return nullptr;
}

TCustomForm& RequireForm(const std::string& name)
{
    TCustomForm* form = FindForm(name);
    if (form == nullptr)
        throw EStepFailed("no form named " + name);
    return *form;
}

// A form or a data module by its name (a data module without one by its
// class name without the leading "T", as the program's globals name them).
TComponent* FindOwner(const std::string& name)
{
    if (TCustomForm* form = FindForm(name))
        return form;
    if (Screen == nullptr)
        return nullptr;
    for (int i = 0; i < Screen->DataModuleCount(); ++i) {
        TDataModule* module = Screen->DataModules(i);
        if (std::string(module->Name()) == name || module->ClassName() == "T" + name)
            return module;
    }
    return nullptr;
}

// "Form.Component" to the component.
TComponent& RequireComponent(const std::string& path)
{
    const std::vector<std::string> parts = Split(path, '.', 2);
    if (parts.size() != 2)
        throw EStepFailed("not Form.Component: " + path);
    TComponent* owner = FindOwner(parts[0]);
    if (owner == nullptr)
        throw EStepFailed("no form or data module named " + parts[0]);
    TComponent* component = owner->FindComponent(parts[1]);
    if (component == nullptr)
        throw EStepFailed("form " + parts[0] + " has no component " + parts[1]);
    return *component;
}

TControl& RequireControl(const std::string& path)
{
    auto* control = dynamic_cast<TControl*>(&RequireComponent(path));
    if (control == nullptr)
        throw EStepFailed(path + " is not a control");
    return *control;
}

// A property's value as text: identifiers for enumerations, numbers, texts.
std::string ReadProperty(const std::string& path)
{
    const std::vector<std::string> parts = Split(path, '.', 2);
    if (parts.size() != 2)
        throw EStepFailed("not Form.Property or Form.Component.Property: " + path);
    TObject* instance = &RequireForm(parts[0]);
    std::string rest = parts[1];
    const std::vector<std::string> inner = Split(rest, '.', 2);
    if (inner.size() == 2) {
        if (TComponent* component = static_cast<TComponent*>(instance)->FindComponent(inner[0])) {
            instance = component;
            rest = inner[1];
        }
    }
    try {
        // "Name[i]." steps into item i of the collection property Name.
        for (std::size_t open = rest.find('['); open != std::string::npos; open = rest.find('[')) {
            const std::size_t close = rest.find("].", open);
            if (close == std::string::npos)
                break;
            auto* collection = dynamic_cast<TCollection*>(GetObjectProp(instance, rest.substr(0, open).c_str()));
            const int index = std::stoi(rest.substr(open + 1, close - open - 1));
            if (collection == nullptr || index < 0 || index >= collection->Count())
                throw EStepFailed("no item " + rest.substr(0, close + 1) + " in " + path);
            instance = collection->Items(index);
            rest = rest.substr(close + 2);
        }
        const TPropInfo& prop = ResolvePropPath(instance, rest);
        const TTypeInfo& type = *prop.PropType;
        switch (type.Kind) {
        case tkEnumeration: return std::string(GetEnumName(type, GetOrdProp(instance, prop)));
        case tkInteger:
        case tkInt64:
        case tkChar:
        case tkWChar: return std::to_string(GetOrdProp(instance, prop));
        case tkFloat: return std::to_string(GetFloatProp(instance, prop));
        case tkString:
        case tkLString: return std::string(GetStrProp(instance, prop));
        case tkClass: {
            auto* component = dynamic_cast<TComponent*>(GetObjectProp(instance, prop));
            return component != nullptr ? std::string(component->Name()) : "nil";
        }
        default: throw EStepFailed("property " + path + " cannot be read as text");
        }
    } catch (const Exception& error) {
        throw EStepFailed("property " + path + ": " + std::string(error.Message()));
    }
}

void WriteProperty(const std::string& path, const std::string& value)
{
    const std::vector<std::string> parts = Split(path, '.', 3);
    if (parts.size() < 2)
        throw EStepFailed("not Form.Component.Property: " + path);
    TObject* instance = &RequireForm(parts[0]);
    std::string rest = parts[1];
    if (parts.size() == 3) {
        if (TComponent* component = static_cast<TComponent*>(instance)->FindComponent(parts[1])) {
            instance = component;
            rest = parts[2];
        } else {
            rest = parts[1] + "." + parts[2];
        }
    }
    try {
        const TPropInfo& prop = ResolvePropPath(instance, rest);
        const TTypeInfo& type = *prop.PropType;
        if (type.Kind == tkClass) {
            // A component of the form, by its name.
            TComponent* component = RequireForm(parts[0]).FindComponent(value);
            if (component == nullptr)
                throw EStepFailed("form " + parts[0] + " has no component " + value);
            SetObjectProp(instance, prop, component);
        } else if (type.Kind == tkEnumeration)
            SetOrdProp(instance, prop, GetEnumValue(type, value));
        else if (type.IsOrdinal())
            SetOrdProp(instance, prop, std::stoll(value));
        else if (type.Kind == tkFloat)
            SetFloatProp(instance, prop, std::stod(value));
        else
            SetStrProp(instance, prop, value.c_str());
    } catch (const Exception& error) {
        throw EStepFailed("property " + path + ": " + std::string(error.Message()));
    }
}

// A left click in the middle of a control, as the mouse would make it.
void Click(TControl& control)
{
    if (!control.Visible() || !control.Enabled())
        throw EStepFailed(std::string(control.Name()) + " is hidden or disabled");
    const POINT p = control.ClientToScreen({control.Width() / 2, control.Height() / 2});
    // The click goes where the mouse is: another window standing over the
    // control would take it.
    auto* windowed = dynamic_cast<TWinControl*>(&control);
    TWinControl* owner = windowed != nullptr ? windowed : control.Parent();
    if (owner != nullptr) {
        HWND at = WindowFromPoint(p);
        if (at != owner->Handle() && IsChild(owner->Handle(), at) == FALSE) {
            TWinControl* over = FindControl(at);
            char className[64] = "";
            GetClassNameA(at, className, sizeof className);
            throw EStepFailed(std::string(control.Name()) + " is covered by " +
                              (over != nullptr ? std::string(over->Name()) + " (" + over->ClassName() + ")"
                                               : std::string("window class ") + className));
        }
    }
    SetCursorPos(p.x, p.y);
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
}

void PressKey(WORD key)
{
    keybd_event(static_cast<BYTE>(key), 0, 0, 0);
    keybd_event(static_cast<BYTE>(key), 0, KEYEVENTF_KEYUP, 0);
}

// The text as key strokes; "\n" is the Enter key.
void Type(const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            PressKey(VK_RETURN);
            ++i;
            continue;
        }
        INPUT in[2];
        for (int k = 0; k < 2; ++k) {
            in[k] = INPUT{};
            in[k].type = INPUT_KEYBOARD;
            in[k].ki.wScan = static_cast<unsigned char>(text[i]);
            in[k].ki.dwFlags = KEYEVENTF_UNICODE | (k == 1 ? KEYEVENTF_KEYUP : 0);
        }
        SendInput(2, in, sizeof(INPUT));
    }
}

// The form's picture saved as PNG; the number of its colours.
int SaveShot(TCustomForm& form, const std::string& file)
{
    HBITMAP shot = CurrentDisplay().Screenshot(form.Handle());
    if (shot == nullptr)
        throw EStepFailed("no picture of " + std::string(form.Name()));
    const bool saved = SavePngFile(shot, file);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, shot);
    BITMAP info{};
    GetObject(shot, sizeof info, &info);
    std::set<COLORREF> colours;
    for (int y = 0; y < info.bmHeight; y += 2)
        for (int x = 0; x < info.bmWidth; x += 2)
            colours.insert(GetPixel(dc, x, y));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(shot);
    if (!saved)
        throw EStepFailed("cannot write " + file);
    return static_cast<int>(colours.size());
}

// VmRSS of /proc/self/status, in kilobytes (-1 when unreadable).
long ResidentKilobytes()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return -1;
    long kilobytes = -1;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::sscanf(line, "VmRSS: %ld kB", &kilobytes) == 1)
            break;
    std::fclose(status);
    return kilobytes;
}

extern "C" std::size_t __sanitizer_get_heap_size() __attribute__((weak));

// The memory the allocator holds from the system, in kilobytes: the blocks
// in use, what each costs beside its bytes and the free blocks it keeps.
// Under AddressSanitizer its own allocator's (red zones included), which
// leaves out what the sanitizer keeps for itself: the shadow and the stack
// of every allocation, kept once per different stack for good. Reached
// through a system library built without frame pointers, those stacks end
// in whatever lay on the stack, so they keep growing with the work done:
// about a third of what the resident memory grows over a day of chat.
long HeapKilobytes()
{
    if (__sanitizer_get_heap_size != nullptr)
        return static_cast<long>(__sanitizer_get_heap_size() / 1024);
    const struct mallinfo2 heap = mallinfo2();
    return static_cast<long>((heap.arena + heap.hblkhd) / 1024);
}

class TDriver {
public:
    TDriver(std::vector<std::string> steps, TScriptedDialogs& dialogs, TRecordingSoundPlayer& sounds,
            std::uint32_t clockRate)
        : steps_(std::move(steps)), dialogs_(dialogs), sounds_(sounds), clockRate_(clockRate)
    {}
    ~TDriver() { EndQueuedWatch(); }
    TDriver(const TDriver&) = delete;
    TDriver& operator=(const TDriver&) = delete;

    // Runs from the first object the start-up creates on: the steps go on
    // from a timer, in the main loop and in every modal one alike.
    void Start()
    {
        if (timer_ != nullptr)
            return;
        timer_ = New<TTimer>(Application);
        timer_->SetInterval(kTickMilliseconds);
        timer_->SetOnTimer(TNotifyEvent::Bind<&TDriver::Tick>(this));
        timer_->SetEnabled(true);
        stepStarted_ = Clock::now();
    }

    [[nodiscard]] bool Failed() const { return failed_; }

    void Tick(TObject*)
    {
        if (busy_ || finished_)
            return;
        busy_ = true;
        try {
            // Checks that hold go on at once; an action gives the program a
            // turn before the next step.
            while (next_ < steps_.size()) {
                const Outcome outcome = Run(steps_[next_]);
                if (outcome == Outcome::Waiting) {
                    if (Clock::now() - stepStarted_ > deadline_)
                        throw EStepFailed("deadline of " + std::to_string(deadline_.count()) + " s passed" +
                                          (waitingFor_.empty() ? "" : " (last seen: " + waitingFor_ + ")"));
                    break;
                }
                ++next_;
                stepStarted_ = Clock::now();
                waitingFor_.clear();
                if (outcome == Outcome::Acted)
                    break;
            }
            if (next_ == steps_.size())
                Finish();
            else
                PaceLooks();
        } catch (const EStepFailed& error) {
            std::fprintf(stderr, "e2e: step %zu \"%s\" failed: %s\n", next_ + 1, steps_[next_].c_str(), error.what());
            // The dialogs shown so far tell most about a run that went astray.
            for (const TDialogRequest& request : dialogs_.Requests())
                std::fprintf(stderr, "e2e: dialog shown: %s: %s\n", std::string(request.caption).c_str(),
                             std::string(request.text).c_str());
            // And the windows open at that moment, the modal one marked.
            for (int i = 0; i < Screen->FormCount(); ++i) {
                TCustomForm* form = Screen->Forms(i);
                if (form->Visible())
                    std::fprintf(stderr, "e2e: window open: %s%s\n", std::string(form->Name()).c_str(),
                                 form->Modal() ? " (modal)" : "");
            }
            failed_ = true;
            Finish();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "e2e: step %zu \"%s\" raised: %s\n", next_ + 1, steps_[next_].c_str(), error.what());
            failed_ = true;
            Finish();
        }
        busy_ = false;
    }

private:
    enum class Outcome { Done, Acted, Waiting };

    void ChooseItem(TObject*)
    {
        menuTimer_->SetEnabled(false);
        if (TMenuItem* item = std::exchange(pendingItem_, nullptr))
            item->Click();
    }

    // The steps are looked at every 40 ms of the program's clock while a
    // step is new (a step after an action, a window about to show), then
    // every 40 ms of real time: on a clock ten times as fast a long wait
    // (a day's chat lines) woke each client 250 times a second for nothing
    // (the long session spent 7 % more processor time so).
    void PaceLooks()
    {
        const bool longWait = Clock::now() - stepStarted_ > std::chrono::milliseconds(200);
        const unsigned interval = kTickMilliseconds * (longWait ? clockRate_ : 1);
        if (timer_->Interval() != interval)
            timer_->SetInterval(interval);
    }

    void Finish()
    {
        EndQueuedWatch();
        finished_ = true;
        timer_->SetEnabled(false);
        if (!closing_)
            Application->Terminate();
    }

    Outcome Run(const std::string& step)
    {
        const std::vector<std::string> verbAndArgument = Split(step, '=', 2);
        const std::string& verb = verbAndArgument[0];
        const std::string argument = verbAndArgument.size() > 1 ? verbAndArgument[1] : "";
        if (verb == "deadline") {
            deadline_ = std::chrono::seconds(std::stoi(argument));
            return Outcome::Done;
        }
        if (verb == "await-form") {
            TCustomForm* form = FindForm(argument);
            return form != nullptr && form->Visible() && form->HandleAllocated() ? Outcome::Done : Outcome::Waiting;
        }
        if (verb == "click") {
            TControl& control = RequireControl(argument);
            if (!control.Visible() || !control.Enabled()) {
                waitingFor_ = std::string(control.Name()) + (control.Visible() ? " disabled" : " hidden");
                return Outcome::Waiting;
            }
            Click(control);
            return Outcome::Acted;
        }
        if (verb == "type") {
            const std::vector<std::string> parts = Split(argument, '=', 2);
            if (parts.size() != 2)
                throw EStepFailed("type wants Form.Component=text");
            TControl& control = RequireControl(parts[0]);
            if (auto* windowed = dynamic_cast<TWinControl*>(&control))
                windowed->SetFocus();
            Type(parts[1]);
            return Outcome::Acted;
        }
        if (verb == "choose") {
            const std::vector<std::string> parts = Split(argument, '=', 2);
            if (parts.size() != 2)
                throw EStepFailed("choose wants Form.Component=item");
            auto* control = dynamic_cast<TWinControl*>(&RequireControl(parts[0]));
            auto* items = control != nullptr ? dynamic_cast<TStrings*>(GetObjectProp(control, "Items")) : nullptr;
            if (items == nullptr)
                throw EStepFailed(parts[0] + " has no items");
            const int index = items->IndexOf(parts[1].c_str());
            if (index < 0)
                throw EStepFailed(parts[0] + " has no item \"" + parts[1] + "\"");
            control->SetFocus();
            PressKey(VK_HOME);
            for (int i = 0; i < index; ++i)
                PressKey(VK_DOWN);
            return Outcome::Acted;
        }
        if (verb == "enter") {
            PressKey(VK_RETURN);
            return Outcome::Acted;
        }
        if (verb == "set") {
            const std::vector<std::string> parts = Split(argument, '=', 2);
            std::string value = parts.size() > 1 ? parts[1] : "";
            for (std::size_t at = value.find("\\n"); at != std::string::npos; at = value.find("\\n", at + 2))
                value.replace(at, 2, "\r\n");
            WriteProperty(parts[0], value);
            return Outcome::Acted;
        }
        if (verb == "expect" || verb == "contains") {
            const std::vector<std::string> parts = Split(argument, '=', 2);
            const std::string wanted = parts.size() > 1 ? parts[1] : "";
            if (FindForm(Split(parts[0], '.', 2)[0]) == nullptr)
                return Outcome::Waiting;
            waitingFor_ = ReadProperty(parts[0]);
            const bool holds = verb == "expect" ? waitingFor_ == wanted : waitingFor_.find(wanted) != std::string::npos;
            return holds ? Outcome::Done : Outcome::Waiting;
        }
        if (verb == "page") {
            const std::vector<std::string> parts = Split(argument, '=', 2);
            auto* browser = dynamic_cast<TCppWebBrowser*>(&RequireComponent(parts[0]));
            if (browser == nullptr)
                throw EStepFailed(parts[0] + " is not a browser");
            if (!browser->HasDocument())
                return Outcome::Waiting;
            waitingFor_ = std::string(WideToAnsi(browser->Document()->Body()->InnerHTML()));
            const std::string wanted = parts.size() > 1 ? parts[1] : "";
            return waitingFor_.find(wanted) != std::string::npos ? Outcome::Done : Outcome::Waiting;
        }
        if (verb == "save-page") {
            const std::vector<std::string> parts = Split(argument, '=', 2);
            auto* browser = dynamic_cast<TCppWebBrowser*>(&RequireComponent(parts[0]));
            if (browser == nullptr || parts.size() != 2)
                throw EStepFailed("save-page wants Form.Browser=file");
            if (!browser->HasDocument())
                return Outcome::Waiting;
            const std::string source = std::string(WideToAnsi(browser->Document()->Body()->InnerHTML()));
            std::FILE* file = std::fopen(parts[1].c_str(), "wb");
            if (file == nullptr)
                throw EStepFailed("cannot create " + parts[1]);
            const bool written = std::fwrite(source.data(), 1, source.size(), file) == source.size();
            if (std::fclose(file) != 0 || !written)
                throw EStepFailed("cannot write " + parts[1]);
            return Outcome::Done;
        }
        if (verb == "lines") {
            const std::vector<std::string> parts = Split(argument, '=', 2);
            if (parts.size() != 2)
                throw EStepFailed("lines wants Form.Component=line|line...");
            auto* lines = dynamic_cast<TStrings*>(GetObjectProp(&RequireComponent(parts[0]), "Lines"));
            if (lines == nullptr)
                throw EStepFailed(parts[0] + " has no lines");
            std::size_t found = 0;
            const std::vector<std::string> wanted = Split(parts[1], '|', std::string::npos);
            for (int i = 0; i < lines->Count() && found < wanted.size(); ++i)
                if (std::string(lines->Strings(i)) == wanted[found])
                    ++found;
            waitingFor_ = std::string(lines->Text());
            return found == wanted.size() ? Outcome::Done : Outcome::Waiting;
        }
        if (verb == "row" || verb == "no-row") {
            const std::vector<std::string> parts = Split(argument, '=', 3);
            if (parts.size() != 3)
                throw EStepFailed(verb + " wants Owner.DataSet=field=value");
            TComponent& component = RequireComponent(parts[0]);
            auto* dataSet = dynamic_cast<TDataSet*>(&component);
            if (auto* grid = dynamic_cast<TDBGrid*>(&component))
                dataSet = grid->DataSet();
            if (dataSet == nullptr)
                throw EStepFailed(parts[0] + " is no data set nor a grid showing one");
            if (!dataSet->Active())
                return Outcome::Waiting;
            const bool found = dataSet->Locate(parts[1], Variant(parts[2]), TLocateOptions{});
            return found == (verb == "row") ? Outcome::Done : Outcome::Waiting;
        }
        if (verb == "point") {
            const std::vector<std::string> parts = Split(argument, '=', 2);
            if (parts.size() != 2)
                throw EStepFailed("point wants Form.Series=value");
            auto* series = dynamic_cast<TChartSeries*>(&RequireComponent(parts[0]));
            if (series == nullptr)
                throw EStepFailed(parts[0] + " is no chart series");
            const double wanted = std::stod(parts[1]);
            waitingFor_.clear();
            for (int i = 0; i < series->Count(); ++i) {
                waitingFor_ += (i > 0 ? " " : "") + std::to_string(series->GetyValue(i));
                if (series->GetyValue(i) == wanted)
                    return Outcome::Done;
            }
            return Outcome::Waiting;
        }
        if (verb == "menu") {
            auto* item = dynamic_cast<TMenuItem*>(&RequireComponent(argument));
            if (item == nullptr)
                throw EStepFailed(argument + " is no menu item");
            if (!item->Visible() || !item->Enabled())
                throw EStepFailed(argument + " is hidden or disabled");
            // Chosen from a timer of its own: a window the item opens runs
            // its modal loop there, and the steps go on inside it.
            pendingItem_ = item;
            if (menuTimer_ == nullptr) {
                menuTimer_ = New<TTimer>(Application);
                menuTimer_->SetInterval(1);
                menuTimer_->SetOnTimer(TNotifyEvent::Bind<&TDriver::ChooseItem>(this));
            }
            menuTimer_->SetEnabled(true);
            return Outcome::Acted;
        }
        if (verb == "print") {
            std::printf("%s=%s\n", argument.c_str(), ReadProperty(argument).c_str());
            std::fflush(stdout);
            return Outcome::Done;
        }
        if (verb == "answer") {
            dialogs_.Answer(std::stoi(argument));
            return Outcome::Done;
        }
        if (verb == "dialog") {
            // Each step takes a dialog of its own, after the one the last
            // step took.
            const auto& requests = dialogs_.Requests();
            for (std::size_t i = dialogsSeen_; i < requests.size(); ++i)
                if (std::string(requests[i].text).find(argument) != std::string::npos) {
                    dialogsSeen_ = i + 1;
                    return Outcome::Done;
                }
            if (!requests.empty())
                waitingFor_ = std::string(requests.back().caption) + ": " + std::string(requests.back().text);
            return Outcome::Waiting;
        }
        if (verb == "next-dialog") {
            const auto& requests = dialogs_.Requests();
            if (requests.size() <= dialogsSeen_)
                return Outcome::Waiting;
            const TDialogRequest& next = requests[dialogsSeen_];
            if (std::string(next.text).find(argument) == std::string::npos)
                throw EStepFailed("the next dialog was not the one wanted: " + std::string(next.caption) + ": " +
                                  std::string(next.text));
            ++dialogsSeen_;
            return Outcome::Done;
        }
        if (verb == "no-dialogs") {
            const auto& requests = dialogs_.Requests();
            if (requests.size() > dialogsSeen_)
                throw EStepFailed("a dialog was shown: " + std::string(requests[dialogsSeen_].caption) + ": " +
                                  std::string(requests[dialogsSeen_].text));
            return Outcome::Done;
        }
        if (verb == "sounds") {
            const std::vector<std::string> parts = Split(argument, '=', 2);
            if (parts.size() != 2)
                throw EStepFailed("sounds wants NAME=count");
            const int wanted = std::stoi(parts[1]);
            int played = 0;
            for (const std::string& call : sounds_.Calls())
                if (call.size() >= parts[0].size() &&
                    call.compare(call.size() - parts[0].size(), parts[0].size(), parts[0]) == 0)
                    ++played;
            if (played > wanted)
                throw EStepFailed(parts[0] + " played " + std::to_string(played) + " times");
            waitingFor_ = std::to_string(played) + " times";
            return played == wanted ? Outcome::Done : Outcome::Waiting;
        }
        if (verb == "sound" || verb == "no-sound") {
            bool played = false;
            for (const std::string& call : sounds_.Calls())
                played = played || (call.size() >= argument.size() &&
                                    call.compare(call.size() - argument.size(), argument.size(), argument) == 0);
            if (verb == "no-sound" && played)
                throw EStepFailed(argument + " played");
            return verb == "no-sound" || played ? Outcome::Done : Outcome::Waiting;
        }
        if (verb == "png") {
            const std::vector<std::string> parts = Split(argument, '=', 2);
            if (parts.size() != 2)
                throw EStepFailed("png wants Form=file");
            const int colours = SaveShot(RequireForm(parts[0]), parts[1]);
            if (colours < 2)
                throw EStepFailed("the picture of " + parts[0] + " has one colour");
            return Outcome::Done;
        }
        if (verb == "signal") {
            std::FILE* file = std::fopen(argument.c_str(), "w");
            if (file == nullptr)
                throw EStepFailed("cannot create " + argument);
            std::fclose(file);
            return Outcome::Done;
        }
        if (verb == "queued") {
            WatchQueued(argument);
            return Outcome::Done;
        }
        if (verb == "await")
            return std::filesystem::exists(argument) ? Outcome::Done : Outcome::Waiting;
        if (verb == "rss") {
            std::printf("rss=%ld\nheap=%ld\n", ResidentKilobytes(), HeapKilobytes());
            std::fflush(stdout);
            return Outcome::Done;
        }
        if (verb == "chat-watch") {
            WatchChat();
            return Outcome::Done;
        }
        if (verb == "chat-shown") {
            const std::size_t wanted = std::stoul(argument);
            waitingFor_ = std::to_string(chatShown_.size()) + " lines shown";
            if (chatShown_.size() < wanted)
                return Outcome::Waiting;
            std::vector<double> taken;
            std::vector<double> reply;
            for (const TChatLine& line : chatShown_) {
                taken.push_back(std::chrono::duration<double, std::milli>(line.shown - line.taken).count());
                reply.push_back(std::chrono::duration<double, std::milli>(line.shown - line.arrival).count());
            }
            std::sort(taken.begin(), taken.end());
            std::sort(reply.begin(), reply.end());
            const auto over = [](const std::vector<double>& ms, double limit) {
                return static_cast<long>(std::count_if(ms.begin(), ms.end(), [limit](double v) { return v > limit; }));
            };
            const auto figures = [](const std::vector<double>& ms) {
                char text[64];
                std::snprintf(text, sizeof text, "%.0f/%.0f/%.0f", ms.back(), ms[ms.size() * 99 / 100],
                              ms[ms.size() / 2]);
                return std::string(text);
            };
            std::printf("chat-shown=%zu taken=%s over100=%ld reply=%s over1000=%ld\n", taken.size(),
                        figures(taken).c_str(), over(taken, 100), figures(reply).c_str(), over(reply, 1000));
            std::fflush(stdout);
            return Outcome::Done;
        }
        if (verb == "refreshes") {
            CountRefreshes();
            if (refreshStep_ != next_) {
                refreshStep_ = next_;
                refreshBase_ = refreshTicks_;
            }
            const long ran = refreshTicks_ - refreshBase_;
            waitingFor_ = std::to_string(ran) + " refresh cycles";
            return ran >= std::stol(argument) ? Outcome::Done : Outcome::Waiting;
        }
        if (verb == "sleep")
            return Clock::now() - stepStarted_ >= std::chrono::milliseconds(std::stoi(argument)) ? Outcome::Done
                                                                                                 : Outcome::Waiting;
        if (verb == "close") {
            TCustomForm& form = RequireForm(argument);
            if (&form == Application->MainForm())
                closing_ = true;
            form.Close();
            return Outcome::Acted;
        }
        // Tabs, grid rows and chart points, as the automated-processing run
        // reads them.
        if (verb == "tab") {
            const std::vector<std::string> parts = Split(argument, '=', 2);
            auto* pages = parts.size() == 2 ? dynamic_cast<TsuiTab*>(&RequireComponent(parts[0])) : nullptr;
            if (pages == nullptr)
                throw EStepFailed("tab wants Form.PageControl=caption of a skinned page control");
            TsuiTabControlTopPanel& strip = *pages->TopPanel();
            const int index = strip.Tabs()->IndexOf(parts[1].c_str());
            if (index < 0 || !strip.TabShown(index))
                throw EStepFailed(parts[0] + " shows no tab \"" + parts[1] + "\"");
            if (strip.FirstShown() != 0)
                throw EStepFailed(parts[0] + " has its tabs scrolled");
            int x = strip.LeftMargin();
            for (int i = 0; i < index; ++i) {
                if (strip.TabWidth(i) < 0)
                    return Outcome::Waiting;  // not laid out yet
                x += strip.TabWidth(i);
            }
            if (strip.TabWidth(index) <= 0)
                return Outcome::Waiting;
            const int y =
                strip.TabPosition() == suiTop ? strip.TabHeight() / 2 : strip.Height() - strip.TabHeight() / 2;
            const POINT p = strip.ClientToScreen({x + strip.TabWidth(index) / 2, y});
            SetCursorPos(p.x, p.y);
            mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
            mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
            return Outcome::Acted;
        }
        if (verb == "rows") {
            const std::vector<std::string> parts = Split(argument, '=', 2);
            auto* grid = parts.size() == 2 ? dynamic_cast<TDBGrid*>(&RequireComponent(parts[0])) : nullptr;
            if (grid == nullptr)
                throw EStepFailed("rows wants Form.DBGrid=text|text...");
            TDataSet* data = grid->DataSet();
            if (data == nullptr || !data->Active())
                return Outcome::Waiting;
            // Every record as the grid shows it; the cursor is put back.
            std::vector<std::string> rows;
            const TBookmark mark = data->GetBookmark();
            data->DisableControls();
            for (data->First(); !data->Eof(); data->Next()) {
                std::string row;
                for (int i = 0; i < grid->FieldCount(); ++i)
                    if (TField* field = grid->Fields(i))
                        row += std::string(field->DisplayText()) + "\t";
                rows.push_back(row);
            }
            data->GotoBookmark(mark);
            data->EnableControls();
            std::size_t at = 0;
            for (const std::string& wanted : Split(parts[1], '|', std::string::npos)) {
                while (at < rows.size() && rows[at].find(wanted) == std::string::npos)
                    ++at;
                if (at == rows.size()) {
                    waitingFor_ =
                        std::to_string(rows.size()) + " rows, none after the ones before holds \"" + wanted + "\"";
                    return Outcome::Waiting;
                }
                ++at;
            }
            return Outcome::Done;
        }
        if (verb == "points") {
            const std::vector<std::string> parts = Split(argument, '=', 2);
            auto* series = parts.size() == 2 ? dynamic_cast<TChartSeries*>(&RequireComponent(parts[0])) : nullptr;
            if (series == nullptr)
                throw EStepFailed("points wants Form.Series=value;value...");
            std::string values;
            std::string shown;
            for (int i = 0; i < series->Count(); ++i) {
                char number[32];
                std::snprintf(number, sizeof number, "%g", series->GetyValue(i));
                values += (i > 0 ? ";" : "") + std::string(number);
                shown += (i > 0 ? ", " : "") + std::string(series->GetXLabel(i)) + " " + number;
            }
            waitingFor_ = "[" + shown + "]";
            return values == parts[1] ? Outcome::Done : Outcome::Waiting;
        }
        if (verb == "store-full") {
            if (localDM == nullptr || !FillLocalStore(*localDM))
                throw EStepFailed("the local store is not open or did not fill");
            return Outcome::Done;
        }
        throw EStepFailed("unknown step");
    }

    // Counts the refresh cycle's ticks, from the first refreshes step on.
    void CountRefreshes()
    {
        if (refreshTimer_ != nullptr)
            return;
        refreshTimer_ = dynamic_cast<TTimer*>(&RequireComponent("MainForm.MessageTimer"));
        if (refreshTimer_ == nullptr)
            throw EStepFailed("MainForm.MessageTimer is no timer");
        refreshTick_ = refreshTimer_->OnTimer();
        refreshTimer_->SetOnTimer(TNotifyEvent::Bind<&TDriver::RefreshTick>(this));
    }

    void RefreshTick(TObject* sender)
    {
        if (refreshTick_.Assigned())
            refreshTick_(sender);
        ++refreshTicks_;
    }

    // Times chat lines up to the chat timer's tick that shows them: the
    // replies are heard as they come, the chat notices as the program takes
    // them up, the ticks after they ran.
    void WatchChat()
    {
        if (serverDM == nullptr)
            throw EStepFailed("no server data module");
        chatTimer_ = dynamic_cast<TTimer*>(&RequireComponent("MainForm.chatTimer"));
        flickerPanel_ = &RequireControl("MainForm.flickerPanel");
        if (chatTimer_ == nullptr)
            throw EStepFailed("MainForm.chatTimer is no timer");
        serverDM->ReplyHook = [this](const AnsiString& reply) {
            const Clock::time_point now = Clock::now();
            SplitCommandRecords(std::string_view(reply), [&](std::string_view record) {
                AnsiString command;
                AnsiString value;
                AnsiString notice;
                AnsiString id;
                if (ParseCommandRecord(record, command, value) == 0 && command == "REFRESH" &&
                    GetParameter(value, "command", notice) == 0 && notice == "CHAT-MESSAGE" &&
                    GetParameter(value, "command_id", id) == 0)
                    chatArrivals_.emplace(std::stol(std::string(id)), now);  // a notice sent again keeps its first
            });
        };
        // A line taken up is in its room's page file before the program
        // lets any message through; the chat view's next load has it.
        const TCommandHandler handle = serverDM->NoticeHandlers["CHAT-MESSAGE"];
        serverDM->NoticeHandlers["CHAT-MESSAGE"] = [this, handle](const AnsiString& command, const AnsiString& value) {
            const auto arrival = chatArrivals_.find(serverDM->LastNoticeId);
            if (arrival != chatArrivals_.end()) {
                chatTaken_.push_back(TChatLine{arrival->second, Clock::now(), {}});
                chatArrivals_.erase(arrival);
            }
            if (handle)
                handle(command, value);
        };
        chatView_ = dynamic_cast<TCppWebBrowser*>(&RequireComponent("MainForm.CppWebBrowser1"));
        if (chatView_ == nullptr)
            throw EStepFailed("MainForm.CppWebBrowser1 is no browser");
        chatLoaded_ = chatView_->OnDocumentComplete;
        chatView_->OnDocumentComplete = TWebBrowserDocumentComplete::Bind<&TDriver::ChatLoaded>(this);
        chatTick_ = chatTimer_->OnTimer();
        chatTimer_->SetOnTimer(TNotifyEvent::Bind<&TDriver::ChatTick>(this));
    }

    void ChatLoaded(TObject* sender, TObject* disp, Variant* url)
    {
        if (chatLoaded_.Assigned())
            chatLoaded_(sender, disp, url);
        chatLaidOut_.insert(chatLaidOut_.end(), chatTaken_.begin(), chatTaken_.end());
        chatTaken_.clear();
    }

    void ChatTick(TObject* sender)
    {
        if (chatTick_.Assigned())
            chatTick_(sender);
        if (flickerPanel_->Visible())
            return;
        const Clock::time_point now = Clock::now();
        for (TChatLine& line : chatLaidOut_) {
            line.shown = now;
            chatShown_.push_back(line);
        }
        chatLaidOut_.clear();
    }

    // "queued": a post waiting its turn is looked for from a message posted
    // every 20 ms by a thread of the watcher's own, since a post that waits
    // lets no timer (and so no step) run.
    static constexpr UINT kQueuedCheck = WM_APP + 0x71;
    void WatchQueued(const std::string& file)
    {
        if (queuedWatch_.joinable())
            throw EStepFailed("a queued step is already waiting");
        queuedFile_ = file;
        queuedSeen_ = false;
        queuedEvents_ = New<TApplicationEvents>(Application);
        queuedEvents_->OnMessage = TMessageEvent::Bind<&TDriver::QueuedCheck>(this);
        queuedWatch_ = std::thread([this] {
            while (!queuedSeen_) {
                PostMessageA(nullptr, kQueuedCheck, 0, 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    void QueuedCheck(MSG& msg, bool& handled)
    {
        if (msg.message != kQueuedCheck)
            return;
        handled = true;
        if (queuedSeen_ || serverDM == nullptr || serverDM->PostsWaitingTurn() == 0)
            return;
        if (std::FILE* file = std::fopen(queuedFile_.c_str(), "w"))
            std::fclose(file);
        queuedSeen_ = true;
    }
    void EndQueuedWatch()
    {
        queuedSeen_ = true;
        if (queuedWatch_.joinable())
            queuedWatch_.join();
    }
    std::string queuedFile_;
    std::atomic<bool> queuedSeen_{false};
    std::thread queuedWatch_;
    TApplicationEvents* queuedEvents_ = nullptr;

    std::vector<std::string> steps_;
    TScriptedDialogs& dialogs_;
    TRecordingSoundPlayer& sounds_;
    static constexpr std::uint32_t kTickMilliseconds = 40;
    std::uint32_t clockRate_ = 1;  // how much faster than real time the program's clock runs
    TTimer* timer_ = nullptr;
    TTimer* menuTimer_ = nullptr;
    TMenuItem* pendingItem_ = nullptr;
    std::size_t dialogsSeen_ = 0;
    std::size_t next_ = 0;
    Clock::time_point stepStarted_;
    std::chrono::seconds deadline_{120};
    std::string waitingFor_;
    bool busy_ = false;
    bool finished_ = false;
    bool closing_ = false;
    bool failed_ = false;
    TTimer* refreshTimer_ = nullptr;
    TNotifyEvent refreshTick_;
    long refreshTicks_ = 0;
    long refreshBase_ = 0;                // the ticks when the current refreshes step began
    std::size_t refreshStep_ = SIZE_MAX;  // that step
    TTimer* chatTimer_ = nullptr;
    TControl* flickerPanel_ = nullptr;
    TNotifyEvent chatTick_;
    struct TChatLine {
        Clock::time_point arrival;  // of the reply that carried its notice
        Clock::time_point taken;    // its notice taken up by the program
        Clock::time_point shown;    // the chat timer's tick that showed it
    };
    std::map<long, Clock::time_point> chatArrivals_;  // by notice id, until taken up
    std::vector<TChatLine> chatTaken_;                // waiting for the chat view to load them
    std::vector<TChatLine> chatLaidOut_;              // waiting for the tick that shows them
    TCppWebBrowser* chatView_ = nullptr;
    TWebBrowserDocumentComplete chatLoaded_;
    std::vector<TChatLine> chatShown_;
};

}  // namespace

int main(int argc, char** argv)
{
    std::string folder;
    std::vector<std::string> steps;
    std::uint32_t clockRate = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--folder" && i + 1 < argc)
            folder = argv[++i];
        else if (arg == "--clock-rate" && i + 1 < argc)
            clockRate = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (arg == "--http-stall" && i + 1 < argc) {
            THttpLimits limits = SetHttpLimits({});
            limits.stallSeconds = std::strtol(argv[++i], nullptr, 10);
            SetHttpLimits(limits);
        } else
            steps.push_back(arg);
    }
    std::optional<ScaledClock> fastClock;
    if (clockRate > 1)
        fastClock.emplace(clockRate);
    const ScopedClock scopedClock(fastClock ? static_cast<::Clock&>(*fastClock) : CurrentClock());
    if (folder.empty()) {
        std::fprintf(stderr, "usage: mg-e2e-driver --folder DIR STEP...\n");
        return 2;
    }
    try {
        PrepareProgramFolder(folder);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "e2e: cannot prepare the program folder %s: %s\n", folder.c_str(), error.what());
        return 2;
    }
    auto player = std::make_unique<TRecordingSoundPlayer>();
    TRecordingSoundPlayer& sounds = *player;
    SetSoundPlayer(std::move(player));
    SetDisplay(std::make_unique<THeadlessDisplay>());
    TScopedDialogs dialogs;
    TDriver driver(std::move(steps), *dialogs, sounds, std::max<std::uint32_t>(clockRate, 1));
    SetCreationObserver([&](const char*) { driver.Start(); });
    const int status = RunMarrowgate();
    SetCreationObserver(nullptr);
    return driver.Failed() ? 3 : status;
}
