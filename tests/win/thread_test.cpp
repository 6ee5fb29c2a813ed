/*
 * Each test runs real worker threads against the UI thread and checks how calls, waits, errors and
 * shutdown pass between the two. A worker hands a closure to Synchronize and blocks until the UI
 * thread has run it, so plain variables touched only inside such closures need no lock. The UI
 * thread serves these closures while it pumps through PumpUntil or while it sits in WaitFor of a
 * thread or an event, and several tests do without the pump to prove the second path. Results
 * shared while both threads run are atomic. Priority and self-freeing are set before Start.
 */
#include <windows.h>

#include "platform/application.h"
#include "platform/thread.h"
#include "tests/win/ui_test_support.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace platform;

using testing_support::PumpUntil;

TEST(ThreadRules, UIThreadWaitingForAWorkerServesItsSynchronousCalls) {
    Application().Initialize();
    int applied = 0; // touched only on the UI thread
    bool errorCameBack = false;
    TThread worker([&](TThread&) {
        for (int i = 0; i < 20; ++i)
            TThread::Synchronize([&] { ++applied; });
        try {
            // The exception is thrown on the UI thread and has to reach the worker out of its own
            // Synchronize call, with its type intact, or the catch below would not match.
            TThread::Synchronize([] { throw std::runtime_error("from the UI thread"); });
        } catch (const std::runtime_error&) {
            errorCameBack = true;
        }
    });
    worker.Start();
    // No message loop runs here: only the wait itself can serve the worker.
    bool ended = worker.WaitFor(5000);
    // After a failed wait the worker may still be blocked in a call; pumping lets it end while the
    // locals it captured by reference still exist.
    if (!ended)
        PumpUntil([&] { return worker.Finished(); }, 5000);
    EXPECT_TRUE(ended);
    EXPECT_EQ(applied, 20);
    EXPECT_TRUE(errorCameBack);
}

TEST(ThreadRules, WorkerThatOutlivesItsTargetWritesNothing) {
    Application().Initialize();
    TComponent owner(nullptr);
    int writesAfterDeath = 0;
    for (int round = 0; round < 1000; ++round) {
        auto* target = Create<TComponent>(&owner);
        bool destroyed = false;
        std::atomic<int> steps{0}, skipped{0};
        TLiveness life = target->Liveness();
        TThread worker([&](TThread& self) {
            while (!self.Terminated()) {
                // The liveness has to be checked on the UI thread just before the closure runs.
                // Checked when the worker makes the call, it could still be true and the target be
                // freed while the call waits its turn. A false result means the closure was
                // skipped.
                bool ran = TThread::Synchronize(life, [&] {
                    if (destroyed) {
                        ++writesAfterDeath; // would be a write into freed memory
                        return;
                    }
                    target->SetTag(target->GetTag() + 1);
                });
                (ran ? steps : skipped)++;
            }
        });
        worker.Start();
        ASSERT_TRUE(PumpUntil([&] { return steps.load() > 0; }, 5000));
        owner.FreeComponent(target);
        destroyed = true;
        // The worker keeps stepping the dead target for a while.
        ASSERT_TRUE(PumpUntil([&] { return skipped.load() > 1; }, 5000));
        // The worker may be inside a call at this moment, so the wait that follows must serve it
        // before the loop can see the flag.
        worker.Terminate();
        ASSERT_TRUE(worker.WaitFor(5000));
    }
    EXPECT_EQ(writesAfterDeath, 0);
}

TEST(ThreadRules, ABusyWorkerSeesTheTerminateRequest) {
    TThread worker([](TThread& self) {
        // No call, no sleep: the request is seen through the flag alone.
        while (!self.Terminated()) {
        }
    });
    worker.Start();
    Sleep(20);
    EXPECT_FALSE(worker.Finished());
    worker.Terminate();
    EXPECT_TRUE(worker.WaitFor(3000));
    EXPECT_TRUE(worker.Finished());
}

TEST(ThreadRules, AnErrorEscapingTheWorkerIsKeptNotFatal) {
    TThread worker([](TThread&) { throw std::runtime_error("worker failed"); });
    worker.Start();
    ASSERT_TRUE(worker.WaitFor(3000));
    ASSERT_TRUE(worker.FatalException());
    EXPECT_EQ(TApplication::MessageOf(worker.FatalException()), L"worker failed");
}

