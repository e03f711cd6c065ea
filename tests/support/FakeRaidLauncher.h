#pragma once
#include "engine/async/CompletionSource.h"
#include "engine/async/Task.h"
#include "game/scenes/interfaces/IRaidLauncher.h"

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace TestSupport {

// The raid launcher as a test programs it: every launch is recorded with its slug and answered with
// result, or fails when throws is set; while hold is set a launch stays under way until Finish.
// Main thread only.
class FakeRaidLauncher final : public Interfaces::IRaidLauncher {
public:
    bool result = true;
    bool throws = false;
    bool hold = false;
    std::vector<std::string> launches;

    Engine::Async::Task<bool> LaunchRaidAsync(std::string locationSlug, StatusCallback onStatus) override {
        launches.push_back(locationSlug);
        if (onStatus) {
            onStatus("Запуск " + locationSlug);
        }
        if (hold) {
            pending.emplace();
            return pending->GetTask();
        }
        if (throws) {
            return Engine::Async::Task<bool>::FromException(
                std::make_exception_ptr(std::runtime_error("launch exploded")));
        }
        return Engine::Async::Task<bool>::FromResult(result);
    }

    // Ends the launch under way with the programmed outcome.
    void Finish() {
        if (!pending) {
            return;
        }
        if (throws) {
            pending->SetException(std::make_exception_ptr(std::runtime_error("launch exploded")));
        } else {
            pending->SetResult(result);
        }
        pending.reset();
    }

private:
    std::optional<Engine::Async::CompletionSource<bool>> pending;
};

}  // namespace TestSupport
