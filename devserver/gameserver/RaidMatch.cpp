/*
 * Runs one authoritative match: it holds the players, moves them at a fixed tick rate and sends
 * the results to their peers. Movement inputs are only queued on arrival; the next tick turns them
 * into positions and broadcasts a delta, with a full snapshot at a longer interval, while
 * container requests are handled at once. Joining, leaving, ticking and sending all work on one
 * players map keyed by session id, so a user can be present through several sessions. Nothing here
 * locks, so the calls and the timer handler must share one thread.
 */
#include "devserver/gameserver/RaidMatch.h"

#include "devserver/gameserver/Encoding.h"
#include "devserver/gameserver/RealtimeEnvelope.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace Devserver::Nakama {
namespace {

using Ordered = nlohmann::ordered_json;

// Without an input for this long a player's last input stops counting (a client that went quiet).
constexpr double STALE_INPUT_SECONDS = 0.5;
// The order and number of entries decide the loot: ContainerFor indexes this table with a hash of
// the container id, so editing it changes what existing ids hold.
constexpr std::array<const char*, 6> LOOT_SLUGS = {"bandage",     "canned_food",  "ammo_9mm",
                                                   "scrap_metal", "water_bottle", "medkit"};
constexpr std::string_view LOCKED_PREFIX = "locked_";

std::int64_t NowMillis() {
    return Encoding::NowUnixMicros() / 1000;
}

// 32-bit FNV-1a, whose multiplication wraps modulo 2^32. Unlike std::hash it gives the same value
// on every platform and run, so a container id leads to the same loot after a restart.
std::uint32_t Fnv1a(std::string_view text) {
    std::uint32_t hash = 2166136261u;
    for (const char c : text) {
        // The cast keeps bytes above 127 from being sign-extended into the upper bits of the hash.
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 16777619u;
    }
    return hash;
}

}  // namespace

RaidMatch::RaidMatch(boost::asio::io_context& context, MatchSettings matchSettings, Log logLine)
    : settings(std::move(matchSettings)),
      log(std::move(logLine)),
      timer(context),
      createdAt(Encoding::NowUnixMicros()) {}

// A second call while the match is ticking does nothing, so the cadence is not restarted.
// ScheduleTick adds a period before it waits, so the first tick comes one period after the start.
void RaidMatch::StartTicking() {
    if (ticking) {
        return;
    }
    ticking = true;
    nextTick = std::chrono::steady_clock::now();
    ScheduleTick();
}

void RaidMatch::StopTicking() {
    // Cancelling cannot recall a handler that is already queued with a success code; the cleared
    // flag makes that one return without ticking.
    ticking = false;
    timer.cancel();
}

// The tick rate is used as a divisor and must be positive; a rate of 20 gives a period of 50 ms.
void RaidMatch::ScheduleTick() {
    // A fixed cadence: each deadline follows the previous one, so a late tick does not shift the others.
    nextTick += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / settings.tickRate));
    const auto now = std::chrono::steady_clock::now();
    // A lag of up to one second is made up by ticks that fire back to back: at 20 ticks per
    // second, being half a second late means ten quick ticks.
    if (nextTick < now - std::chrono::seconds(1)) {
        nextTick = now;  // after a long stall, resume instead of catching up
    }
    timer.expires_at(nextTick);
    // The handler holds only a weak pointer, so a pending wait does not keep the match alive. The
    // next wait is set after Tick returns, so ticks never overlap.
    timer.async_wait([weak = weak_from_this()](const boost::system::error_code& error) {
        const auto self = weak.lock();
        if (error || !self || !self->ticking) {
            return;
        }
        self->Tick();
        self->ScheduleTick();
    });
}

// A user with several sessions is listed once. The order follows the session ids, not the order of
// joining.
std::vector<std::string> RaidMatch::PlayerIds() const {
    std::vector<std::string> ids;
    for (const auto& [sessionId, player] : players) {
        if (std::find(ids.begin(), ids.end(), player.presence.userId) == ids.end()) {
            ids.push_back(player.presence.userId);
        }
    }
    return ids;
}

