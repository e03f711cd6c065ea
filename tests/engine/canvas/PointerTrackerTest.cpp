/*
 * Hand-built mouse and finger events go through a fake event source into a PointerTracker, and the
 * tests compare the text lines its handlers record. Each test starts a tracker on the fixture's
 * feed with the handlers from Recording(), sends events in order and then checks the log or the
 * number of listeners. The taken flag is shared by the test and the handlers, so a test can change
 * the answer between two events of one gesture.
 */
#include "engine/canvas/PointerTracker.h"

#include "engine/events/EventSource.h"
#include "tests/support/FakeEventSource.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace Engine::Canvas {
namespace {

using Events::Event;
using Events::EventType;

using EventFeed = TestSupport::FakeEventSource;

Event Mouse(EventType type, float x, float y, bool fromTouch = false,
            Events::MouseButton button = Events::MouseButton::Left) {
    Event event;
    event.type = type;
    event.x = x;
    event.y = y;
    event.button = button;
    event.fromTouch = fromTouch;
    return event;
}

Event Finger(EventType type, std::int32_t which, float x, float y) {
    Event event;
    event.type = type;
    event.which = which;
    event.x = x;
    event.y = y;
    return event;
}

class PointerTrackerTest : public ::testing::Test {
protected:
    PointerTracker::Handlers Recording() {
        // The handlers hold the fixture rather than copies of its fields, so the last one reads
        // taken at the moment it is asked.
        return {[this](std::int64_t pointer, Vector2 at) { log.push_back(Line("down", pointer, at)); },
                [this](std::int64_t pointer, Vector2 at) { log.push_back(Line("up", pointer, at)); },
                [this] { return taken; }};
    }
    // Coordinates are cut to whole numbers to keep the expected lines short: a press of pointer 7
    // at 10, 20 becomes "down 7 10,20".
    static std::string Line(const char* what, std::int64_t pointer, Vector2 at) {
        return std::string(what) + " " + std::to_string(pointer) + " " +
               std::to_string(static_cast<int>(at.x)) + "," + std::to_string(static_cast<int>(at.y));
    }

    EventFeed feed;
    std::vector<std::string> log;
    bool taken = false;
};

TEST_F(PointerTrackerTest, MouseLeftButtonAndEachFingerArePointersOfTheirOwn) {
    PointerTracker tracker(feed, Recording());
    feed.Send(Mouse(EventType::MouseButtonDown, 1, 2));
    feed.Send(Finger(EventType::FingerDown, 7, 10, 20));
    feed.Send(Finger(EventType::FingerDown, 8, 30, 40));
    feed.Send(Finger(EventType::FingerUp, 7, 11, 21));
    feed.Send(Mouse(EventType::MouseButtonUp, 3, 4));
    feed.Send(Finger(EventType::FingerUp, 8, 31, 41));
    EXPECT_EQ(log, (std::vector<std::string>{"down -1 1,2", "down 7 10,20", "down 8 30,40", "up 7 11,21",
                                             "up -1 3,4", "up 8 31,41"}));
}

TEST_F(PointerTrackerTest, IgnoresOtherButtonsTouchMadeMouseEventsAndReleasesWithoutPress) {
    PointerTracker tracker(feed, Recording());
    feed.Send(Mouse(EventType::MouseButtonDown, 1, 1, false, Events::MouseButton::Right));
    feed.Send(Mouse(EventType::MouseButtonDown, 1, 1, true));
    feed.Send(Mouse(EventType::MouseButtonUp, 1, 1, true));
    // The right-button and touch-made presses above were not accepted, so even a plain left
    // release has no press to end here.
    feed.Send(Mouse(EventType::MouseButtonUp, 1, 1));
    feed.Send(Finger(EventType::FingerUp, 3, 1, 1));
    EXPECT_TRUE(log.empty());
}

TEST_F(PointerTrackerTest, APressTakenByAnotherLayerIsNotReportedNorItsRelease) {
    PointerTracker tracker(feed, Recording());
    taken = true;
    feed.Send(Mouse(EventType::MouseButtonDown, 1, 1));
    // Cleared before the release, so silence on the release shows that the tracker remembers the
    // refused press instead of asking again.
    taken = false;
    feed.Send(Mouse(EventType::MouseButtonUp, 1, 1));
    EXPECT_TRUE(log.empty());
}

TEST_F(PointerTrackerTest, StopsListeningWhenDestroyed) {
    {
        PointerTracker tracker(feed, Recording());
        EXPECT_EQ(feed.Listeners(), 1u);
    }
    EXPECT_EQ(feed.Listeners(), 0u);
}

}  // namespace
}  // namespace Engine::Canvas
