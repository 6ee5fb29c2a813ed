/*
 * Runs a body on its own Win32 thread and lets that worker hand calls to the UI thread and wait
 * for their result. Start creates the thread suspended, ThreadProc runs Execute, then OnTerminate
 * through Synchronize, and finally either marks the object finished or deletes it. RunSync carries
 * a call across by sending a window message whose parameter points to a closure on the sender's
 * stack. WaitServing is the other half: when the UI thread waits, it answers such messages in
 * between, and both WaitFor methods go through it.
 */
#include <windows.h>

#include "platform/thread.h"

#include "platform/application.h"

#include <stdexcept>

namespace platform {

TThread::TThread(std::function<void(TThread&)> Body) : FBody(std::move(Body)) {}

TThread::~TThread() {
    if (!FHandle)
        return;
    // On the worker itself (a self-freeing thread), waiting for its own end would hang.
    if (GetCurrentThreadId() != FThreadId) {
        // This only raises a flag. The body has to poll Terminated and return, or the wait below,
        // which has no timeout, does not end.
        Terminate();
        WaitFor();
    }
}

void TThread::SetFreeOnTerminate(bool Value) {
    if (FHandle)
        throw std::logic_error("FreeOnTerminate is set before the thread starts");
    FFreeOnTerminate = Value;
}

void TThread::SetPriority(TThreadPriority Value) {
    FPriority = Value;
    if (FHandle)
        ApplyPriority();
}

void TThread::ApplyPriority() {
    // Indexed by the enum's value, so the order must match TThreadPriority: Idle is 0, Normal is
    // 3, TimeCritical is 6.
    static constexpr int Levels[] = {THREAD_PRIORITY_IDLE,         THREAD_PRIORITY_LOWEST,
                                     THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_NORMAL,
                                     THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST,
                                     THREAD_PRIORITY_TIME_CRITICAL};
    SetThreadPriority(FHandle.Get(), Levels[static_cast<int>(FPriority)]);
}

void TThread::Start() {
    if (FHandle)
        throw std::logic_error("Thread already started");
    // The UI thread is the one that starts workers; make sure it can serve them.
    if (IsUIThread())
        Application().UtilityWindow();
    // Suspended, so that the handle, the id and the priority are in place before the worker
    // runs (and maybe frees the object).
    DWORD id = 0;
    FHandle.Reset(CreateThread(nullptr, 0, ThreadProc, this, CREATE_SUSPENDED, &id));
    if (!FHandle)
        throw std::runtime_error("Cannot start a thread");
    FThreadId = id;
    // A new Windows thread already has normal priority, so that case needs no call.
    if (FPriority != TThreadPriority::Normal)
        ApplyPriority();
    // After this the object may already be gone when it frees itself.
    ResumeThread(FHandle.Get());
}

DWORD WINAPI TThread::ThreadProc(void* Self) {
    auto* t = static_cast<TThread*>(Self);
    try {
        t->Execute();
    } catch (...) {
        // An exception leaving a thread procedure would end the whole process, so it is kept for
        // FatalException.
        t->FFatal = std::current_exception();
    }
    if (t->OnTerminate) {
        try {
            Synchronize([t] { t->OnTerminate(*t); });
        } catch (...) {
            // The first error wins: one from Execute is not replaced by a later one from
            // OnTerminate.
            if (!t->FFatal)
                t->FFatal = std::current_exception();
        }
    }
    if (!t->FFreeOnTerminate) {
        t->FFinished.store(true);
        return 0;
    }
    // The closure takes its own copy of the exception pointer, because the object is deleted
    // below.
    if (t->FFatal)
        if (TApplication* app = TApplication::Current())
            app->PostCall([e = t->FFatal] { std::rethrow_exception(e); });
    t->FFinished.store(true);
    delete t;
    return 0;
}

void TThread::Execute() {
    if (FBody)
        FBody(*this);
}

bool TThread::WaitServing(HANDLE Handle, DWORD Timeout) {
    if (!IsUIThread())
        return WaitForSingleObject(Handle, Timeout) == WAIT_OBJECT_0;
    DWORD start = GetTickCount();
    for (;;) {
        DWORD left = INFINITE;
        if (Timeout != INFINITE) {
            // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives
            // 32 ms.
            DWORD spent = GetTickCount() - start;
            // Serving calls may have used up the time; a last look still reports a handle that was
            // signalled meanwhile.
            if (spent >= Timeout)
                return WaitForSingleObject(Handle, 0) == WAIT_OBJECT_0;
            left = Timeout - spent;
        }
        DWORD r = MsgWaitForMultipleObjects(1, &Handle, FALSE, left, QS_SENDMESSAGE);
        if (r == WAIT_OBJECT_0)
            return true;
        if (r == WAIT_OBJECT_0 + 1) {
            // Peeking serves the messages other threads sent; nothing posted is taken.
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            continue;
        }
        if (r == WAIT_TIMEOUT)
            return false;
        return WaitForSingleObject(Handle, 0) == WAIT_OBJECT_0;
    }
}

bool TThread::WaitFor(DWORD Timeout) {
    if (!FHandle)
        return true;
    return WaitServing(FHandle.Get(), Timeout);
}

namespace {

// Target and Call are borrowed from the caller, which stays blocked until the call is over. A null
// Target means there is no liveness to check.
struct TSyncCall {
    const TLiveness* Target;
    const std::function<void()>* Call;
    bool Ran = false;
    std::exception_ptr Error;
};

bool RunSync(TSyncCall& s) {
    if (IsUIThread()) {
        // Already on the UI thread: the call runs directly and its exception passes straight to
        // the caller.
        if (s.Target && !s.Target->Alive())
            return false;
        (*s.Call)();
        return true;
    }
    TApplication* app = TApplication::Current();
    HWND wnd = app ? app->UtilityWindow() : nullptr;
    if (!wnd)
        throw std::runtime_error("No UI thread serves synchronous calls");
    std::function<void()> onUI = [&s] {
        // The liveness is read here, on the UI thread, where objects die.
        if (s.Target && !s.Target->Alive())
            return;
        s.Ran = true;
        try {
            (*s.Call)();
        } catch (...) {
            // The error must not unwind through the window procedure, so it is carried back and
            // raised on the calling thread.
            s.Error = std::current_exception();
        }
    };
    // SendMessageW returns only after the message is handled, which keeps onUI and s valid while
    // the UI thread uses them.
    SendMessageW(wnd, WM_PLATFORM_SYNC, 0, reinterpret_cast<LPARAM>(&onUI));
    if (s.Error)
        std::rethrow_exception(s.Error);
    return s.Ran;
}

} // namespace

void TThread::Synchronize(const std::function<void()>& Call) {
    TSyncCall s{nullptr, &Call, false, nullptr};
    RunSync(s);
}

bool TThread::Synchronize(const TLiveness& Target, const std::function<void()>& Call) {
    TSyncCall s{&Target, &Call, false, nullptr};
    return RunSync(s);
}

TEvent::TEvent(bool InitiallySet) : FHandle(CreateEventW(nullptr, TRUE, InitiallySet, nullptr)) {
    if (!FHandle)
        throw std::runtime_error("Cannot create an event");
}

void TEvent::Set() {
    SetEvent(FHandle.Get());
}

void TEvent::Reset() {
    ResetEvent(FHandle.Get());
}

bool TEvent::WaitFor(DWORD Timeout) const {
    return TThread::WaitServing(FHandle.Get(), Timeout);
}

} // namespace platform
