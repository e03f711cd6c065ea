/*
 * Checks that a runtime builds its state objects on first request, that the current runtime is
 * tracked across nesting and out-of-order deletion, and that teardown follows stage and then
 * creation order. The state types write to a shared list from their destructors, so a test can
 * read the order back once the runtime is gone.
 */
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Must point at a live vector before a runtime holding Early, Late or Objects dies: their
// destructors use it unchecked.
std::vector<std::string>* destroyed = nullptr;

struct Counter {
    int value = 0;
};

// Records its destruction; the late one also reaches the early one while it goes.
struct Early {
    std::string name = "early";
    ~Early() { destroyed->push_back(name); }
};
struct Late {
    ~Late() { destroyed->push_back("late saw " + Engine::Runtime::Current().Get<Early>().name); }
};
struct Objects {
    static constexpr int RUNTIME_STAGE = 2;
    ~Objects() {
        // Still findable while it goes; the others are all still there.
        Engine::Runtime::Current().Get<Objects>();
        destroyed->push_back("objects saw " + Engine::Runtime::Current().Get<Early>().name);
    }
};

TEST(RuntimeTest, EachRuntimeHasItsOwnStateAndTheOuterOneReturnsWhenTheInnerEnds) {
    Engine::Runtime outer;
    Engine::Runtime::Current().Get<Counter>().value = 7;
    {
        Engine::Runtime inner;
        EXPECT_EQ(&Engine::Runtime::Current(), &inner);
        EXPECT_EQ(Engine::Runtime::Current().Get<Counter>().value, 0);
        Engine::Runtime::Current().Get<Counter>().value = 3;
    }
    EXPECT_EQ(&Engine::Runtime::Current(), &outer);
    EXPECT_EQ(Engine::Runtime::Current().Get<Counter>().value, 7);
}

TEST(RuntimeTest, TeardownGoesByStageThenNewestFirstWhileTheOthersStayReachable) {
    std::vector<std::string> order;
    destroyed = &order;
    {
        Engine::Runtime runtime;
        runtime.Get<Objects>();  // made first, torn down first: its stage is higher
        runtime.Get<Early>();
        runtime.Get<Late>();
    }
    // Cleared only after the inner scope has ended and the destructors have written their entries.
    destroyed = nullptr;
    EXPECT_EQ(order, (std::vector<std::string>{"objects saw early", "late saw early", "early"}));
}

TEST(RuntimeTest, ARuntimeDestroyedOutOfOrderLeavesTheNewerOneCurrent) {
    auto* first = new Engine::Runtime();
    Engine::Runtime second;
    // The older runtime goes while the newer one is current; the Get below shows that the newer
    // one still serves state.
    delete first;
    EXPECT_EQ(&Engine::Runtime::Current(), &second);
    Engine::Runtime::Current().Get<Counter>().value = 1;
}

}  // namespace
