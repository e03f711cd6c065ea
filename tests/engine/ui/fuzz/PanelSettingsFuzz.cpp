// libFuzzer entry point for panel settings: the JSON form loads or is refused with a reason, and the
// scale the settings give stays computable for any screen, including an empty one.
#include "engine/core/Console.h"
#include "engine/ui/PanelSettings.h"
#include "engine/ui/UiResources.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool initialized = [] {
        Engine::Console::SetSink([](Engine::ConsoleLevel, std::string_view) {});
        Engine::Ui::UiResources::SetRoot(FUZZ_CONTENT_DIR);
        return true;
    }();
    (void)initialized;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Engine::Ui::PanelSettings settings;
    std::string error;
    if (settings.LoadFromJson(text, error)) {
        for (const auto& [width, height] : {std::pair{1920, 1080}, std::pair{0, 0}, std::pair{1, 100000}}) {
            (void)settings.ComputeScale(width, height);
        }
    }
    return 0;
}
