// libFuzzer entry point for theme images: a downloaded background is decoded (or refused with a
// reason), cached as a JPEG, and read back from that cache. What the encoder writes must decode.
#include "engine/platform/Images.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Engine::Platform::Images;
    const std::span<const std::uint8_t> bytes(data, size);
    // The bound keeps one input's decode small enough for the fuzzer's memory limit.
    constexpr std::int64_t MAX_PIXELS = 2048LL * 2048LL;
    std::string reason;
    const auto image = Images::Decode(bytes, &reason, MAX_PIXELS);
    if (!image) {
        return 0;
    }
    const auto jpeg = Images::EncodeJpeg(*image, 85, &reason);
    if (!jpeg) {
        return 0;
    }
    if (!Images::Decode(*jpeg, &reason, MAX_PIXELS)) {
        std::fprintf(stderr, "the cached JPEG does not decode: %s\n", reason.c_str());
        std::abort();
    }
    return 0;
}
