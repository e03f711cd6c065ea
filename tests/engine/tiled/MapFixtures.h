/*
 * Builds the inputs of the map tests in memory: a generated picture becomes PNG bytes, and those
 * bytes or plain text are stored in Files under the path the importer will ask for.
 * Files::Resolver then answers the importer's requests from that store, and a path that was not
 * stored gives nullopt, which is how a test stages a missing file.
 */
#pragma once
#include "engine/platform/Image.h"
#include "engine/tiled/TmxImporter.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace TiledFixtures {

// A picture whose every pixel has its own colour, so that any flip or turn shows.
inline Engine::Platform::Image NumberedPixels(int width, int height) {
    Engine::Platform::Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<std::size_t>(width * height * 4));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = &image.rgba[static_cast<std::size_t>((y * width + x) * 4)];
            // The cast wraps modulo 256, so column 5 gives 290 - 256 = 34. Reds repeat after 128
            // columns and greens after 256 rows, so colours stay unique up to that size.
            pixel[0] = static_cast<std::uint8_t>(40 + x * 50);
            pixel[1] = static_cast<std::uint8_t>(40 + y * 25);
            pixel[2] = static_cast<std::uint8_t>(200 - (x + y) * 10);
            pixel[3] = 255;
        }
    }
    return image;
}

// The name keeps pictures written by one process apart, as the process id does between processes.
inline std::vector<std::uint8_t> PngBytes(const Engine::Platform::Image& image, const std::string& name) {
    // Tests run in parallel processes: each writes a file of its own.
    const auto path = std::filesystem::temp_directory_path() /
                      ("tiled-fixture-" + name + "-" + std::to_string(::getpid()) + ".png");
    image.SavePng(path.string());
    std::ifstream file(path, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::filesystem::remove(path);
    return bytes;
}

// Files by bundle-root path.
struct Files {
    std::map<std::string, std::vector<std::uint8_t>> bytes;

    void Add(const std::string& path, const std::string& text) {
        bytes[path].assign(text.begin(), text.end());
    }
    // The lambda holds a pointer to this object, so the Files must outlive the resolver and must
    // not move. Later changes to bytes are seen by resolvers already handed out.
    Engine::Tiled::FileResolver Resolver() const {
        return [this](const std::string& path) -> std::optional<std::vector<std::uint8_t>> {
            const auto found = bytes.find(path);
            if (found == bytes.end()) {
                return std::nullopt;
            }
            return found->second;
        };
    }
};

}  // namespace TiledFixtures
