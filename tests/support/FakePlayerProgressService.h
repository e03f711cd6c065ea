#pragma once
#include "engine/async/CompletionSource.h"
#include "engine/async/Task.h"
#include "game/backend/Interfaces/IPlayerProgressService.h"
#include "game/core/Data/PlayerProgress.h"

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace TestSupport {

// A progress store as a test programs it: a load stays in flight until FinishLoad or FailLoad
// answers it; a save of the held document is counted, records the document's text as it stood when
// the save was asked for, and answers saveResult at once (or, with holdSaves, when FinishSaves answers). A
// successful load holds `stored` when it is set. The edits do nothing except the live shelter list. Main
// thread only.
class FakePlayerProgressService final : public Interfaces::IPlayerProgressService {
public:
    std::shared_ptr<Data::PlayerProgress> held = std::make_shared<Data::PlayerProgress>();
    bool loaded = false;
    int loads = 0;
    int saves = 0;
    int resets = 0;
    // The document the next answered load holds; null keeps the held one.
    std::shared_ptr<Data::PlayerProgress> stored;
    bool saveResult = true;
    // Saves stay in flight until FinishSaves, as a slow network write does.
    bool holdSaves = false;
    // The held document's text at each save of it, in the order asked.
    std::vector<std::string> savedTexts;
    int savedLevel = 0;

    std::shared_ptr<Data::PlayerProgress> PlayerProgress() const override { return held; }
    bool IsProgressLoaded() const override { return loaded; }
    Engine::Async::Task<bool> LoadProgressAsync() override {
        ++loads;
        load = Engine::Async::CompletionSource<bool>();
        return load.GetTask();
    }
    void FinishLoad(bool result) {
        if (result) {
            if (stored) {
                held = stored;
            }
            loaded = true;
        } else {
            loaded = false;
        }
        load.SetResult(result);
    }
    void FailLoad(const std::string& message) {
        load.SetException(std::make_exception_ptr(std::runtime_error(message)));
    }
    Engine::Async::Task<bool> SaveProgressAsync() override {
        ++saves;
        savedLevel = held->Level();
        savedTexts.push_back(held->ToJson());
        if (holdSaves) {
            heldSaves.emplace_back();
            return heldSaves.back().GetTask();
        }
        return Done(saveResult);
    }
    // Answers every save held so far.
    void FinishSaves(bool result) {
        std::vector<Engine::Async::CompletionSource<bool>> answering;
        answering.swap(heldSaves);
        for (const auto& save : answering) {
            save.SetResult(result);
        }
    }
    Engine::Async::Task<bool> SaveProgressAsync(std::shared_ptr<Data::PlayerProgress>) override {
        return Done(saveResult);
    }
    void ResetProgress() override {
        ++resets;
        held = std::make_shared<Data::PlayerProgress>();
        loaded = true;
    }
    void AddExperience(std::int32_t) override {}
    void AddCoins(std::int32_t) override {}
    void SetPlayerPosition(Engine::Vector2) override {}
    void AddItem(std::string, std::int32_t) override {}
    bool RemoveItem(std::string, std::int32_t) override { return false; }
    void UnlockItem(std::string) override {}
    void AddShelterObject(std::shared_ptr<Data::ShelterObjectData>) override {}
    bool RemoveShelterObject(std::string) override { return false; }
    bool UpdateShelterObject(std::string, std::shared_ptr<Data::ShelterObjectData>) override { return false; }
    std::shared_ptr<Data::ShelterObjectData> GetShelterObject(std::string) const override { return nullptr; }
    std::vector<std::shared_ptr<Data::ShelterObjectData>> GetShelterObjectsByType(
        std::string) const override {
        return {};
    }
    std::vector<std::shared_ptr<Data::ShelterObjectData>>& GetAllShelterObjects() override {
        return held->ShelterObjects();
    }
    void ClearShelter() override {}
    bool UpgradeShelter() override { return false; }
    void SetShelterPosition(Engine::Vector2) override {}

private:
    static Engine::Async::Task<bool> Done(bool value) {
        Engine::Async::CompletionSource<bool> done;
        done.SetResult(value);
        return done.GetTask();
    }

    Engine::Async::CompletionSource<bool> load;
    std::vector<Engine::Async::CompletionSource<bool>> heldSaves;
};

}  // namespace TestSupport
