/*
 * Pins down how the event bus delivers events and how long subscriptions last. A handler is
 * identified by its owner and an operation, which decides what counts as a duplicate and what
 * Unsubscribe removes; handlers run in subscription order, inside the Publish call. Many tests
 * change the bus while it is publishing, because that is where ordering and lifetime rules matter:
 * the set of handlers is fixed when a publication starts, except that an owner destroyed meanwhile
 * is skipped. Most results are read from a shared journal of strings, so one comparison covers who
 * was called, with what and in which order.
 */
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "game/core/Events/EventBus.h"
#include "game/core/Events/MatchIdChangedEvent.h"
#include "game/core/Events/PlayerLeftEvent.h"
#include "game/core/Events/RaidEntryDismissedEvent.h"
#include "game/core/Events/RaidEntryRequestedEvent.h"
#include "tests/support/FrameHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Events::PlayerLeftEvent;
using Events::RaidEntryDismissedEvent;
using Events::RaidEntryRequestedEvent;
using Services::EventBus;
using Services::EventHandler;

// A subscriber that records what it heard into a shared journal.
struct Listener {
    Listener(std::string listenerName, std::vector<std::string>& journalRef)
        : name(std::move(listenerName)), journal(journalRef) {}

    void OnLeft(const PlayerLeftEvent& evt) { journal.push_back(name + ":" + evt.PlayerId); }
    // Takes the same event as OnLeft, so one owner can hold two handlers that differ only in the
    // operation.
    void OnOtherLeft(const PlayerLeftEvent& evt) { journal.push_back(name + "#other:" + evt.PlayerId); }
    void OnRequested(const RaidEntryRequestedEvent& evt) {
        journal.push_back(name + ":req:" + evt.LocationSlug);
    }

    // Builds a new handler on each call. They compare equal because owner and member function are
    // the same, so a test can pass Left() to Unsubscribe without having stored what it subscribed.
    EventHandler<PlayerLeftEvent> Left() {
        return EventHandler<PlayerLeftEvent>::Of(this, &Listener::OnLeft);
    }

    std::string name;
    // A reference, so several listeners write into one list and their relative order is kept. The
    // list has to outlive the listeners.
    std::vector<std::string>& journal;
};

class EventBusTest : public testing::Test {
protected:
    EventBus bus;
    std::vector<std::string> journal;
};

// b subscribes before a, so the expected order cannot come from names or from the order of
// construction.
TEST_F(EventBusTest, HandlersRunInSubscriptionOrderWithTheEvent) {
    Listener a("a", journal), b("b", journal);
    bus.Subscribe(b.Left());
    bus.Subscribe(a.Left());
    bus.Publish(PlayerLeftEvent{"p1", "m1"});
    EXPECT_EQ(journal, (std::vector<std::string>{"b:p1", "a:p1"}));
}

// If the repeated subscription were counted, one Unsubscribe would leave a second handler for a
// behind and the entry would still exist at the end.
TEST_F(EventBusTest, SameOwnerAndOperationSubscribedTwiceIsOneHandlerAndOneUnsubscribeRemovesTheEntry) {
    Listener a("a", journal), b("b", journal);
    bus.Subscribe(a.Left());
    bus.Subscribe(b.Left());
    bus.Subscribe(a.Left());  // neither added nor moved
    bus.Publish(PlayerLeftEvent{"p", ""});
    EXPECT_EQ(journal, (std::vector<std::string>{"a:p", "b:p"}));
    bus.Unsubscribe(a.Left());
    bus.Unsubscribe(b.Left());
    EXPECT_FALSE(bus.HasEntry<PlayerLeftEvent>());
}

// Three handlers are told apart here: a with OnLeft, a with OnOtherLeft, and b with OnLeft, which
// was not subscribed. Matching on the owner alone or on the operation alone would remove the wrong
// one.
TEST_F(EventBusTest, IdentityIsOwnerPlusOperation) {
    Listener a("a", journal), b("b", journal);
    bus.Subscribe(a.Left());
    bus.Subscribe(EventHandler<PlayerLeftEvent>::Of(&a, &Listener::OnOtherLeft));
    bus.Unsubscribe(b.Left());  // another owner: nothing removed
    EXPECT_EQ(bus.HandlerCount<PlayerLeftEvent>(), 2u);
    bus.Unsubscribe(EventHandler<PlayerLeftEvent>::Of(&a, &Listener::OnOtherLeft));
    bus.Publish(PlayerLeftEvent{"p", ""});
    EXPECT_EQ(journal, (std::vector<std::string>{"a:p"}));
}

