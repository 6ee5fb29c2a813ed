/*
 * Runs the UI thread's message loop, its timers, the calls other threads hand over and the
 * handling of errors that escape handlers. A message-only window is the hub: its procedure runs
 * synchronous and posted calls and turns WM_TIMER into Tick. The first thread to initialise or to
 * create that window is recorded as the UI thread. Posted calls, ticks and key notifications run
 * under Guarded, so what they throw ends in HandleException instead of crossing a system callback.
 */
#include <windows.h>

#include "platform/application.h"

#include "platform/forms.h"
#include "platform/hint_window.h"
#include "syslib/files.h"
#include "syslib/utf8.h"

#include <atomic>

namespace platform {

namespace {

// Zero until a thread claims the role; until then IsUIThread is true on any thread.
std::atomic<DWORD> UIThreadId{0};

// Constant-initialised, so it is still readable while other statics are torn down; atomic,
// since workers read it.
std::atomic<TApplication*> LiveApplication{nullptr};

} // namespace

bool IsUIThread() {
    DWORD id = UIThreadId.load();
    return id == 0 || id == GetCurrentThreadId();
}

TApplication& Application() {
    static TApplication app;
    return app;
}

TApplication* TApplication::Current() {
    return LiveApplication;
}

TApplication::TApplication() : TComponent(nullptr) {
    TApplication* none = nullptr;
    // Only the first object is registered, and the destructor clears the pointer only if it still
    // names that object.
    LiveApplication.compare_exchange_strong(none, this);
    FInstance = GetModuleHandleW(nullptr);
    const std::wstring p = tesk::ExecutablePath();
    size_t slash = p.find_last_of(L"\\/");
    // A path ending in \edit.exe gives "edit.exe" here and "edit" once the last dot and what
    // follows are cut.
    Title = slash == std::wstring::npos ? p : p.substr(slash + 1);
    if (size_t dot = Title.find_last_of(L'.'); dot != std::wstring::npos)
        Title.resize(dot);
}

TApplication::~TApplication() {
    // Components go first, while the timers, the form list and the utility window are still there
    // for their destructors.
    Destroying();
    DestroyComponents();
    // Withdrawn first, so that a worker finds no window rather than a dying one.
    if (HWND wnd = FUtility.exchange(nullptr)) {
        MSG msg;
        // Each queued message owns a heap function that PostCall released; destroying the window
        // would discard the message and leak it.
        while (PeekMessageW(&msg, wnd, WM_PLATFORM_CALL, WM_PLATFORM_CALL, PM_REMOVE))
            delete reinterpret_cast<std::function<void()>*>(msg.lParam);
        DestroyWindow(wnd);
    }
    FTimers.clear();
    FForms.clear();
    TApplication* self = this;
    LiveApplication.compare_exchange_strong(self, nullptr);
}

void TApplication::AddForm(TForm* Form) {
    FForms.push_back(Form);
}

void TApplication::RemoveForm(TForm* Form) {
    std::erase(FForms, Form);
}

void TApplication::Initialize() {
    if (FInitialized)
        return;
    FInitialized = true;
    DWORD expected = 0;
    // Sets the id only if it is still zero, so an earlier claim stands.
    UIThreadId.compare_exchange_strong(expected, GetCurrentThreadId());
    UtilityWindow();
}

HWND TApplication::UtilityWindow() {
    if (HWND wnd = FUtility.load())
        return wnd;
    // A window is served by the thread that creates it, so a worker must not create this one.
    if (!IsUIThread())
        return nullptr;
    DWORD expected = 0;
    UIThreadId.compare_exchange_strong(expected, GetCurrentThreadId());
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    if (!GetClassInfoExW(FInstance, L"PlatformUtility", &wc)) {
        wc.lpfnWndProc = UtilityProc;
        wc.hInstance = FInstance;
        wc.lpszClassName = L"PlatformUtility";
        RegisterClassExW(&wc);
    }
    HWND wnd = CreateWindowExW(0, L"PlatformUtility", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               FInstance, nullptr);
    FUtility.store(wnd);
    return wnd;
}

LRESULT CALLBACK TApplication::UtilityProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PLATFORM_SYNC:
        // The worker catches what its call throws; see TThread::Synchronize.
        (*reinterpret_cast<std::function<void()>*>(lp))();
        return 1;
    case WM_PLATFORM_CALL: {
        // Takes back the ownership PostCall gave up, so the function is freed whether or not it
        // throws.
        std::unique_ptr<std::function<void()>> call(reinterpret_cast<std::function<void()>*>(lp));
        Guarded(*call);
        return 0;
    }
    case WM_TIMER:
        // Application() is avoided here, since a late tick could otherwise construct the object.
        if (TApplication* app = LiveApplication.load())
            app->Tick(wp);
        return 0;
    default:
        return DefWindowProcW(wnd, msg, wp, lp);
    }
}

