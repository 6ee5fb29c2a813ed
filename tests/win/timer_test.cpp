#include <windows.h>

#include "platform/application.h"
#include "platform/timer.h"
#include "tests/win/ui_test_support.h"

#include <gtest/gtest.h>

using namespace platform;
using testing_support::PumpUntil;
using testing_support::TErrorCatcher;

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
