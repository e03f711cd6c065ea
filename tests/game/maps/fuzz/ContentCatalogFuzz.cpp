// libFuzzer entry point for the content catalog the metaserver serves: reading it, then what the
// bundle road takes from each entry (the download address and the cache version). Reading refuses
// only with a null catalog; nothing here may throw.
#include "engine/core/Console.h"
#include "game/maps/Services/BundleUrl.h"
#include "game/maps/interfaces/ContentCatalog.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void Follow(const std::optional<Models::ContentPlatforms>& platforms) {
    if (!platforms) {
        return;
    }
    for (const auto* bundle : {&platforms->webgl, &platforms->android, &platforms->windows}) {
        if (*bundle) {
            (void)Services::BuildBundleUrl((*bundle)->url);
            (void)Services::BundleVersionOf((*bundle)->hash);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        Engine::Console::SetSink([](Engine::ConsoleLevel, std::string_view) {});
        return true;
    }();
    (void)quiet;
    const auto catalog =
        Models::ContentCatalog::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!catalog) {
        return 0;
    }
    if (catalog->maps) {
        for (const auto& map : *catalog->maps) {
            if (map) {
                Follow(map->platforms);
            }
        }
    }
    if (catalog->bundles) {
        for (const auto& bundle : *catalog->bundles) {
            if (bundle) {
                Follow(bundle->platforms);
            }
        }
    }
    return 0;
}
