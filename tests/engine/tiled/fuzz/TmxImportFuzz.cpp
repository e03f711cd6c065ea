// libFuzzer entry point: a map file from a downloaded bundle is outside input. The importer must either
// make a map or throw ImportFailed, within its limits, whatever the bytes.
#include "engine/tiled/TmxImporter.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The same bytes serve as the one external file, so tileset parsing is reached too.
    const Engine::Tiled::FileResolver resolver = [text](const std::string&) {
        return std::optional<std::vector<std::uint8_t>>(std::vector<std::uint8_t>(text.begin(), text.end()));
    };
    Engine::Tiled::ImportLimits limits;
    limits.maxCellsPerLayer = 1 << 16;
    try {
        (void)Engine::Tiled::ImportMap(text, resolver, limits);
    } catch (const Engine::Tiled::ImportFailed&) {
    }
    return 0;
}
