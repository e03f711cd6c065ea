/*
 * Exercises a queue that carries actions from any thread to the main thread, where a scene object
 * runs them during a frame. The tests enqueue work, advance frames by hand through the harness,
 * and then look at what ran, in which order and on which thread. Nothing runs until a frame is
 * stepped, so each check can separate queueing from running.
 */
#include "game/core/Utils/MainThreadDispatcher.h"

#include "engine/core/Console.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/FrameHarness.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Utils::MainThreadDispatcher;

// The harness is a member, so it is constructed before SetUp runs and Initialize creates the
// dispatcher with the harness already in place.
class MainThreadDispatcherTest : public testing::Test {
protected:
    void SetUp() override { MainThreadDispatcher::Initialize(); }

    TestSupport::FrameHarness harness;
};

TEST_F(MainThreadDispatcherTest, InitializeTwiceKeepsOneDispatcherObject) {
    MainThreadDispatcher* first = MainThreadDispatcher::Instance();
    MainThreadDispatcher::Initialize();
    EXPECT_EQ(MainThreadDispatcher::Instance(), first);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject().Name(), "__MainThreadDispatcher");
    // Counting the objects catches a duplicate that comparing the instance pointer alone would
    // miss.
    EXPECT_EQ(Engine::Scene::Object::FindObjectsOfType<MainThreadDispatcher>().size(), 1u);
}

TEST_F(MainThreadDispatcherTest, ActionsQueuedOnAnotherThreadRunInOneFrameInOrderOnTheMainThread) {
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::thread producer([&] {
        for (int i = 0; i < 10; ++i) {
            MainThreadDispatcher::Enqueue([&order, &threads, i] {
                order.push_back(i);
                threads.push_back(std::this_thread::get_id());
            });
        }
    });
    // Joining first guarantees that all ten actions are queued, so the empty check below really
    // shows that they are waiting.
    producer.join();
    EXPECT_TRUE(order.empty());  // nothing runs before the frame
    harness.Step();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    for (const std::thread::id id : threads) {
        EXPECT_EQ(id, std::this_thread::get_id());
    }
}

TEST_F(MainThreadDispatcherTest, ActionQueuedByAnActionRunsInTheSameFrameAfterIt) {
    std::vector<std::string> order;
    MainThreadDispatcher::Enqueue([&] {
        order.push_back("first");
        // This is queued while the queue is being drained, and a single Step must still run it.
        MainThreadDispatcher::Enqueue([&] { order.push_back("second"); });
    });
    // A null action is accepted and skipped; it sits between the two real ones without disturbing
    // them.
    MainThreadDispatcher::Enqueue(nullptr);
    harness.Step();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
}

TEST_F(MainThreadDispatcherTest, ThrowingActionIsReportedAndTheNextStillRuns) {
    Engine::ConsoleCapture capture;
    bool ran = false;
    MainThreadDispatcher::Enqueue([] { throw std::runtime_error("сломалось"); });
    MainThreadDispatcher::Enqueue([&] { ran = true; });
    harness.Step();
    EXPECT_TRUE(ran);
    const auto lines = capture.Lines();
    // Exactly one line: the exception is reported once, and the action after it adds nothing.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, Engine::ConsoleLevel::Error);
    EXPECT_EQ(lines[0].text, "[MainThreadDispatcher] Exception: сломалось");
}

TEST_F(MainThreadDispatcherTest, KeepsDrainingAcrossSceneLoads) {
    harness.Scenes().RegisterScene("Next", [](Engine::Scene::Scene&) {});
    // The dispatcher was created before this load, so it has to outlive the scene change to run
    // the action below.
    ASSERT_TRUE(harness.LoadScene("Next"));
    bool ran = false;
    MainThreadDispatcher::Enqueue([&] { ran = true; });
    harness.Step();
    EXPECT_TRUE(ran);
}

TEST_F(MainThreadDispatcherTest, ConcurrentProducersLoseNothingAndKeepEachThreadsOrder) {
    constexpr int PRODUCERS = 4;
    constexpr int PER_PRODUCER = 2000;
    // Sized before any thread starts and never resized. The lists are filled only by actions
    // running on the main thread, which also does the counting, so they need no lock.
    std::vector<std::vector<int>> seen(PRODUCERS);
    std::vector<std::thread> producers;
    for (int p = 0; p < PRODUCERS; ++p) {
        // The index is copied because the loop variable changes while the thread runs.
        producers.emplace_back([&seen, p] {
            for (int i = 0; i < PER_PRODUCER; ++i) {
                MainThreadDispatcher::Enqueue([&seen, p, i] { seen[p].push_back(i); });
            }
        });
    }
    // Frames run while the producers are still queueing.
    auto total = [&] {
        std::size_t count = 0;
        for (const auto& list : seen) {
            count += list.size();
        }
        return count;
    };
    // Waits for 4 * 2000 = 8000 actions, with a limit so that a lost action cannot hang the test.
    harness.RunUntil([&] { return total() == PRODUCERS * PER_PRODUCER; }, 2000);
    for (auto& producer : producers) {
        producer.join();
    }
    // After the joins nothing more can be queued, so this frame picks up any remainder.
    harness.Step();
    for (int p = 0; p < PRODUCERS; ++p) {
        ASSERT_EQ(seen[p].size(), static_cast<std::size_t>(PER_PRODUCER));
        for (int i = 0; i < PER_PRODUCER; ++i) {
            // Only the order within one producer is checked; how the producers interleave is left
            // open.
            ASSERT_EQ(seen[p][i], i);
        }
    }
}

}  // namespace
