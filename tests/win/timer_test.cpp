#include <windows.h>

#include "platform/application.h"
#include "platform/forms.h"
#include "platform/timer.h"
#include "tests/win/ui_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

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

TEST(Timer, AHandlerThatPumpsMessagesIsNotEnteredAgain) {
    Application().Initialize();
    // A handler that restarts its own timer first (as RestartTimer or a new interval does)
    // must not be re-entered by the restarted timer either.
    for (const bool Restart : {false, true}) {
        TComponent owner(nullptr);
        auto* timer = Create<TTimer>(&owner);
        timer->SetInterval(10);
        int depth = 0, deepest = 0, ticks = 0;
        timer->OnTimer = [&](TPersistent*) {
            ++ticks;
            deepest = std::max(deepest, ++depth);
            if (ticks == 1 && Restart) {
                timer->SetEnabled(false);
                timer->SetEnabled(true);
            }
            // As a modal dialog would: a nested loop for well over three intervals.
            if (ticks == 1)
                PumpUntil([] { return false; }, 80);
            --depth;
        };
        ASSERT_TRUE(PumpUntil([&] { return ticks >= 3; }, 3000)) << Restart;
        EXPECT_EQ(deepest, 1) << "restarted: " << Restart;
    }
    // The same for a timer of the application's own, as the theme poll and animations use.
    int depth = 0, deepest = 0, ticks = 0;
    const UINT_PTR id = Application().StartTimer(10, [&] {
        ++ticks;
        deepest = std::max(deepest, ++depth);
        if (ticks == 1)
            PumpUntil([] { return false; }, 80);
        --depth;
    });
    ASSERT_TRUE(PumpUntil([&] { return ticks >= 3; }, 3000));
    Application().StopTimer(id);
    EXPECT_EQ(deepest, 1) << "application timer";
}

namespace {

// Reports at its destruction whether the application still knew its timer.
struct TTimerProbe : TComponent {
    UINT_PTR Id;
    explicit TTimerProbe(TComponent* AOwner)
        : TComponent(AOwner), Id(Application().StartTimer(10, [] {})) {}
    ~TTimerProbe() override {
        std::fputs(Application().StopTimer(Id) ? "probe stopped its timer\n" : "probe lost\n",
                   stderr);
    }
};

// Forms with running timers on both sides of Run, and some left to the exit's teardown.
[[noreturn]] void RunAndExitWithFormsAlive() {
    Application().Initialize();
    auto* early = Application().CreateForm<TForm>();
    Create<TTimer>(early)->SetInterval(10);
    TComponent outside(nullptr);
    auto* survivor = Create<TForm>(&outside);
    Create<TTimer>(survivor)->SetInterval(10);
    Application().PostCall([] { Application().Terminate(); });
    Application().Run();
    // The survivor outlived Run; freeing it now must leave the application's lists cleanly.
    const int before = Application().FormCount();
    outside.FreeComponent(survivor);
    if (Application().FormCount() != before - 1)
        std::_Exit(3);
    // Left to the application's own teardown at exit.
    auto* late = Create<TForm>(&Application());
    Create<TTimer>(late)->SetInterval(10);
    Create<TTimerProbe>(late);
    std::exit(0);
}

} // namespace

TEST(TimerDeathTest, FormsWithRunningTimersOutliveRunAndTheTeardownFreesThemCleanly) {
    EXPECT_EXIT(RunAndExitWithFormsAlive(), ::testing::ExitedWithCode(0),
                "probe stopped its timer");
}