namespace {

// Records where and when it went, since after its start nothing may touch it.
struct TSelfFreeing : TThread {
    struct TLog {
        std::atomic<bool> Freed{false};
        std::atomic<int> CallsBeforeFree{-1};
        std::atomic<bool> TerminateSeenAllCalls{false};
        std::atomic<bool> FreedOffTheUIThread{false};
        // The value GetThreadPriority returns on failure, so a level never recorded cannot pass
        // for a real one.
        std::atomic<int> PriorityAtStart{THREAD_PRIORITY_ERROR_RETURN};
        int Calls = 0; // UI thread only
    };
    TLog& Log;
    bool Fail;
    TSelfFreeing(TLog& L, bool F) : Log(L), Fail(F) {}
    ~TSelfFreeing() override {
        // Stored before Freed, because the test reads this field as soon as it sees Freed set.
        Log.FreedOffTheUIThread = !IsUIThread();
        Log.Freed = true;
    }
    void Execute() override {
        Log.PriorityAtStart = GetThreadPriority(GetCurrentThread());
        for (int i = 0; i < 3; ++i)
            Synchronize([this] { ++Log.Calls; });
        if (Fail)
            throw std::runtime_error("self-freeing worker failed");
    }
};

} // namespace

TEST(ThreadRules, ASelfFreeingWorkerGoesAfterItsLastSynchronousCall) {
    Application().Initialize();
    for (bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "body throws" : "body returns");
        testing_support::TErrorCatcher errors;
        TSelfFreeing::TLog log;
        auto* t = new TSelfFreeing(log, fail);
        t->SetFreeOnTerminate(true);
        t->SetPriority(TThreadPriority::Lowest);
        // Captures the log and not the thread pointer. The three conditions place the handler on
        // the UI thread, after all three calls and before the destructor.
        t->OnTerminate = [&log](TThread&) {
            log.TerminateSeenAllCalls = IsUIThread() && log.Calls == 3 && !log.Freed;
        };
        t->Start();
        t = nullptr; // may be gone already
        ASSERT_TRUE(PumpUntil([&] { return log.Freed.load(); }, 5000));
        EXPECT_TRUE(log.TerminateSeenAllCalls);
        EXPECT_TRUE(log.FreedOffTheUIThread);
        EXPECT_EQ(log.PriorityAtStart, THREAD_PRIORITY_LOWEST);
        // Nobody can ask a freed thread for its error, so it goes to the handler.
        PumpUntil([&] { return !errors.Messages.empty(); }, fail ? 2000 : 50);
        // On a throw the wait above ends once the message arrives; otherwise its condition should
        // never hold and it merely pumps for 50 ms, giving a stray error the chance to show up.
        if (fail)
            EXPECT_EQ(errors.Messages, std::vector<std::wstring>{L"self-freeing worker failed"});
        else
            EXPECT_TRUE(errors.Messages.empty());
    }
}

TEST(ThreadRules, PriorityAndFreeingAreSetBeforeStart) {
    const std::pair<TThreadPriority, int> cases[] = {
        {TThreadPriority::Idle, THREAD_PRIORITY_IDLE},
        {TThreadPriority::Lower, THREAD_PRIORITY_BELOW_NORMAL},
        {TThreadPriority::Normal, THREAD_PRIORITY_NORMAL},
        {TThreadPriority::Highest, THREAD_PRIORITY_HIGHEST},
        {TThreadPriority::TimeCritical, THREAD_PRIORITY_TIME_CRITICAL},
    };
    for (auto [priority, level] : cases) {
        std::atomic<int> seen{THREAD_PRIORITY_ERROR_RETURN};
        TThread worker([&](TThread&) { seen = GetThreadPriority(GetCurrentThread()); });
        worker.SetPriority(priority);
        worker.Start();
        ASSERT_TRUE(worker.WaitFor(3000));
        EXPECT_EQ(seen.load(), level) << static_cast<int>(priority);
        // Too late: the worker may be reading the flag already.
        EXPECT_THROW(worker.SetFreeOnTerminate(true), std::logic_error);
    }
}

