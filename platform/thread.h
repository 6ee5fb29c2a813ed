#pragma once
// Worker threads. A worker never touches a control: it hands each change to the UI thread
// with Synchronize and waits for it. A UI thread that waits for a worker keeps serving those
// calls, so the two can never deadlock.

#include <windows.h>

#include "platform/component.h"

#include <atomic>
#include <exception>
#include <functional>

namespace platform {

class TThread {
public:
    // Execute runs Body unless a subclass overrides it.
    explicit TThread(std::function<void(TThread&)> Body = nullptr);
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;
    // Asks the worker to stop and waits for it (serving its synchronous calls).
    virtual ~TThread();

    void Start();
    void Terminate() { FTerminated.store(true); }
    bool Terminated() const { return FTerminated.load(); }
    bool Started() const { return FHandle != nullptr; }
    bool Finished() const { return FFinished.load(); }
    // Waits until the worker has ended; on the UI thread, synchronous calls are served
    // meanwhile. False when Timeout ms passed first.
    bool WaitFor(DWORD Timeout = INFINITE);
    // What escaped Execute, if anything.
    std::exception_ptr FatalException() const { return FFatal; }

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

    std::function<void(TThread&)> FBody;
    HANDLE FHandle = nullptr;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FFinished{false};
    std::exception_ptr FFatal;
};

} // namespace platform
