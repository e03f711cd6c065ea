/*
 * Parses reply text once and tests for a literal null before the object check, which would reject
 * it.
 */
#include "game/match/Services/ReplyJson.h"

#include <string>

namespace Services {

std::optional<ReplyJson::Json> ReplyJson::ParseObject(std::string_view text, std::string_view typeName) {
    Json json = Json::parse(text.begin(), text.end());
    if (json.is_null()) {
        return std::nullopt;
    }
    RequireObject(json, typeName);
    return json;
}

}  // namespace Services
