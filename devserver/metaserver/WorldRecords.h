#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// The metaserver's fixed game data: the locations and the loadouts every account owns.
namespace Devserver::Meta::WorldRecords {

// Location records, each with every member of the client's location record.
const nlohmann::json& Locations();

// The location record whose "slug" equals the text exactly, or null.
const nlohmann::json* FindLocation(const std::string& slug);

// Loadout records with their items and each item's stash record.
const nlohmann::json& Loadouts();

const nlohmann::json* FindLoadout(int id);

}  // namespace Devserver::Meta::WorldRecords