// Returns an error only when the join is refused; on success the reply to the client has already
// been sent from here. A session that is already in the match skips the capacity check and just
// gets the reply again, keeping its position and causing no news to the others.
std::optional<ApiError> RaidMatch::Join(const MatchPresence& presence, const std::string& cid) {
    const bool rejoin = players.count(presence.sessionId) != 0;
    if (!rejoin && static_cast<int>(players.size()) >= settings.maxPlayers) {
        return ApiError{RealtimeErrorCode::MATCH_JOIN_REJECTED, "Match is full"};
    }
    // The peer is checked before any state changes, so a session that has closed leaves no player
    // entry behind.
    const auto peer = presence.peer.lock();
    if (!peer) {
        return ApiError{RealtimeErrorCode::MATCH_JOIN_REJECTED, "Session closed"};
    }
    std::vector<Ordered> others;
    for (const auto& [sessionId, player] : players) {
        if (sessionId != presence.sessionId) {
            others.push_back(
                Envelopes::Presence(player.presence.userId, sessionId, player.presence.username));
        }
    }
    const Ordered self = Envelopes::Presence(presence.userId, presence.sessionId, presence.username);
    Ordered match{{"match_id", settings.matchId}, {"authoritative", true}, {"label", settings.locationSlug}};
    // Both fields describe the other sessions without the joiner, so two players already present
    // give a size of 2. In an otherwise empty match they are left out.
    if (!others.empty()) {
        match["size"] = others.size();
        match["presences"] = others;
    }
    match["self"] = self;
    Ordered reply = Ordered::object();
    if (!cid.empty()) {
        reply["cid"] = cid;
    }
    reply["match"] = match;
    if (rejoin) {
        peer->Send(reply.dump());
        return std::nullopt;
    }

    PlayerState player;
    player.presence = presence;
    const SpawnPosition spawn = NextSpawn();
    player.view.userId = presence.userId;
    player.view.username = presence.username;
    player.view.x = spawn.x;
    player.view.y = spawn.y;
    const std::string sessionId = presence.sessionId;
    players.emplace(sessionId, std::move(player));
    log("player " + presence.userId + " joined match " + settings.matchId + " (" + settings.locationSlug +
        ")");

    // What the match sends on a join goes out before the join's reply, as a real server's match
    // handler does: the joiner's first snapshot and the others' news of the arrival.
    const std::string presenceEvent = Envelopes::MatchPresenceEvent(settings.matchId, {self}, {});
    // The joiner is already in the map and so receives its own presence event too, while the
    // PLAYER_JOINED broadcast below leaves it out.
    for (const auto& [id, member] : players) {
        if (const auto memberPeer = member.presence.peer.lock()) {
            memberPeer->Send(presenceEvent);
        }
    }
    const std::int64_t now = NowMillis();
    const PlayerState& joined = players.at(sessionId);
    // The snapshot already contains the joiner. If none can be encoded, the join still goes
    // through without it.
    if (const auto snapshot = SnapshotBody(now)) {
        SendTo(joined, MatchOpCode::WORLD_SNAPSHOT, *snapshot, true);
    }
    Broadcast(MatchOpCode::PLAYER_JOINED, MatchCodec::EncodePlayerJoined(joined.view, now), true, sessionId);
    peer->Send(reply.dump());
    return std::nullopt;
}

bool RaidMatch::Leave(const std::string& sessionId, bool connectionLost) {
    const auto player = players.find(sessionId);
    if (player == players.end()) {
        return false;
    }
    RemovePlayer(player, connectionLost);
    return true;
}

int RaidMatch::LeaveUser(const std::string& userId) {
    int removed = 0;
    for (auto player = players.begin(); player != players.end();) {
        // Erasing from a std::map invalidates only the erased iterator, so the successor is taken
        // before the removal and stays usable after it.
        auto next = std::next(player);
        if (player->second.presence.userId == userId) {
            RemovePlayer(player);
            ++removed;
        }
        player = next;
    }
    return removed;
}

