/*
 * Holds the decoded end-of-match message; its ids are optional so that null stays distinct from
 * empty text.
 */
#pragma once
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace Network::MatchEvents {

// Body of MATCH_ENDED.
struct MatchEndedData {
    std::optional<std::string> match_id;
    std::optional<std::string> winner_id;
    std::int64_t timestamp = 0;
};

void from_json(const nlohmann::json& json, MatchEndedData& data);

}  // namespace Network::MatchEvents
