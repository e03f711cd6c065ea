// libFuzzer entry point for the stored progress document: the file on disk and the copy kept on the
// game server are both outside input. Reading may refuse a text only with a std::exception; a text
// that reads must write a text that reads again, and writing that second document must give the
// same text (the stored form does not drift from one save to the next).
#include "engine/core/Console.h"
#include "game/core/Data/PlayerProgress.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        Engine::Console::SetSink([](Engine::ConsoleLevel, std::string_view) {});
        return true;
    }();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string written;
    try {
        written = Data::PlayerProgress::FromJson(text).ToJson();
    } catch (const std::exception&) {
        return 0;  // a refused input
    }
    std::string rewritten;
    try {
        rewritten = Data::PlayerProgress::FromJson(written).ToJson();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "a written document does not read back: %s\n%s\n", error.what(),
                     written.c_str());
        std::abort();
    }
    if (rewritten != written) {
        std::fprintf(stderr, "the stored text drifts:\n%s\n%s\n", written.c_str(), rewritten.c_str());
        std::abort();
    }
    return 0;
}