bool RaidMatch::HasSession(const std::string& sessionId) const {
    return players.count(sessionId) != 0;
}

void RaidMatch::RemovePlayer(std::map<std::string, PlayerState>::iterator player, bool connectionLost) {
    // This has to be a copy, because the erase below destroys the entry while the presence is
    // still needed for the callback and the messages.
    const MatchPresence presence = player->second.presence;
    // Erasing comes first so that the callback sees the match without this player and the leaving
    // session gets neither of the two messages.
    players.erase(player);
    log("player " + presence.userId + " left match " + settings.matchId);
    if (settings.onPlayerLeft) {
        settings.onPlayerLeft(presence, connectionLost);
    }
    const std::string event = Envelopes::MatchPresenceEvent(
        settings.matchId, {}, {Envelopes::Presence(presence.userId, presence.sessionId, presence.username)});
    for (const auto& [id, member] : players) {
        if (const auto peer = member.presence.peer.lock()) {
            peer->Send(event);
        }
    }
    Broadcast(MatchOpCode::PLAYER_LEFT, MatchCodec::EncodePlayerLeft(presence.userId, NowMillis()), true);
}

void RaidMatch::ReceiveData(const std::string& sessionId, std::int64_t opCode, const std::string& data) {
    const auto player = players.find(sessionId);
    if (player == players.end()) {
        return;  // data for a match the session is not in is dropped, as the server does
    }
    switch (opCode) {
        case MatchOpCode::CLIENT_INPUT: {
            std::optional<InputCommand> input;
            if (settings.useBinaryProtocol) {
                // In binary mode a configuration without a clientInput layout leaves the input
                // empty, so it is logged and dropped like a malformed one.
                if (settings.binaryLayout && settings.binaryLayout->clientInput) {
                    input = MatchCodec::DecodeClientInputBinary(data, *settings.binaryLayout->clientInput);
                }
            } else {
                input = MatchCodec::DecodeClientInputJson(data);
            }
            if (!input) {
                log("CLIENT_INPUT from " + player->second.presence.userId + " could not be decoded; dropped");
                return;
            }
            auto& queue = player->second.inputs;
            queue.push_back(*input);
            // The oldest inputs go first: with a limit of 3, a fourth input pushes out the first.
            // The lower bound of 1 keeps the newest input even when the setting is zero or
            // negative.
            while (static_cast<int>(queue.size()) > std::max(1, settings.maxInputQueueSize)) {
                queue.pop_front();
            }
            return;
        }
        case MatchOpCode::CLIENT_INTERACT:
            HandleInteract(player->second, data);
            return;
        case MatchOpCode::CLIENT_PICKUP_ITEM:
            HandlePickup(player->second, data);
            return;
        default:
            log("match " + settings.matchId + " ignores op code " + std::to_string(opCode));
    }
}

void RaidMatch::Tick() {
    // The counter also advances while the match is empty, so snapshots fall on multiples counted
    // from the match's start and not from a player's join.
    ++tick;
    for (auto& [sessionId, player] : players) {
        ApplyInput(player);
    }
    if (players.empty()) {
        return;
    }
    const std::int64_t now = NowMillis();
    // The delta is built from the views of all players and sent unreliably, as the next tick
    // brings fresh ones. It is skipped when no body can be encoded.
    if (const auto delta = DeltaBody(now)) {
        Broadcast(MatchOpCode::DELTA_UPDATE, *delta, false);
    }
    // An interval of 5 seconds at 20 ticks per second gives a snapshot every 100 ticks. A very
    // short one, such as 0.01 seconds, rounds to 0 and is raised to 1, which avoids a modulo by
    // zero below.
    const auto snapshotEvery =
        std::max<std::int64_t>(1, std::llround(settings.snapshotIntervalSeconds * settings.tickRate));
    if (tick % snapshotEvery == 0) {
        if (const auto snapshot = SnapshotBody(now)) {
            Broadcast(MatchOpCode::WORLD_SNAPSHOT, *snapshot, true);
        }
    }
}