TEST(ThreadRules, StoppingAWorkerInsideSynchronizeNeverDeadlocks) {
    Application().Initialize();
    int applied = 0; // UI thread only
    std::atomic<bool> inside{false};
    // Held by pointer so that the test picks the moment of destruction. Terminate is never called
    // here, so the loop can end only if the destructor raises the flag itself.
    auto worker = std::make_unique<TThread>([&](TThread& self) {
        while (!self.Terminated())
            TThread::Synchronize([&] {
                ++applied;
                inside = true;
            });
    });
    worker->Start();
    ASSERT_TRUE(PumpUntil([&] { return inside.load(); }, 5000));
    // No pumping from here on: the destructor's wait has to serve the pending call.
    worker.reset();
    EXPECT_GT(applied, 0);
}

TEST(ThreadRules, WaitingTimesOutOnEitherThread) {
    Application().Initialize();
    TEvent gate;
    TThread blocked([&](TThread&) { gate.WaitFor(); });
    blocked.Start();
    DWORD start = GetTickCount();
    EXPECT_FALSE(blocked.WaitFor(60));
    // 60 ms were asked for, but GetTickCount moves in coarse steps, hence the lower bound. The
    // unsigned difference stays right when the counter wraps.
    EXPECT_GE(GetTickCount() - start, 50u);

    std::atomic<int> shortWait{-1}, longWait{-1};
    TThread waiter([&](TThread&) {
        shortWait = blocked.WaitFor(30);
        gate.Set();
        longWait = blocked.WaitFor(5000);
    });
    waiter.Start();
    ASSERT_TRUE(waiter.WaitFor(5000));
    EXPECT_EQ(shortWait.load(), 0);
    EXPECT_EQ(longWait.load(), 1);
    EXPECT_TRUE(blocked.Finished());
}

TEST(ThreadRules, AManualResetEventStaysSetAndItsWaitServesWorkers) {
    Application().Initialize();
    TEvent manual;
    EXPECT_FALSE(manual.IsSet());
    EXPECT_FALSE(manual.WaitFor(20));
    manual.Set();
    EXPECT_TRUE(manual.WaitFor(0));
    EXPECT_TRUE(manual.WaitFor(0)); // a wait does not consume it
    manual.Reset();
    EXPECT_FALSE(manual.IsSet());

    EXPECT_TRUE(TEvent(true).IsSet());

    // A worker that repaints once more before it reports its end: the UI thread waits for
    // the event without pumping, so only the wait itself can serve that repaint.
    TEvent finished;
    int repaints = 0; // UI thread only
    TThread worker([&](TThread&) {
        TThread::Synchronize([&] { ++repaints; });
        // Set only after Synchronize has returned, so once the wait succeeds the repaint is
        // already counted.
        finished.Set();
    });
    worker.Start();
    EXPECT_TRUE(finished.WaitFor(5000));
    EXPECT_EQ(repaints, 1);
    ASSERT_TRUE(worker.WaitFor(5000));
}

TEST(ThreadRules, ACallAboutAnOldGenerationIsSkippedOnEitherThread) {
    Application().Initialize();
    TLifeToken token;
    TLiveness old = token.Watch();
    // Ends the generation that old watches, while the token itself lives on; a watch taken
    // afterwards is valid.
    token.Renew();
    TLiveness current = token.Watch();
    int runs = 0; // UI thread only
    auto check = [&](const char* where) {
        SCOPED_TRACE(where);
        EXPECT_FALSE(TThread::Synchronize(old, [&] { ++runs; }));
        EXPECT_TRUE(TThread::Synchronize(current, [&] { ++runs; }));
    };
    check("UI thread");
    EXPECT_EQ(runs, 1);
    // Each check adds 0 for the old watch and 1 for the current one, so from zero the worker's
    // pass must give 1 again.
    runs = 0;
    TThread worker([&](TThread&) { check("worker"); });
    worker.Start();
    ASSERT_TRUE(worker.WaitFor(5000));
    EXPECT_EQ(runs, 1);
}

TEST(ThreadRules, AWorkerCanPostACallToTheUIThread) {
    Application().Initialize();
    std::atomic<bool> posted{false}, ranOnUI{false}, ran{false};
    TThread worker([&](TThread&) {
        // A worker takes the application without making one.
        posted = TApplication::Current()->PostCall([&] {
            ranOnUI = IsUIThread();
            ran = true;
        });
    });
    worker.Start();
    // PostCall does not wait for the closure, so the worker can end while the call is still
    // queued; the pump below then runs it.
    ASSERT_TRUE(worker.WaitFor(5000));
    EXPECT_TRUE(posted);
    ASSERT_TRUE(PumpUntil([&] { return ran.load(); }, 5000));
    EXPECT_TRUE(ranOnUI);
}