// Function objects cannot be compared with each other, so a lambda needs an explicit key. The two
// handlers made here hold separate lambdas but share the owner and the key "OnLeft", and therefore
// count as one.
TEST_F(EventBusTest, ExplicitlyKeyedLambdasAreEqualByOwnerAndKey) {
    int calls = 0;
    auto make = [&] {
        return EventHandler<PlayerLeftEvent>(this, "OnLeft", [&](const PlayerLeftEvent&) { ++calls; });
    };
    bus.Subscribe(make());
    bus.Subscribe(make());
    bus.Publish(PlayerLeftEvent{});
    EXPECT_EQ(calls, 1);
    bus.Unsubscribe(make());
    EXPECT_FALSE(bus.HasEntry<PlayerLeftEvent>());
}

// A handler counts as null when it is default constructed or made for a null owner. Subscribing it
// must not even create an entry for the event type, and unsubscribing it does nothing.
TEST_F(EventBusTest, NullHandlersAreIgnored) {
    Listener* nobody = nullptr;
    bus.Subscribe(EventHandler<PlayerLeftEvent>());
    bus.Subscribe(EventHandler<PlayerLeftEvent>::Of(nobody, &Listener::OnLeft));
    EXPECT_FALSE(bus.HasEntry<PlayerLeftEvent>());
    bus.Unsubscribe(EventHandler<PlayerLeftEvent>());
}

TEST_F(EventBusTest, HandlerUnsubscribingItselfDuringPublishIsNotCalledNextTimeAndOthersStillRun) {
    Listener b("b", journal);
    // Declared before it is assigned, because the lambda captures it by reference and hands it to
    // Unsubscribe while it runs.
    EventHandler<PlayerLeftEvent> self;
    self = EventHandler<PlayerLeftEvent>(this, "self", [&](const PlayerLeftEvent& evt) {
        journal.push_back("self:" + evt.PlayerId);
        bus.Unsubscribe(self);
    });
    bus.Subscribe(self);
    bus.Subscribe(b.Left());
    bus.Publish(PlayerLeftEvent{"1", ""});
    bus.Publish(PlayerLeftEvent{"2", ""});
    // Event 1 reaches both handlers although the first one leaves the list during the walk; event
    // 2 reaches b alone. A walk over the live list could skip b after the removal.
    EXPECT_EQ(journal, (std::vector<std::string>{"self:1", "b:1", "b:2"}));
}

// Unsubscribing during a publication takes effect from the next one. Event 1 is still delivered to
// b, which the remover has just unsubscribed, and event 2 is not. A handler must therefore cope
// with one more call after it was unsubscribed by another.
TEST_F(EventBusTest, HandlerUnsubscribedByAnEarlierOneIsStillCalledInTheCurrentPublication) {
    Listener b("b", journal);
    bus.Subscribe(EventHandler<PlayerLeftEvent>(this, "remover",
                                                [&](const PlayerLeftEvent&) { bus.Unsubscribe(b.Left()); }));
    bus.Subscribe(b.Left());
    bus.Publish(PlayerLeftEvent{"1", ""});
    bus.Publish(PlayerLeftEvent{"2", ""});
    EXPECT_EQ(journal, (std::vector<std::string>{"b:1"}));
}

// The adder runs for both events. During event 1 it adds the late handler, which is not called
// yet; during event 2 it adds the same handler again, which is ignored as a duplicate, so the
// journal holds "late:2" once.
TEST_F(EventBusTest, HandlerSubscribedDuringPublishFirstHearsTheNextEvent) {
    Listener late("late", journal);
    bus.Subscribe(EventHandler<PlayerLeftEvent>(this, "adder", [&](const PlayerLeftEvent&) {
        bus.Subscribe(late.Left());
        // A new type's entry created mid-publication must not disturb the walk either.
        bus.Subscribe(EventHandler<RaidEntryRequestedEvent>::Of(&late, &Listener::OnRequested));
    }));
    bus.Publish(PlayerLeftEvent{"1", ""});
    EXPECT_TRUE(journal.empty());
    bus.Publish(PlayerLeftEvent{"2", ""});
    EXPECT_EQ(journal, (std::vector<std::string>{"late:2"}));
}