void RaidMatch::ApplyInput(PlayerState& player) {
    // Inputs that arrived since the last tick are applied in order; the newest one steers until the next
    // arrives, which is how the client moves between two of its sends.
    if (!player.inputs.empty()) {
        // Of several queued inputs the last one sets the direction, the flags and the sequence
        // number.
        player.current = player.inputs.back();
        player.view.sequenceNumber = player.inputs.back().sequenceNumber;
        player.inputs.clear();
        player.ticksSinceInput = 0;
    } else if (++player.ticksSinceInput > std::lround(STALE_INPUT_SECONDS * settings.tickRate)) {
        // At 20 ticks per second the limit is 10 ticks, so the eleventh tick without an input
        // clears direction and flags. The sequence number is carried over the reset.
        const std::uint32_t sequence = player.current.sequenceNumber;
        player.current = InputCommand{};
        player.current.sequenceNumber = sequence;
    }
    const InputCommand& input = player.current;
    player.view.isRunning = input.isRunning;
    player.view.isAttacking = input.isAttacking;
    player.view.isUsing = input.isUsing;
    player.view.isWorking = input.isWorking;
    player.view.velocityX = 0.0;
    player.view.velocityY = 0.0;

    // NaN and infinity count as no movement on that axis; otherwise they would enter the position
    // and every later calculation from it.
    double x = std::isfinite(input.x) ? input.x : 0.0;
    double y = std::isfinite(input.y) ? input.y : 0.0;
    const double squared = x * x + y * y;
    const bool standing = input.isAttacking || input.isUsing || input.isWorking;
    // The threshold applies to the squared length, so inputs of length 0.1 or less do not move the
    // player. Velocity was zeroed above, so returning here reports a player at rest with its flags
    // up to date.
    if (standing || squared <= 0.01 || (settings.walkingSpeed <= 0.0 && settings.runningSpeed <= 0.0)) {
        return;
    }
    // Only the direction of the input matters, not its size: (3, 4) has length 5 and becomes (0.6,
    // 0.8). With a speed of 5 and 20 ticks per second the step is 0.25, so the player moves by
    // (0.15, 0.2).
    const double length = std::sqrt(squared);
    x /= length;
    y /= length;
    const double speed = input.isRunning ? settings.runningSpeed : settings.walkingSpeed;
    const double step = speed / settings.tickRate;
    const auto [movedX, movedY] = MoveAgainstWalls(player.view.x, player.view.y, x * step, y * step);
    // The velocity is the motion the tick carried out, so a player held by a wall reports none.
    player.view.velocityX = (movedX - player.view.x) * settings.tickRate;
    player.view.velocityY = (movedY - player.view.y) * settings.tickRate;
    // The position is overwritten only after both velocities have been taken from the old one.
    player.view.x = movedX;
    player.view.y = movedY;
}

// Treats the player as a square reaching PLAYER_RADIUS to each side and resolves x before y. A
// diagonal move into a wall therefore loses just the blocked axis and slides along the other.
std::pair<double, double> RaidMatch::MoveAgainstWalls(double x, double y, double dx, double dy) const {
    constexpr double r = PLAYER_RADIUS;
    const auto overlaps = [r](const ServerWall& wall, double px, double py) {
        // The comparisons are strict, so merely touching a wall's edge is not an overlap.
        return px + r > wall.x && px - r < wall.x + wall.width && py + r > wall.y &&
               py - r < wall.y + wall.height;
    };
    double nx = x + dx;
    for (const ServerWall& wall : settings.walls) {
        // A wall the player already overlaps is ignored, so someone who spawned inside one, or had
        // one added on top, can still walk out.
        if (overlaps(wall, nx, y) && !overlaps(wall, x, y)) {
            // Stops the player's edge at the wall. With a radius of 0.5 and a wall starting at x =
            // 10, a move from 9.4 to 9.7 is cut back to 9.5.
            nx = dx > 0.0 ? std::min(nx, wall.x - r) : std::max(nx, wall.x + wall.width + r);
        }
    }
    double ny = y + dy;
    for (const ServerWall& wall : settings.walls) {
        // This pass starts from the settled x, so a wall that has just stopped the x movement does
        // not block y as well.
        if (overlaps(wall, nx, ny) && !overlaps(wall, nx, y)) {
            ny = dy > 0.0 ? std::min(ny, wall.y - r) : std::max(ny, wall.y + wall.height + r);
        }
    }
    return {nx, ny};
}

