#include <windows.h>

#include "platform/application.h"
#include "platform/timer.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

template <class F>
bool PumpUntil(F done, DWORD ms) {
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > ms)
            return false;
        Application().ProcessMessages();
        Sleep(1);
    }
    return true;
}

struct TErrorCatcher {
    std::vector<std::wstring> Messages;
    // Put back whatever handler was installed (the theme manager's, in a full build).
    std::function<void(std::exception_ptr)> Previous = Application().OnException;
    TErrorCatcher() {
        Application().OnException = [this](std::exception_ptr e) {
            Messages.push_back(TApplication::MessageOf(e));
        };
    }
    ~TErrorCatcher() { Application().OnException = Previous; }
};

} // namespace

TEST(Timer, TicksGoOnAfterAnErrorEscapesTheHandler) {
    Application().Initialize();
    TErrorCatcher errors;
    TComponent owner(nullptr);
    auto* timer = Create<TTimer>(&owner);
    timer->SetInterval(10);
    int ticks = 0;
    timer->OnTimer = [&](TPersistent* sender) {
        EXPECT_EQ(sender, timer);
        if (++ticks == 1)
            throw std::runtime_error("tick failed");
    };
    ASSERT_TRUE(PumpUntil([&] { return ticks >= 3; }, 3000));
    EXPECT_EQ(errors.Messages, std::vector<std::wstring>{L"tick failed"});
    timer->SetEnabled(false);
    int stoppedAt = ticks;
    Application().ProcessMessages();
    Sleep(40);
    Application().ProcessMessages();
    EXPECT_EQ(ticks, stoppedAt);
}

TEST(Timer, StartsOnlyWhenTheOwnerHasBeenLoadedAndStopsWhenFreed) {
    Application().Initialize();
    TComponent owner(nullptr);
    int ticks = 0;
    TTimer* timer = nullptr;
    {
        TLoadingScope loading(owner);
        timer = Create<TTimer>(&owner);
        timer->SetInterval(5);
        timer->OnTimer = [&](TPersistent*) { ++ticks; };
        Sleep(30);
        Application().ProcessMessages();
        EXPECT_EQ(ticks, 0);
    }
    ASSERT_TRUE(PumpUntil([&] { return ticks > 0; }, 3000));
    owner.FreeComponent(timer);
    int at = ticks;
    Sleep(30);
    Application().ProcessMessages();
    EXPECT_EQ(ticks, at);
}
