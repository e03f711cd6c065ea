#pragma once
#include <optional>
#include <string>

namespace Events {

// The match the local player takes part in changed: the joined id on a join (previous absent),
// absent on a leave (previous = the match left).
struct MatchIdChangedEvent {
    std::optional<std::string> MatchId;
    std::optional<std::string> PreviousMatchId;
};

}  // namespace Events
