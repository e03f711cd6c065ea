/*
 * Turns the JSON reply about the latest builds into plain records, tolerating absent or mistyped
 * members. Parse looks up the two platforms, and the helpers read each entry's fields one by one,
 * so a bad field does not spoil the others.
 */
#include "game/backend/Update/AppUpdateRecords.h"

#include "engine/core/Text.h"

#include <nlohmann/json.hpp>

namespace Services {
namespace {

std::string StringMember(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<DownloadInfo> InfoMember(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_object()) {
        return std::nullopt;
    }
    DownloadInfo info{StringMember(*it, "version"), StringMember(*it, "url"), std::nullopt, {}};
    // A size given as text or as a fraction is ignored, which leaves the package without a size
    // check.
    if (const auto size = it->find("size"); size != it->end() && size->is_number_integer()) {
        info.size = size->get<std::int64_t>();
    }
    // Lowered so that it can be compared directly with a computed digest.
    info.sha256 = Engine::Text::ToLower(StringMember(*it, "sha256"));
    return info;
}

}  // namespace

LatestResponse LatestResponse::Parse(const std::string& body) {
    const nlohmann::json root = nlohmann::json::parse(body);
    LatestResponse response;
    if (!root.is_object()) {
        return response;
    }
    const auto data = root.find("data");
    if (data == root.end() || !data->is_object()) {
        return response;
    }
    response.data = PlatformMap{InfoMember(*data, "windows"), InfoMember(*data, "android")};
    return response;
}

}  // namespace Services
