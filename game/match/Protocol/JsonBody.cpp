/*
 * Turns a message body into a typed record in two steps: the text is parsed into a JSON tree, then
 * the from_json overload of the record type copies the values out. Failures in either step leave
 * as exceptions, so an empty optional means just one thing, the literal null.
 */
#include "game/match/Protocol/JsonBody.h"

#include "game/match/Protocol/Data/ClientInputData.h"
#include "game/match/Protocol/Data/DeltaUpdateData.h"
#include "game/match/Protocol/Data/WorldSnapshotData.h"
#include "game/match/Protocol/MatchData.h"
#include "game/match/Protocol/MatchEvents/MatchEndedData.h"
#include "game/match/Protocol/MatchEvents/MatchStartedData.h"
#include "game/match/Protocol/MatchEvents/PlayerAttackedData.h"
#include "game/match/Protocol/MatchEvents/PlayerDiedData.h"
#include "game/match/Protocol/MatchEvents/PlayerJoinedData.h"
#include "game/match/Protocol/MatchEvents/PlayerLeftData.h"
#include "game/match/Protocol/RecordJson.h"

namespace Network {

template <typename T>
std::optional<T> ReadJsonBody(std::string_view text) {
    const RecordJson::Json json = RecordJson::Parse(text);
    if (json.is_null()) {
        return std::nullopt;
    }
    // Value-initialized so that keys missing from the body leave the member defaults, such as
    // MaxPlayers = 4 in MatchData.
    T record{};
    from_json(json, record);
    return record;
}

// The template's body is visible in this source file alone, so other files can link only against
// the types instantiated below. A new record type needs its header included above and a line here.
template std::optional<Data::ClientInputData> ReadJsonBody<Data::ClientInputData>(std::string_view);
template std::optional<Data::DeltaUpdateData> ReadJsonBody<Data::DeltaUpdateData>(std::string_view);
template std::optional<Data::WorldSnapshotData> ReadJsonBody<Data::WorldSnapshotData>(std::string_view);
template std::optional<MatchEvents::PlayerJoinedData> ReadJsonBody<MatchEvents::PlayerJoinedData>(
    std::string_view);
template std::optional<MatchEvents::PlayerLeftData> ReadJsonBody<MatchEvents::PlayerLeftData>(
    std::string_view);
template std::optional<MatchEvents::PlayerAttackedData> ReadJsonBody<MatchEvents::PlayerAttackedData>(
    std::string_view);
template std::optional<MatchEvents::PlayerDiedData> ReadJsonBody<MatchEvents::PlayerDiedData>(
    std::string_view);
template std::optional<MatchEvents::MatchStartedData> ReadJsonBody<MatchEvents::MatchStartedData>(
    std::string_view);
template std::optional<MatchEvents::MatchEndedData> ReadJsonBody<MatchEvents::MatchEndedData>(
    std::string_view);
template std::optional<MatchData> ReadJsonBody<MatchData>(std::string_view);

}  // namespace Network
