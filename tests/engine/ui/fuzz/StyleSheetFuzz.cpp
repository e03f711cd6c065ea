// libFuzzer entry point for UI style sheets: a sheet parses into the rules that parsed and a list of
// errors for the rest; the same text as an inline "style" attribute does the same. Nothing throws.
#include "engine/core/Console.h"
#include "engine/ui/StyleSheet.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        Engine::Console::SetSink([](Engine::ConsoleLevel, std::string_view) {});
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)Engine::Ui::StyleSheet::Parse(text, "fuzz.uss", "fuzz");
    Engine::Ui::StyleValues values;
    std::vector<std::string> errors;
    Engine::Ui::StyleSheet::ParseInline(text, values, errors, "fuzz");
    Engine::Color color;
    (void)Engine::Ui::StyleSheet::ParseColor(text, color);
    return 0;
}
