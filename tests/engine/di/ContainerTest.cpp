/*
 * Exercises a container that maps contracts to implementations, creates them lazily and disposes
 * of what it created. The sample services write each construction, injection and disposal to a
 * journal, so the tests compare whole sequences of events. Store depends on the clock both through
 * its constructor and through Inject, which lets a test check that both routes give the same
 * instance. Further tests cover child containers, missing bindings, dependency cycles and objects
 * built outside the container.
 */
#include "engine/di/Container.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::Di::Container;

// The services write through this pointer unchecked, so it has to be set before one is created;
// the fixture sets and clears it around each test.
std::vector<std::string>* journal = nullptr;

struct IClockService {
    virtual ~IClockService() = default;
};
struct ClockService : IClockService {
    ClockService() { journal->push_back("clock created"); }
    // The contract has no Dispose, so the container has to reach this one through the
    // implementation type named in Bind.
    void Dispose() { journal->push_back("clock disposed"); }
};

struct IStore {
    virtual ~IStore() = default;
};
struct Store : IStore {
    explicit Store(std::shared_ptr<IClockService> clockService) : clock(std::move(clockService)) {
        journal->push_back("store created");
    }
    // Runs after the constructor and asks the container itself for the clock, independently of the
    // constructor argument.
    void Inject(Container& container) {
        injectedClock = container.Resolve<IClockService>();
        journal->push_back("store injected");
    }
    void Dispose() { journal->push_back("store disposed"); }
    std::shared_ptr<IClockService> clock;
    std::shared_ptr<IClockService> injectedClock;
};

struct IUnbound {
    virtual ~IUnbound() = default;
};

struct ICycleA {
    virtual ~ICycleA() = default;
};
struct ICycleB {
    virtual ~ICycleB() = default;
};
// Each of the two cycle types needs the other as a constructor argument, so neither can be built
// first.
struct CycleA : ICycleA {
    explicit CycleA(std::shared_ptr<ICycleB>) {}
};
struct CycleB : ICycleB {
    explicit CycleB(std::shared_ptr<ICycleA>) {}
};

class ContainerTest : public ::testing::Test {
protected:
    void SetUp() override { journal = &events; }
    void TearDown() override { journal = nullptr; }
    std::vector<std::string> events;
};

TEST_F(ContainerTest, CreatesNothingUntilAskedThenOneInstancePerContract) {
    Container container;
    container.Bind<IClockService, ClockService>();
    // The types after the implementation name its constructor arguments; resolving the store
    // therefore creates the clock first.
    container.Bind<IStore, Store, IClockService>();
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(container.IsCreated<IStore>());

    auto store = container.Resolve<IStore>();
    EXPECT_EQ(events, (std::vector<std::string>{"clock created", "store created", "store injected"}));
    EXPECT_EQ(store, container.Resolve<IStore>());
    // The two clock fields exist only on the concrete type, hence the cast.
    auto& concrete = static_cast<Store&>(*store);
    EXPECT_EQ(concrete.clock, container.Resolve<IClockService>());
    EXPECT_EQ(concrete.injectedClock, concrete.clock);
}

TEST_F(ContainerTest, ChildSeesParentInstancesAndDisposesOnlyWhatItMade) {
    Container application;
    application.Bind<IClockService, ClockService>();
    {
        auto scene = application.CreateChild();
        scene->Bind<IStore, Store, IClockService>();
        auto clock = scene->Resolve<IClockService>();
        EXPECT_EQ(clock, application.Resolve<IClockService>());
        (void)scene->Resolve<IStore>();
        scene->Dispose();
        // Disposal runs newest first, so if the child had also disposed of the parent's clock,
        // that entry would come last instead.
        EXPECT_EQ(events.back(), "store disposed");
    }
    EXPECT_TRUE(application.IsCreated<IClockService>());
    application.Dispose();
    EXPECT_EQ(events.back(), "clock disposed");
}

TEST_F(ContainerTest, DisposesNewestFirstAndOnlyOnce) {
    Container container;
    container.Bind<IClockService, ClockService>();
    container.Bind<IStore, Store, IClockService>();
    (void)container.Resolve<IStore>();
    // Drops the creation entries so that the comparison sees disposals alone.
    events.clear();
    container.Dispose();
    container.Dispose();
    EXPECT_EQ(events, (std::vector<std::string>{"store disposed", "clock disposed"}));
}

TEST_F(ContainerTest, ReportsUnboundContractsAndCycles) {
    Container container;
    EXPECT_THROW((void)container.Resolve<IUnbound>(), Engine::Di::ResolveError);
    EXPECT_EQ(container.TryResolve<IUnbound>(), nullptr);
    // Binding a cycle is accepted; the error comes when one of its contracts is resolved.
    container.Bind<ICycleA, CycleA, ICycleB>();
    container.Bind<ICycleB, CycleB, ICycleA>();
    EXPECT_THROW((void)container.Resolve<ICycleA>(), Engine::Di::ResolveError);
}

TEST_F(ContainerTest, InjectsAnObjectMadeElsewhere) {
    Container container;
    container.Bind<IClockService, ClockService>();
    // Built with a null clock, so a clock found afterwards can have come only from the injection.
    Store store(nullptr);
    container.InjectInto(store);
    EXPECT_EQ(store.injectedClock, container.Resolve<IClockService>());
}

}  // namespace
