/*
 * Gives screen tests a theme service and a logger that keep everything in memory and remember how
 * they were used. A test fills the theme's public fields, lets the screen run, then reads which
 * background keys were requested or which lines were logged.
 */
#pragma once
#include "engine/async/CompletionSource.h"
#include "game/backend/Interfaces/IThemeService.h"
#include "game/core/Logging/ILogger.h"
#include "tests/support/FakePlayerProgressService.h"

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
    // Serves as both the loaded state and the result of a load. Loading does not change it, so a
    // test has to set it itself.
    bool loaded = false;
    // The transparent comparator lets a string view be looked up without building a string.
    std::map<std::string, std::shared_ptr<const Interfaces::ThemeBackground>, std::less<>> backgrounds;
    // Mutable because the lookup that fills it is const. Misses are recorded too, in call order.
    mutable std::vector<std::string> asked;

    bool IsLoaded() const override { return loaded; }
    std::shared_ptr<const Interfaces::ThemeData> CurrentTheme() const override { return nullptr; }
    Engine::Async::Task<bool> LoadThemeAsync() override {
        // The result is set before the task is handed out, so it is already complete and needs no
        // frame.
        Engine::Async::CompletionSource<bool> done;
        done.SetResult(loaded);
        return done.GetTask();
    }
    std::shared_ptr<const Interfaces::ThemeBackground> GetBackground(std::string_view key) const override {
        // Recorded before the lookup and whatever the loaded flag says, so an empty list proves
        // that the caller never asked.
        asked.emplace_back(key);
        const auto found = backgrounds.find(key);
        return found != backgrounds.end() ? found->second : nullptr;
    }
    // The key is ignored: each colour is opaque magenta, here as 0 to 1 channels and below as the
    // same colour in CSS form.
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
        // Four bytes per pixel with full alpha, so the default 64 x 64 picture holds 16384 bytes.
        for (int i = 0; i < width * height; ++i) {
            background->image.rgba.insert(background->image.rgba.end(), {r, g, b, 255});
        }
        return background;
    }
};

using FakePlayerProgressService = TestSupport::FakePlayerProgressService;

// The lines the game's log was given, debug lines included, as "category|text".
class RecordingLogger final : public Logging::ILogger {
public:
    std::vector<std::string> lines;

    // Reports the lowest level and ignores changes to it, so code that checks the level before
    // logging still sends its debug lines.
    Logging::LogLevel CurrentLevel() const override { return Logging::LogLevel::Debug; }
    void SetCurrentLevel(Logging::LogLevel) override {}
    void Debug(std::string_view m, std::optional<std::string_view> c) override { Add(m, c); }
    void Info(std::string_view m, std::optional<std::string_view> c) override { Add(m, c); }
    void Warning(std::string_view m, std::optional<std::string_view> c) override { Add(m, c); }
    void Error(std::string_view m, std::optional<std::string_view> c) override { Add(m, c); }

private:
    // The severity is not kept. Without a category the line begins with the bar, as in "|text".
    void Add(std::string_view m, std::optional<std::string_view> c) {
        lines.push_back(std::string(c.value_or("")) + "|" + std::string(m));
    }
};

}  // namespace ScreensTest
