// libFuzzer entry point: a downloaded bundle is outside input. Opening it either succeeds within the
// limits or throws BundleError; reading every listed asset does the same.
#include "engine/content/Bundle.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Engine::Content::BundleLimits limits;
    limits.maxEntryBytes = 1 << 20;
    limits.maxTotalBytes = 4 << 20;
    try {
        auto bundle =
            Engine::Content::Bundle::OpenMemory(std::vector<std::uint8_t>(data, data + size), "fuzz", limits);
        for (const auto& name : bundle->AssetNames()) {
            (void)bundle->LoadBytes(name);
        }
    } catch (const Engine::Content::BundleError&) {
    }
    return 0;
}
