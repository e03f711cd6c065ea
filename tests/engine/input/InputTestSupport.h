#pragma once
#include "engine/core/Runtime.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputSystem.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace Engine::Input::Testing {

inline std::string ReadFixture(const std::string& name) {
    std::ifstream file(std::string(INPUT_FIXTURES) + "/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Writes "Action:phase" for every callback of the actions it follows.
class CallbackLog final {
public:
    void Follow(InputAction& action) {
        const auto record = [this](const char* phase) {
            return [this, phase](const CallbackContext& context) {
                entries.push_back(context.Action().Name() + ":" + phase);
                values.push_back(context.ReadValue<Vector2>());
            };
        };
        action.Started().Add(record("started"));
        action.Performed().Add(record("performed"));
        action.Canceled().Add(record("canceled"));
    }
    // The entries since the last call.
    std::vector<std::string> Take() {
        std::vector<std::string> taken;
        taken.swap(entries);
        return taken;
    }

    std::vector<std::string> entries;
    std::vector<Vector2> values;
};

// Every test starts from an input system without devices and with the small test asset read.
class InputTest : public ::testing::Test {
protected:
    InputTest() { asset = InputActionAsset::FromJson(ReadFixture("TestActions.json")); }
    ~InputTest() override { asset.reset(); }

    InputAction& Action(const char* path) { return *asset->FindAction(path, true); }

    Engine::Runtime runtime;
    std::shared_ptr<InputActionAsset> asset;
    CallbackLog log;
};

using Entries = std::vector<std::string>;

}  // namespace Engine::Input::Testing
