#pragma once
#include "devserver/gameserver/ConfigDocuments.h"
#include "devserver/gameserver/RaidMatch.h"

#include <boost/asio/io_context.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Devserver::Nakama {

// The authoritative matches, one per raid location, made on first ask and kept for the server's life.
// Each match stops players at its map's collision cells and at the server-only walls. Match ids take the
// server's "<uuid>.<node>" form. I/O thread only.
class MatchRegistry final {
public:
    MatchRegistry(boost::asio::io_context& ioContext, const ConfigDocuments& configs, std::string nodeName,
                  double snapshotIntervalSeconds, RaidMatch::Log log,
                  std::filesystem::path mapsDirectory = {});

    std::shared_ptr<RaidMatch> ForLocation(const std::string& slug);
    std::shared_ptr<RaidMatch> Find(const std::string& matchId) const;
    // In the order they were made.
    std::vector<std::shared_ptr<RaidMatch>> All() const;
    const std::string& NodeName() const { return nodeName; }
    // A server-only wall in every match, present and to come.
    void AddWall(const ServerWall& wall);
    void StopAll();

    // Handed to every match made from now on (see MatchSettings::onPlayerLeft).
    std::function<void(const MatchPresence&, bool connectionLost)> onPlayerLeft;

private:
    boost::asio::io_context& ioContext;
    const ConfigDocuments& configs;
    std::string nodeName;
    double snapshotIntervalSeconds;
    RaidMatch::Log log;
    // Where the locations' maps are read from (see LoadMapWalls); empty: no map walls.
    std::filesystem::path mapsDirectory;
    std::vector<ServerWall> walls;
    std::vector<std::shared_ptr<RaidMatch>> matches;
    std::map<std::string, std::shared_ptr<RaidMatch>> bySlug;
    std::map<std::string, std::shared_ptr<RaidMatch>> byId;
};

}  // namespace Devserver::Nakama
