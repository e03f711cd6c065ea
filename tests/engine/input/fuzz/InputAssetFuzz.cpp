// libFuzzer entry point: an action asset is content, read like outside input. Reading either gives an
// asset or throws InputAssetError; a read asset can be enabled and driven without failing.
#include "engine/core/Runtime.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputErrors.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Keyboard.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Engine::Input;
    Engine::Runtime runtime;  // a fresh input system per input
    try {
        auto asset = InputActionAsset::FromJson(std::string_view(reinterpret_cast<const char*>(data), size));
        auto& keyboard = InputSystem::AddDevice<Keyboard>("FuzzKeyboard");
        asset->Enable();
        keyboard.QueueKey(Key::W, true);
        InputSystem::Update();
        keyboard.QueueKey(Key::W, false);
        InputSystem::Update();
        asset->Dispose();
    } catch (const InputAssetError&) {
    }
    return 0;
}
