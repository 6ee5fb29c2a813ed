#pragma once
// Worker threads. A worker never touches a control: it hands each change to the UI thread
// with Synchronize and waits for it. A UI thread that waits for a worker keeps serving those
// calls, so the two can never deadlock.
//
// Which thread may use what:
// - Any thread: Terminate, Terminated, Finished, the static Synchronize and WaitServing;
//   after Start has returned, also Started, WaitFor and FatalException (the latter once
//   WaitFor or Finished says the worker has ended).
// - The thread that made the object (the owner): Start, the priority, FreeOnTerminate,
//   OnTerminate, and deleting it.
// - Once a self-freeing thread has started, nobody but the worker itself: it may be gone
//   at any moment. Stop it through state its body shares with the owner (an atomic flag,
//   a TEvent), never through the object.

#include <windows.h>

#include "platform/component.h"
#include "syslib/win_handles.h"

#include <atomic>
#include <exception>
#include <functional>

namespace platform {

enum class TThreadPriority { Idle, Lowest, Lower, Normal, Higher, Highest, TimeCritical };

class TThread {
public:
    // Execute runs Body unless a subclass overrides it.
    explicit TThread(std::function<void(TThread&)> Body = nullptr);
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;
    // Asks the worker to stop and waits for it (serving its synchronous calls). A
    // self-freeing thread runs this on the worker itself, where nothing is waited for.
    virtual ~TThread();

    void Start();
    void Terminate() { FTerminated.store(true); }
    bool Terminated() const { return FTerminated.load(); }
    bool Started() const { return static_cast<bool>(FHandle); }
    bool Finished() const { return FFinished.load(); }
    // Waits until the worker has ended; on the UI thread, synchronous calls are served
    // meanwhile. False when Timeout ms passed first.
    bool WaitFor(DWORD Timeout = INFINITE);
    // What escaped Execute, if anything. A self-freeing thread hands it to the
    // application's error handler instead, since nobody is left to ask.
    std::exception_ptr FatalException() const { return FFatal; }

    // The object deletes itself (it must come from new) once Execute has returned and
    // OnTerminate has been served. Only before Start.
    bool GetFreeOnTerminate() const { return FFreeOnTerminate; }
    void SetFreeOnTerminate(bool Value);
    // Applied to the worker before its first instruction; later changes take effect at once.
    TThreadPriority GetPriority() const { return FPriority; }
    void SetPriority(TThreadPriority Value);
    // Runs on the UI thread, synchronously, after Execute: the worker's last call.
    // Only before Start.
    std::function<void(TThread&)> OnTerminate;

    // Runs Call on the UI thread and waits for it; an error it throws is raised again here.
    // Called on the UI thread, Call runs at once.
    static void Synchronize(const std::function<void()>& Call);
    // The same for a call about an object that may be gone: Call runs only if Target still
    // lives when the UI thread takes the call. Returns whether it ran.
    static bool Synchronize(const TLiveness& Target, const std::function<void()>& Call);
    // Waits for Handle while serving the synchronous calls of workers.
    static bool WaitServing(HANDLE Handle, DWORD Timeout);

protected:
    virtual void Execute();

private:
    static DWORD WINAPI ThreadProc(void* Self);
    void ApplyPriority();

    std::function<void(TThread&)> FBody;
    // Written before the worker runs and not after, so the worker may read them too.
    tesk::THandle FHandle;
    DWORD FThreadId = 0;
    bool FFreeOnTerminate = false;
    TThreadPriority FPriority = TThreadPriority::Normal;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FFinished{false};
    // Written by the worker before FFinished; read by the owner after it.
    std::exception_ptr FFatal;
};

// A manual-reset kernel event: once set it stays set, for every waiter, until Reset.
// Set, Reset, IsSet and WaitFor may be called from any thread while the object lives.
class TEvent {
public:
    explicit TEvent(bool InitiallySet = false);
    void Set();
    void Reset();
    bool IsSet() const { return WaitForSingleObject(FHandle.Get(), 0) == WAIT_OBJECT_0; }
    // On the UI thread the synchronous calls of workers are served meanwhile, so a worker
    // that is inside Synchronize can still reach the point where it sets the event.
    bool WaitFor(DWORD Timeout = INFINITE) const;
    HANDLE Handle() const { return FHandle.Get(); }

private:
    tesk::THandle FHandle;
};

} // namespace platform