bool TApplication::PostCall(std::function<void()> Call) {
    // A null window would post to the calling thread's own queue, where nobody serves it.
    HWND wnd = UtilityWindow();
    if (!wnd)
        return false;
    auto heap = std::make_unique<std::function<void()>>(std::move(Call));
    // Ownership passes to the queue only on success; after a failure the unique_ptr still frees
    // the call.
    if (!PostMessageW(wnd, WM_PLATFORM_CALL, 0, reinterpret_cast<LPARAM>(heap.get())))
        return false;
    heap.release();
    return true;
}

void TApplication::Tick(UINT_PTR Id) {
    // KillTimer leaves WM_TIMER messages already queued, so the id of a stopped timer can still
    // arrive and finds no entry.
    auto it = FTimers.find(Id);
    if (it == FTimers.end())
        return;
    // Held, since the handler may stop (erase) its own timer.
    std::shared_ptr<TTimerEntry> entry = it->second;
    if (entry->Running)
        return;
    entry->Running = true;
    Guarded(entry->OnTick);
    entry->Running = false;
}

UINT_PTR TApplication::StartTimer(UINT Interval, std::function<void()> OnTick) {
    HWND wnd = UtilityWindow();
    if (!wnd)
        return 0;
    // Ids count up and are not reused, so a late tick cannot reach a newer timer. They start at 1,
    // leaving 0 to mean failure.
    UINT_PTR id = FNextTimerId++;
    auto entry = std::make_shared<TTimerEntry>();
    entry->OnTick = std::move(OnTick);
    FTimers[id] = std::move(entry);
    ::SetTimer(wnd, id, Interval, nullptr);
    return id;
}

bool TApplication::StopTimer(UINT_PTR Id) {
    if (!Id)
        return false;
    // Reads the stored handle, as stopping a timer should not create the window.
    if (HWND wnd = FUtility.load())
        ::KillTimer(wnd, Id);
    return FTimers.erase(Id) != 0;
}

bool TApplication::ServeMessage(MSG& msg) {
    switch (msg.message) {
    case WM_MOUSEMOVE:
        HintMouseMoved();
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        CancelHint();
        break;
    default:
        break;
    }
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN || msg.message == WM_KEYUP ||
        msg.message == WM_SYSKEYUP) {
        // The control sees the key first. A nonzero answer swallows it before TranslateMessage, so
        // no WM_CHAR follows; if Perform throws, handled stays 0 and the key is dispatched as
        // usual.
        if (TWinControl* c = TWinControl::FromHandle(msg.hwnd)) {
            bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
            LRESULT handled = 0;
            Guarded([&] {
                handled = c->Perform(down ? CN_KEYDOWN : CN_KEYUP, msg.wParam, msg.lParam);
            });
            if (handled)
                return true;
        }
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    return true;
}

bool TApplication::HandleMessage() {
    MSG msg;
    BOOL r = GetMessageW(&msg, nullptr, 0, 0);
    // GetMessage returns 0 for WM_QUIT and -1 for an error; both end the loop.
    if (r == 0 || r == -1) {
        FTerminated = true;
        return false;
    }
    ServeMessage(msg);
    return true;
}

void TApplication::ProcessMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            FTerminated = true;
            // PeekMessage has removed the quit message, so it is posted again for the outer loop
            // to see.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        ServeMessage(msg);
    }
}

void TApplication::Terminate() {
    if (FTerminated)
        return;
    FTerminated = true;
    PostQuitMessage(0);
}

void TApplication::Run() {
    Initialize();
    if (FMainForm)
        FMainForm->Show();
    // After an earlier Terminate the loop is skipped, though the main form has been shown.
    while (!FTerminated)
        if (!HandleMessage())
            break;
    DestroyComponents();
    // The form may just have been freed, and ShowErrorBox would still use the pointer.
    FMainForm = nullptr;
}

std::wstring TApplication::MessageOf(std::exception_ptr Error) {
    try {
        if (Error)
            std::rethrow_exception(Error);
    } catch (const std::exception& e) {
        return tesk::Widen(e.what());
    } catch (const std::wstring& s) {
        return s;
    } catch (...) {
        return L"Unknown error";
    }
    return L"";
}

void TApplication::ShowErrorBox(const std::wstring& Message) {
    // Without a window on the main form the box has no owner.
    MessageBoxW(FMainForm && FMainForm->HandleAllocated() ? FMainForm->Handle() : nullptr,
                Message.c_str(), Title.c_str(), MB_OK | MB_ICONERROR);
}

void TApplication::HandleException(std::exception_ptr Error) {
    if (OnException) {
        try {
            // If this throws, the box shows the handler's own error in place of the original.
            OnException(Error);
            return;
        } catch (...) {
            // A failing handler must not take the loop down; fall back to the box.
            Error = std::current_exception();
        }
    }
    ShowErrorBox(MessageOf(Error));
}

} // namespace platform
