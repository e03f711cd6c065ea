#pragma once
#include "engine/async/CompletionSource.h"
#include "game/backend/Interfaces/IPlayerProgressService.h"
#include "game/backend/Interfaces/IThemeService.h"
#include "game/core/Logging/ILogger.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ScreensTest {

// A theme with whatever backgrounds the test gives it.
class FakeThemeService final : public Interfaces::IThemeService {
public:
    bool loaded = false;
    std::map<std::string, std::shared_ptr<const Interfaces::ThemeBackground>, std::less<>> backgrounds;
    mutable std::vector<std::string> asked;

    bool IsLoaded() const override { return loaded; }
    std::shared_ptr<const Interfaces::ThemeData> CurrentTheme() const override { return nullptr; }
    Engine::Async::Task<bool> LoadThemeAsync() override {
        Engine::Async::CompletionSource<bool> done;
        done.SetResult(loaded);
        return done.GetTask();
    }
    std::shared_ptr<const Interfaces::ThemeBackground> GetBackground(std::string_view key) const override {
        asked.emplace_back(key);
        const auto found = backgrounds.find(key);
        return found != backgrounds.end() ? found->second : nullptr;
    }
    Engine::Color GetColor(std::string_view) const override { return {1, 0, 1, 1}; }
    std::string GetColorCSS(std::string_view) const override { return "rgb(255, 0, 255)"; }

    // A plain picture of one colour, as a theme's cache would decode it.
    static std::shared_ptr<const Interfaces::ThemeBackground> Solid(std::string key, std::uint8_t r,
                                                                    std::uint8_t g, std::uint8_t b,
                                                                    int width = 64, int height = 64) {
        auto background = std::make_shared<Interfaces::ThemeBackground>();
        background->name = "theme_" + key;
        background->image.width = width;
        background->image.height = height;
        background->image.format = Engine::Platform::PixelFormat::Rgb24;
        for (int i = 0; i < width * height; ++i) {
            background->image.pixels.insert(background->image.pixels.end(), {r, g, b});
        }
        return background;
    }
};

// A progress store whose load stays in flight until the test answers it; saves are counted.
class FakePlayerProgressService final : public Interfaces::IPlayerProgressService {
public:
    std::shared_ptr<Data::PlayerProgress> held = std::make_shared<Data::PlayerProgress>();
    bool loaded = false;
    int loads = 0;
    int saves = 0;
    int resets = 0;
    // The document the next answered load holds; null keeps the held one.
    std::shared_ptr<Data::PlayerProgress> stored;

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
        }
        load.SetResult(result);
    }
    void FailLoad(const std::string& message) {
        load.SetException(std::make_exception_ptr(std::runtime_error(message)));
    }
    Engine::Async::Task<bool> SaveProgressAsync() override {
        ++saves;
        savedLevel = held->Level();
        return Done(true);
    }
    Engine::Async::Task<bool> SaveProgressAsync(std::shared_ptr<Data::PlayerProgress>) override {
        return Done(true);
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

    int savedLevel = 0;

private:
    static Engine::Async::Task<bool> Done(bool value) {
        Engine::Async::CompletionSource<bool> done;
        done.SetResult(value);
        return done.GetTask();
    }

    Engine::Async::CompletionSource<bool> load;
};

// The lines the game's log was given, debug lines included, as "category|text".
class RecordingLogger final : public Logging::ILogger {
public:
    std::vector<std::string> lines;

    Logging::LogLevel CurrentLevel() const override { return Logging::LogLevel::Debug; }
    void SetCurrentLevel(Logging::LogLevel) override {}
    void Debug(std::string_view m, std::optional<std::string_view> c) override { Add(m, c); }
    void Info(std::string_view m, std::optional<std::string_view> c) override { Add(m, c); }
    void Warning(std::string_view m, std::optional<std::string_view> c) override { Add(m, c); }
    void Error(std::string_view m, std::optional<std::string_view> c) override { Add(m, c); }

private:
    void Add(std::string_view m, std::optional<std::string_view> c) {
        lines.push_back(std::string(c.value_or("")) + "|" + std::string(m));
    }
};

}  // namespace ScreensTest
