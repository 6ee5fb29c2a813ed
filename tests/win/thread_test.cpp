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
            TThread::Synchronize([] { throw std::runtime_error("from the UI thread"); });
        } catch (const std::runtime_error&) {
            errorCameBack = true;
        }
    });
    worker.Start();
    // No message loop runs here: only the wait itself can serve the worker.
    bool ended = worker.WaitFor(5000);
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
