/*
 * Turns a leave reply into a record by the same path as JoinMatchResponse, without the match
 * fields; a null reply gives no record.
 */
#include "game/match/Services/LeaveMatchResponse.h"

#include "game/match/Services/ReplyJson.h"

#include <nlohmann/json.hpp>

namespace Services {

std::optional<LeaveMatchResponse> LeaveMatchResponse::Parse(std::string_view text) {
    const auto json = ReplyJson::ParseObject(text, "LeaveMatchResponse");
    if (!json) {
        return std::nullopt;
    }
    LeaveMatchResponse response;
    ReplyJson::Read(*json, "success", response.success);
    ReplyJson::Read(*json, "error", response.error);
    return response;
}

}  // namespace Services
