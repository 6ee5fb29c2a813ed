#pragma once
// The application object: start-up, the forms it owns, the message loop and the handler of
// errors that escape event handlers, timers and window procedures.
//
// Everything here belongs to the UI thread, except what is marked "any thread": the utility
// window's handle, PostCall, Current and IsUIThread. Workers reach the UI thread only
// through those and TThread::Synchronize.

#include <windows.h>

#include "platform/component.h"

#include <atomic>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class TForm;

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // Registers the window classes and the hidden window that serves synchronous calls from
    // worker threads; the calling thread becomes the UI thread.
    void Initialize();
    bool MainFormOnTaskBar = true;

    // Creates a form owned by the application; the first one becomes the main form.
    template <class T, class... A>
    T* CreateForm(A&&... args) {
        T* form = platform::Create<T>(this, std::forward<A>(args)...);
        if (!FMainForm)
            FMainForm = form;
        return form;
    }
    TForm* GetMainForm() const { return FMainForm; }
    void SetMainForm(TForm* Value) { FMainForm = Value; }

    // Every live form in creation order, whoever owns it.
    int FormCount() const { return static_cast<int>(FForms.size()); }
    TForm* Forms(int Index) const { return FForms[static_cast<size_t>(Index)]; }
    // The application object while it lives; null before it is made and after its teardown,
    // when forms and timers that outlive it must not reach for it. Any thread; a worker
    // takes it rather than Application(), which would make one on the wrong thread.
    static TApplication* Current();

    // Shows the main form and pumps messages until the main form closes or Terminate;
    // then the forms are freed, newest first.
    void Run();
    void Terminate();
    bool Terminated() const { return FTerminated; }
    // Serves every message waiting now, then returns.
    void ProcessMessages();
    // Waits for one message and serves it; false after WM_QUIT.
    bool HandleMessage();

    // An error escaped an event handler: OnException when assigned, else an error box.
    void HandleException(std::exception_ptr Error);
    std::function<void(std::exception_ptr)> OnException;

    // The platform's standard error box.
    void ShowErrorBox(const std::wstring& Message);
    std::wstring Title;

    HINSTANCE Handle() const { return FInstance; }
    static std::wstring MessageOf(std::exception_ptr Error);

    // A hidden window of the UI thread that serves timers, posted calls and the
    // synchronous calls of worker threads. Made on the UI thread; any other thread gets it
    // once made, else null.
    HWND UtilityWindow();
    // Runs Call on the UI thread once the messages now waiting have been served. Any thread;
    // false (and Call dropped) when there is no utility window. Calls still waiting when the
    // application goes are dropped unrun.
    bool PostCall(std::function<void()> Call);
    // A timer of the UI thread; its ticks arrive through the message loop, each in a guard.
    // A tick that comes while the handler still runs (it pumps messages) is dropped.
    UINT_PTR StartTimer(UINT Interval, std::function<void()> OnTick);
    // False when Id is not a running timer.
    bool StopTimer(UINT_PTR Id);
    int TimerCount() const { return static_cast<int>(FTimers.size()); }

private:
    friend class TForm;
    struct TTimerEntry {
        std::function<void()> OnTick;
        bool Running = false;
    };
    bool ServeMessage(MSG& Msg);
    void Tick(UINT_PTR Id);
    void AddForm(TForm* Form);
    void RemoveForm(TForm* Form);
    static LRESULT CALLBACK UtilityProc(HWND, UINT, WPARAM, LPARAM);

    // Members, so that they outlive every form and timer the teardown frees.
    std::map<UINT_PTR, std::shared_ptr<TTimerEntry>> FTimers;
    UINT_PTR FNextTimerId = 1;
    std::vector<TForm*> FForms;

    TForm* FMainForm = nullptr;
    HINSTANCE FInstance = nullptr;
    bool FTerminated = false;
    bool FInitialized = false;
    // Read by workers (Synchronize, PostCall) while the UI thread makes or destroys it.
    std::atomic<HWND> FUtility{nullptr};
};

// Window messages of the utility window.
constexpr UINT WM_PLATFORM_SYNC = WM_APP + 0x3100;
constexpr UINT WM_PLATFORM_CALL = WM_APP + 0x3101;

TApplication& Application();

// True on the thread that initialised the application (or first used the layer).
bool IsUIThread();

// Runs F and hands anything it throws to the application's error handler.
template <class F>
void Guarded(F&& f) noexcept {
    try {
        f();
    } catch (...) {
        Application().HandleException(std::current_exception());
    }
}

} // namespace platform