std::vector<PlayerView> RaidMatch::Views() const {
    std::vector<PlayerView> views;
    views.reserve(players.size());
    for (const auto& [sessionId, player] : players) {
        views.push_back(player.view);
    }
    return views;
}

// Empty in binary mode when the layout is missing or the encoder refuses it; Tick then sends no
// delta.
std::optional<std::string> RaidMatch::DeltaBody(std::int64_t timestamp) const {
    if (!settings.useBinaryProtocol) {
        return MatchCodec::EncodeDeltaUpdateJson(timestamp, Views());
    }
    if (!settings.binaryLayout || !settings.binaryLayout->deltaUpdate) {
        return std::nullopt;
    }
    return MatchCodec::EncodeDeltaUpdateBinary(timestamp, Views(), *settings.binaryLayout->deltaUpdate);
}

// Follows the same rules as DeltaBody, but the match id, game state and tick number go only into
// the JSON form.
std::optional<std::string> RaidMatch::SnapshotBody(std::int64_t timestamp) const {
    if (!settings.useBinaryProtocol) {
        return MatchCodec::EncodeWorldSnapshotJson(settings.matchId, "in_progress", Views(), tick, timestamp);
    }
    if (!settings.binaryLayout || !settings.binaryLayout->worldSnapshot) {
        return std::nullopt;
    }
    return MatchCodec::EncodeWorldSnapshotBinary(timestamp, Views(), *settings.binaryLayout->worldSnapshot);
}

void RaidMatch::Broadcast(std::int64_t opCode, const std::string& body, bool reliable,
                          const std::string& exceptSession) {
    // The envelope is built once and shared by all recipients. A player whose peer is gone is
    // skipped here but stays in the match until it is removed.
    const std::string envelope = Envelopes::MatchData(settings.matchId, opCode, body, reliable);
    for (const auto& [sessionId, player] : players) {
        if (sessionId == exceptSession) {
            continue;
        }
        if (const auto peer = player.presence.peer.lock()) {
            if (reliable) {
                peer->Send(envelope);
            } else {
                peer->SendUnreliable(envelope);
            }
        }
    }
}

void RaidMatch::SendTo(const PlayerState& player, std::int64_t opCode, const std::string& body,
                       bool reliable) {
    if (const auto peer = player.presence.peer.lock()) {
        peer->Send(Envelopes::MatchData(settings.matchId, opCode, body, reliable));
    }
}

// Spawn points are handed out in rotation by join count, which does not go back when players
// leave: with three points, the fourth join gets the first again.
SpawnPosition RaidMatch::NextSpawn() {
    const int index = joinCount++;
    if (!settings.spawnPoints.empty()) {
        return settings.spawnPoints[static_cast<std::size_t>(index) % settings.spawnPoints.size()];
    }
    // Without spawn points, joins are placed at x = 0, 1.5, 3 and 4.5, and the fifth starts over
    // at 0.
    return SpawnPosition{1.5 * (index % 4), 0.0};
}

