#pragma once
#include <any>

namespace Events {

// Part of the event vocabulary; not published at present.
struct PlayerDataReceivedEvent {
    std::any Data;
};

}  // namespace Events
