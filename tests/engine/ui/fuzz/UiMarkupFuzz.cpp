// libFuzzer entry point for UI markup: a document either parses (and then builds its elements) or is
// refused with a null asset and a reason. Style sheets it names are looked up under the project's
// content folder, so the project's own sheets take part.
#include "engine/core/Console.h"
#include "engine/ui/UiResources.h"
#include "engine/ui/VisualElement.h"
#include "engine/ui/VisualTreeAsset.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool initialized = [] {
        Engine::Console::SetSink([](Engine::ConsoleLevel, std::string_view) {});
        Engine::Ui::UiResources::SetRoot(FUZZ_CONTENT_DIR);
        return true;
    }();
    (void)initialized;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto asset =
        Engine::Ui::VisualTreeAsset::Parse(text, "fuzz.uxml", error, Engine::Ui::UiResources::Root() / "UI");
    if (asset) {
        (void)asset->CloneTree();
    }
    return 0;
}