// The inner event is handled before the inner Publish returns, so its entry stands between the two
// written by the relay. Nothing is queued until the outer publication ends.
TEST_F(EventBusTest, NestedPublicationIsDeliveredAtOnce) {
    Listener a("a", journal);
    bus.Subscribe(EventHandler<PlayerLeftEvent>(this, "relay", [&](const PlayerLeftEvent& evt) {
        journal.push_back("relay:" + evt.PlayerId);
        bus.Publish(RaidEntryRequestedEvent{"slug", "", ""});
        journal.push_back("relay-end");
    }));
    bus.Subscribe(EventHandler<RaidEntryRequestedEvent>::Of(&a, &Listener::OnRequested));
    bus.Publish(PlayerLeftEvent{"p", ""});
    EXPECT_EQ(journal, (std::vector<std::string>{"relay:p", "a:req:slug", "relay-end"}));
}

// The exception leaves Publish, and c, subscribed after the thrower, does not hear this event. All
// three handlers remain subscribed, so a failing handler is not dropped.
TEST_F(EventBusTest, ThrowingHandlerStopsTheRestReachesThePublisherAndKeepsSubscriptions) {
    Listener a("a", journal), c("c", journal);
    bus.Subscribe(a.Left());
    bus.Subscribe(EventHandler<PlayerLeftEvent>(
        this, "thrower", [](const PlayerLeftEvent&) { throw std::runtime_error("boom"); }));
    bus.Subscribe(c.Left());
    EXPECT_THROW(bus.Publish(PlayerLeftEvent{"p", ""}), std::runtime_error);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:p"}));
    EXPECT_EQ(bus.HandlerCount<PlayerLeftEvent>(), 3u);
}

// The listener subscribes to one event type, and publishing two others must leave the journal
// empty. Looking up or unsubscribing a type without subscribers must not create an entry for it.
TEST_F(EventBusTest, TypesAreIsolatedAndUnheardTypesDeliverNothing) {
    Listener a("a", journal);
    bus.Subscribe(EventHandler<RaidEntryRequestedEvent>::Of(&a, &Listener::OnRequested));
    bus.Publish(PlayerLeftEvent{"p", ""});
    bus.Publish(RaidEntryDismissedEvent{"slug"});
    EXPECT_TRUE(journal.empty());
    bus.Unsubscribe(a.Left());  // a type without an entry is ignored
    EXPECT_FALSE(bus.HasEntry<PlayerLeftEvent>());
}

// An event can also be published through a shared_ptr. A null pointer has no object to pass by
// reference, so no handler is called; the second publication shows that the same subscription
// works when the event exists.
TEST_F(EventBusTest, AbsentObjectEventDeliversNothing) {
    int calls = 0;
    bus.Subscribe(EventHandler<Events::MatchIdChangedEvent>(
        this, "OnMatchIdChanged", [&](const Events::MatchIdChangedEvent&) { ++calls; }));
    bus.Publish(std::shared_ptr<Events::MatchIdChangedEvent>());
    EXPECT_EQ(calls, 0);
    bus.Publish(
        std::make_shared<Events::MatchIdChangedEvent>(Events::MatchIdChangedEvent{"m", std::nullopt}));
    EXPECT_EQ(calls, 1);
}

// Two event types are subscribed, so clearing just one of them would be noticed.
TEST_F(EventBusTest, ClearRemovesEveryHandler) {
    Listener a("a", journal);
    bus.Subscribe(a.Left());
    bus.Subscribe(EventHandler<RaidEntryRequestedEvent>::Of(&a, &Listener::OnRequested));
    bus.Clear();
    bus.Publish(PlayerLeftEvent{"p", ""});
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(bus.HasEntry<RaidEntryRequestedEvent>());
}

struct BaseListener {
    virtual ~BaseListener() = default;
    virtual void OnLeft(const PlayerLeftEvent&) { ++baseCalls; }
    int baseCalls = 0;
};
struct DerivedListener final : BaseListener {
    void OnLeft(const PlayerLeftEvent&) override { ++derivedCalls; }
    int derivedCalls = 0;
};

// The handler is made from a pointer to the base member function but a derived object. Calling a
// virtual function through a member pointer still selects the override, so derivedCalls rises and
// baseCalls stays at 0.
TEST_F(EventBusTest, InheritedMemberFunctionDispatchesToTheOverride) {
    DerivedListener listener;
    bus.Subscribe(EventHandler<PlayerLeftEvent>::Of(&listener, &BaseListener::OnLeft));
    bus.Publish(PlayerLeftEvent{});
    EXPECT_EQ(listener.derivedCalls, 1);
    EXPECT_EQ(listener.baseCalls, 0);
}

