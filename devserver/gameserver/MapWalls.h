#pragma once
#include "devserver/gameserver/GameServerSettings.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Devserver::Nakama {

// The walls of a location's map as the client builds them: every non-empty cell of each tile layer
// named "collision" (any case) of <mapsDirectory>/<slug>/<slug>.tmx is a one-unit square wall, cell
// (column, row) of Tiled spanning x in [column, column + 1] and y in [-1 - row, -row] (the map's top-left
// corner at the origin, y up), moved by the layer's offset. Cells next to each other in a row are merged
// into one wall. Nothing, with the reason in `problem`, when the map file is missing or cannot be
// imported, or the slug is not a plain folder name.
std::optional<std::vector<ServerWall>> LoadMapWalls(const std::filesystem::path& mapsDirectory,
                                                    const std::string& slug, std::string& problem);

}  // namespace Devserver::Nakama
