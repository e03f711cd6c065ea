// libFuzzer entry point for the five configuration documents the game server hands out at start-up.
// Every input goes to each of the five loaders, which log a refusal and never throw.
#include "engine/core/Console.h"
#include "game/core/Services/ConfigService.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        Engine::Console::SetSink([](Engine::ConsoleLevel, std::string_view) {});
        return true;
    }();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Services::ConfigService service;
    service.LoadGameConfig(text);
    service.LoadAppConfig(text);
    service.LoadEnemyConfig(text);
    service.LoadPlayerConfig(text);
    service.LoadMapsConfig(text);
    return 0;
}