// A scene component that subscribes and never unsubscribes.
class ForgetfulComponent final : public Engine::Scene::Component {
public:
    void OnLeft(const PlayerLeftEvent&) { ++(*calls); }
    // The counter is shared so that a test can keep a copy and read it after the component has
    // been destroyed.
    std::shared_ptr<int> calls = std::make_shared<int>(0);
};

// A service held by shared_ptr that never unsubscribes.
class ForgetfulService final : public std::enable_shared_from_this<ForgetfulService> {
public:
    explicit ForgetfulService(int& counter) : calls(counter) {}
    void OnLeft(const PlayerLeftEvent&) { ++calls; }
    // Refers to a counter owned by the test, which stays readable after the service is gone.
    int& calls;
};

TEST_F(EventBusTest, SubscriptionsEndWithTheirDestroyedComponentOrReleasedService) {
    TestSupport::FrameHarness harness;
    auto& object = Engine::Scene::GameObject::Create("listener");
    auto& component = object.AddComponent<ForgetfulComponent>();
    // Must be copied before the object is destroyed, since the component cannot be touched
    // afterwards.
    const std::shared_ptr<int> componentCalls = component.calls;
    bus.Subscribe(EventHandler<PlayerLeftEvent>::Of(&component, &ForgetfulComponent::OnLeft));
    int serviceCalls = 0;
    auto service = std::make_shared<ForgetfulService>(serviceCalls);
    bus.Subscribe(EventHandler<PlayerLeftEvent>::Of(service.get(), &ForgetfulService::OnLeft));
    // A second handler with the same owner but its own key. The lambda does not use the service,
    // so its end can come only from the owner's lifetime.
    bus.Subscribe(
        EventHandler<PlayerLeftEvent>(service.get(), "OnLambda", [&](const auto&) { ++serviceCalls; }));
    bus.Publish(PlayerLeftEvent{"p", ""});
    EXPECT_EQ(*componentCalls, 1);
    // Two, because the member function and the lambda each add one to the same counter.
    EXPECT_EQ(serviceCalls, 2);

    Engine::Scene::Object::DestroyImmediate(object);
    harness.Step();  // the component's memory is gone now
    // This is the last shared_ptr to the service, so it is destroyed here.
    service.reset();
    bus.Publish(PlayerLeftEvent{"p", ""});

    // The counts are unchanged after the second publication: none of the three handlers was
    // called. The handler count of 0 shows that the dead subscriptions were also removed, together
    // with the entry for the type.
    EXPECT_EQ(*componentCalls, 1);
    EXPECT_EQ(serviceCalls, 2);
    EXPECT_EQ(bus.HandlerCount<PlayerLeftEvent>(), 0u);
    EXPECT_FALSE(bus.HasEntry<PlayerLeftEvent>());
}

// The exception to the rule that handlers present at the start are still called: an unsubscribed
// one gets the current event, but one whose owner was destroyed does not, since the call would go
// to a dead object. The killer has to subscribe first so that it runs before the victim's turn.
TEST_F(EventBusTest, OwnerDestroyedByAnEarlierHandlerIsNotCalledInTheSamePublication) {
    TestSupport::FrameHarness harness;
    auto& object = Engine::Scene::GameObject::Create("victim");
    auto& victim = object.AddComponent<ForgetfulComponent>();
    const std::shared_ptr<int> victimCalls = victim.calls;
    Listener killer("killer", journal);
    bus.Subscribe(EventHandler<PlayerLeftEvent>(&killer, "Destroy", [&](const PlayerLeftEvent&) {
        Engine::Scene::Object::DestroyImmediate(object);
    }));
    bus.Subscribe(EventHandler<PlayerLeftEvent>::Of(&victim, &ForgetfulComponent::OnLeft));
    bus.Publish(PlayerLeftEvent{"p", ""});
    EXPECT_EQ(*victimCalls, 0);
}

// Listener is neither a scene component nor held by a shared_ptr, so it stays subscribed across
// publications until it is removed explicitly.
TEST_F(EventBusTest, PlainOwnersStayUntilTheyUnsubscribe) {
    Listener a("a", journal);
    bus.Subscribe(a.Left());
    bus.Publish(PlayerLeftEvent{"p", ""});
    bus.Publish(PlayerLeftEvent{"q", ""});
    EXPECT_EQ(journal, (std::vector<std::string>{"a:p", "a:q"}));
    EXPECT_EQ(bus.HandlerCount<PlayerLeftEvent>(), 1u);
}

}  // namespace
