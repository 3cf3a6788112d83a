// Message filter hooks: procedures that a modal loop of the window system
// (the menu loop) shows each message it takes before it acts on it, so that
// a control standing in for a menu bar can steer the loop with keys the loop
// itself would not know what to do with.
#include <memory>
#include <vector>

#include "platform/rtl/RestoreOnExit.h"
#include "platform/win/WinInternal.h"

namespace win {

namespace {

struct THook {
    HHOOK handle = nullptr;
    HOOKPROC proc = nullptr;
    bool alive = true;
};

using TChain = std::vector<std::shared_ptr<THook>>;

// One call along the chain: the hooks as they were when it started and the
// one running now, for CallNextHookEx.
struct TCall {
    TChain chain;
    std::size_t at = 0;
};

struct THooks {
    TChain chain;  // the one installed last first
    std::vector<TCall*> calls;
    std::uintptr_t next = 0x00060000;
};

THooks& Hooks()
{
    static THooks hooks;
    return hooks;
}

// Calls the first live hook from `from` on; 0 when none is left.
LRESULT CallFrom(TCall& call, std::size_t from, int code, WPARAM wParam, LPARAM lParam)
{
    for (std::size_t i = from; i < call.chain.size(); ++i) {
        if (!call.chain[i]->alive)
            continue;
        const TRestoreOnExit<std::size_t> restore(call.at);
        call.at = i;
        return call.chain[i]->proc(code, wParam, lParam);
    }
    return 0;
}

}  // namespace

void ReleaseHooks()
{
    for (const auto& hook : Hooks().chain)
        hook->alive = false;
    Hooks().chain.clear();
}

}  // namespace win

using namespace win;

HHOOK SetWindowsHookExA(int idHook, HOOKPROC proc, HINSTANCE, DWORD threadId)
{
    if (idHook != WH_MSGFILTER) {
        SetLastError(ERROR_INVALID_HOOK_FILTER);
        return nullptr;
    }
    if (proc == nullptr) {
        SetLastError(ERROR_INVALID_FILTER_PROC);
        return nullptr;
    }
    if (threadId != 0 && threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    THooks& hooks = Hooks();
    auto hook = std::make_shared<THook>();
    hook->handle = reinterpret_cast<HHOOK>(hooks.next);
    hooks.next += 4;
    hook->proc = proc;
    hooks.chain.insert(hooks.chain.begin(), hook);
    return hook->handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook)
{
    TChain& chain = Hooks().chain;
    for (auto it = chain.begin(); it != chain.end(); ++it) {
        if ((*it)->handle != hook)
            continue;
        // A call running along the chain skips it from now on.
        (*it)->alive = false;
        chain.erase(it);
        return TRUE;
    }
    SetLastError(ERROR_INVALID_HOOK_HANDLE);
    return FALSE;
}

LRESULT CallNextHookEx(HHOOK, int code, WPARAM wParam, LPARAM lParam)
{
    THooks& hooks = Hooks();
    if (hooks.calls.empty())
        return 0;
    TCall& call = *hooks.calls.back();
    return CallFrom(call, call.at + 1, code, wParam, lParam);
}

BOOL CallMsgFilterA(MSG* msg, int code)
{
    THooks& hooks = Hooks();
    if (msg == nullptr || hooks.chain.empty())
        return FALSE;
    TCall call;
    call.chain = hooks.chain;
    hooks.calls.push_back(&call);
    LRESULT result = 0;
    try {
        result = CallFrom(call, 0, code, 0, reinterpret_cast<LPARAM>(msg));
    } catch (...) {
        hooks.calls.pop_back();
        throw;
    }
    hooks.calls.pop_back();
    return result != 0 ? TRUE : FALSE;
}
