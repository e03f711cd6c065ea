/*
 * Holds the decoded start-of-match message, whose fields keep their defaults when the body lacks
 * their keys.
 */
#pragma once
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace Network::MatchEvents {

// Body of MATCH_STARTED.
struct MatchStartedData {
    std::optional<std::string> match_id;
    std::int64_t timestamp = 0;
};

void from_json(const nlohmann::json& json, MatchStartedData& data);

}  // namespace Network::MatchEvents