// The returned reference stays valid while other containers are added, because std::map does not
// move its elements.
RaidMatch::Container& RaidMatch::ContainerFor(const std::string& containerId) {
    const auto found = containers.find(containerId);
    if (found != containers.end()) {
        return found->second;
    }
    // Contents are made on first sight and kept for the match's life: the same id always holds the same loot.
    Container container;
    const std::uint32_t seed = Fnv1a(containerId);
    // Searching backwards from position 0 tests for a prefix only. The id "locked_shed" gives a
    // locked container that requires "key_shed".
    if (containerId.rfind(LOCKED_PREFIX, 0) == 0) {
        container.isLocked = true;
        container.requiredKey = "key_" + containerId.substr(LOCKED_PREFIX.size());
    }
    // Everything is derived from the hash. A seed of 10 gives 1 + 10 % 4 = 3 items, slugs from
    // index 10 / 4 = 2 onwards (ammo_9mm, scrap_metal, water_bottle) and quantities 2, 1 and 1. At
    // most four consecutive entries out of six are used, so no slug repeats within a container.
    const int count = 1 + static_cast<int>(seed % 4);
    for (int i = 0; i < count; ++i) {
        LootItem item;
        item.id = containerId + "_item_" + std::to_string(i + 1);
        item.itemSlug = LOOT_SLUGS[(seed / 4 + static_cast<std::uint32_t>(i)) % LOOT_SLUGS.size()];
        item.quantity = 1 + static_cast<int>((seed >> (i + 3)) % 5);
        container.items.push_back(std::move(item));
    }
    return containers.emplace(containerId, std::move(container)).first->second;
}

void RaidMatch::HandleInteract(const PlayerState& player, const std::string& data) {
    // With exceptions turned off, malformed JSON yields a discarded value that is not an object,
    // so the check below covers it. The type checks come before get(), which would throw on a
    // wrong type.
    const auto request = nlohmann::json::parse(data, nullptr, false);
    if (!request.is_object() || !request.contains("container_id") ||
        !request.at("container_id").is_string() || request.at("container_id").get<std::string>().empty()) {
        log("CLIENT_INTERACT without a container id; dropped");
        return;
    }
    const std::string containerId = request.at("container_id").get<std::string>();
    const Container& container = ContainerFor(containerId);
    Ordered contents{{"container_id", containerId}, {"items", Ordered::array()}};
    for (const LootItem& item : container.items) {
        // Taken items stay in the list and are marked by taken_by, so item ids keep their meaning.
        contents["items"].push_back(Ordered{{"id", item.id},
                                            {"item_slug", item.itemSlug},
                                            {"quantity", item.quantity},
                                            {"taken_by", item.takenBy}});
    }
    contents["is_locked"] = container.isLocked;
    contents["required_key"] = container.requiredKey;
    SendTo(player, MatchOpCode::CONTAINER_CONTENTS, contents.dump(), true);
}

void RaidMatch::HandlePickup(const PlayerState& player, const std::string& data) {
    const auto request = nlohmann::json::parse(data, nullptr, false);
    if (!request.is_object() || !request.contains("container_id") ||
        !request.at("container_id").is_string() || !request.contains("loot_item_id") ||
        !request.at("loot_item_id").is_string()) {
        log("CLIENT_PICKUP_ITEM without container and item ids; dropped");
        return;
    }
    const std::string containerId = request.at("container_id").get<std::string>();
    const std::string itemId = request.at("loot_item_id").get<std::string>();
    // Looks the container up without creating it, so it must have been opened through
    // CLIENT_INTERACT first. Refused pickups are only logged; the client gets no answer.
    const auto container = containers.find(containerId);
    if (container == containers.end() || container->second.isLocked) {
        log("pickup from a container that is unknown or locked: " + containerId);
        return;
    }
    for (LootItem& item : container->second.items) {
        if (item.id != itemId) {
            continue;
        }
        // The first pickup wins, and a repeat by the same player is refused as well.
        if (!item.takenBy.empty()) {
            log("item " + itemId + " already taken");
            return;
        }
        item.takenBy = player.presence.userId;
        const Ordered update{
            {"container_id", containerId}, {"loot_item_id", itemId}, {"taken_by", item.takenBy}};
        Broadcast(MatchOpCode::CONTAINER_UPDATED, update.dump(), true);
        return;
    }
    log("item " + itemId + " is not in container " + containerId);
}

}  // namespace Devserver::Nakama
