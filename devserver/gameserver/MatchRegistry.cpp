/*
 * Creates one running match per location slug on first request and hands out that same shared
 * match afterwards. ForLocation gathers settings from the configuration and the location's map,
 * starts the match ticking, and enters it in a creation-order list and in indexes by slug and by
 * id. Server-only walls go both into the registry's own list, which seeds later matches, and into
 * the matches already running.
 */
#include "devserver/gameserver/MatchRegistry.h"

#include "devserver/gameserver/Encoding.h"
#include "devserver/gameserver/MapWalls.h"
#include "engine/core/Uuid.h"

namespace Devserver::Nakama {

MatchRegistry::MatchRegistry(boost::asio::io_context& context, const ConfigDocuments& documents,
                             std::string node, double snapshotInterval, RaidMatch::Log logLine,
                             std::filesystem::path maps)
    : ioContext(context),
      configs(documents),
      nodeName(std::move(node)),
      snapshotIntervalSeconds(snapshotInterval),
      log(std::move(logLine)),
      mapsDirectory(std::move(maps)) {}

std::shared_ptr<RaidMatch> MatchRegistry::ForLocation(const std::string& slug) {
    if (const auto found = bySlug.find(slug); found != bySlug.end()) {
        return found->second;
    }
    MatchSettings settings;
    settings.matchId = Engine::Uuid::NewV4() + "." + nodeName;
    settings.locationSlug = slug;
    settings.mapName = slug;
    settings.tickRate = configs.TickRate();
    settings.snapshotIntervalSeconds = snapshotIntervalSeconds;
    settings.maxInputQueueSize = configs.MaxInputQueueSize();
    settings.useBinaryProtocol = configs.UseBinaryProtocol();
    settings.binaryLayout = configs.Binary();
    settings.walkingSpeed = configs.WalkingSpeed();
    settings.onPlayerLeft = onPlayerLeft;
    settings.runningSpeed = configs.RunningSpeed();
    if (!mapsDirectory.empty()) {
        std::string problem;
        // A map that cannot be loaded is logged and is not fatal: the match still starts, with
        // just the server-only walls.
        if (auto mapWalls = LoadMapWalls(mapsDirectory, slug, problem)) {
            settings.walls = std::move(*mapWalls);
            log("location " + slug + ": " + std::to_string(settings.walls.size()) + " walls from its map");
        } else {
            log("location " + slug + " has no map walls: " + problem);
        }
    }
    settings.walls.insert(settings.walls.end(), walls.begin(), walls.end());
    // For a slug without a map entry, maxPlayers and spawnPoints keep the defaults of
    // MatchSettings.
    if (const MapSettings* map = configs.MapFor(slug)) {
        settings.maxPlayers = map->maxPlayers;
        settings.spawnPoints = map->spawnPoints;
    }
    auto match = std::make_shared<RaidMatch>(ioContext, std::move(settings), log);
    // Ticking can start only once a shared_ptr owns the match, since its timer handler goes
    // through weak_from_this() and would otherwise find no match to tick.
    match->StartTicking();
    matches.push_back(match);
    bySlug[slug] = match;
    byId[match->Id()] = match;
    log("match " + match->Id() + " serves location " + slug);
    return match;
}

// Returns null for an unknown id and, unlike ForLocation, never creates a match.
std::shared_ptr<RaidMatch> MatchRegistry::Find(const std::string& matchId) const {
    const auto found = byId.find(matchId);
    return found == byId.end() ? nullptr : found->second;
}

std::vector<std::shared_ptr<RaidMatch>> MatchRegistry::All() const {
    return matches;
}

void MatchRegistry::StopAll() {
    for (const auto& match : matches) {
        match->StopTicking();
    }
}

void MatchRegistry::AddWall(const ServerWall& wall) {
    walls.push_back(wall);
    for (const auto& match : matches) {
        match->AddWall(wall);
    }
}

}  // namespace Devserver::Nakama
