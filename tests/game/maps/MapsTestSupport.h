#pragma once
#include "engine/async/CompletionSource.h"
#include "engine/content/BundleWriter.h"
#include "engine/content/IBundleSource.h"
#include "game/core/Logging/ILogger.h"
#include "game/core/Logging/Logger.h"
#include "game/maps/interfaces/ContentCatalog.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace MapsTest {

// Serves in-memory bundles by URL. A URL can be held back (its load completes only on Release) or made
// to fail; every request is counted.
class FakeBundleSource final : public Engine::Content::IBundleSource {
public:
    std::map<std::string, std::vector<std::uint8_t>> served;
    std::map<std::string, int> requests;
    std::set<std::string> failing;
    std::set<std::string> heldBack;
    // Sent in order after any gate has opened and before the outcome is decided, so a refused load
    // reports progress too.
    std::vector<float> progressSent{0.5f};

    void Add(const std::string& url, const std::string& bundleName,
             std::vector<std::string> dependencies = {}) {
        Engine::Content::BundleWriter writer(bundleName);
        for (auto& dependency : dependencies) {
            writer.AddDependency(dependency);
        }
        writer.AddAsset("readme.txt", std::string("bundle ") + bundleName);
        served[url] = writer.Write();
    }

    Engine::Async::Task<std::shared_ptr<Engine::Content::Bundle>> LoadAsync(std::string url, std::string,
                                                                            ProgressCallback progress,
                                                                            double) override {
        // Counted before the wait and the refusal, so held back and failed loads are included.
        ++requests[url];
        if (heldBack.contains(url)) {
            Engine::Async::CompletionSource<bool> gate;
            // Release reaches only this stored copy, so it has to complete the same task as the
            // local gate awaited below.
            pending[url].push_back(gate);
            (void)co_await gate.GetTask();
        }
        for (float value : progressSent) {
            if (progress) {
                progress(value);
            }
        }
        // Decided after the wait, so a test can still change the outcome of a load that is held
        // back. A URL that was never added is refused like a failing one.
        if (failing.contains(url) || !served.contains(url)) {
            throw Engine::Content::BundleError("refused: " + url);
        }
        co_return Engine::Content::Bundle::OpenMemory(served[url], url);
    }

    void Release(const std::string& url) {
        // Lifted before the gates open, so a load started by a resumed waiter passes straight
        // through.
        heldBack.erase(url);
        // Moved out first: a resumed waiter may touch this list again while the loop runs. With no
        // waiters the list is empty and nothing happens.
        auto gates = std::move(pending[url]);
        for (auto& gate : gates) {
            gate.SetResult(true);
        }
    }

private:
    std::map<std::string, std::vector<Engine::Async::CompletionSource<bool>>> pending;
};

// A catalog entry of a bundle at "https://cdn/<name>" with a size.
inline std::shared_ptr<Models::ContentBundleEntry> Entry(const std::string& name,
                                                         std::vector<std::string> dependsOn,
                                                         std::int64_t size = 100) {
    auto entry = std::make_shared<Models::ContentBundleEntry>();
    entry->name = name;
    entry->depends_on = std::move(dependsOn);
    entry->platforms = Models::ContentPlatforms{};
    // The other platforms stay unset, so a lookup for them finds no bundle in this entry.
    entry->platforms->android =
        Models::ContentBundleInfo{"https://cdn/" + name, "0123456789abcdef0123456789abcdef", size};
    return entry;
}

// Collects every log line, debug lines included, while it lives.
class CapturedLog final : public Logging::ILogger {
public:
    struct Line {
        std::string level;
        std::string text;
        std::string category;
    };

    static std::shared_ptr<CapturedLog> Install() {
        auto log = std::make_shared<CapturedLog>();
        Logging::Logger::SetInstance(log);
        return log;
    }
    ~CapturedLog() override = default;

    std::vector<Line> lines;

    bool Contains(std::string_view text) const {
        for (const auto& line : lines) {
            if (line.text.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    // Compares the whole text, where Contains accepts any part of it.
    bool Has(std::string_view level, std::string_view text) const {
        for (const auto& line : lines) {
            if (line.level == level && line.text == text) {
                return true;
            }
        }
        return false;
    }

    // Debug is reported so that callers that check the level first still send their debug lines;
    // the setter below ignores changes for the same reason.
    Logging::LogLevel CurrentLevel() const override { return Logging::LogLevel::Debug; }
    void SetCurrentLevel(Logging::LogLevel) override {}
    void Debug(std::string_view m, std::optional<std::string_view> c) override { Add("debug", m, c); }
    void Info(std::string_view m, std::optional<std::string_view> c) override { Add("info", m, c); }
    void Warning(std::string_view m, std::optional<std::string_view> c) override { Add("warning", m, c); }
    void Error(std::string_view m, std::optional<std::string_view> c) override { Add("error", m, c); }

private:
    void Add(const char* level, std::string_view m, std::optional<std::string_view> c) {
        // A missing category is stored as empty text.
        lines.push_back({level, std::string(m), std::string(c.value_or(""))});
    }
};

}  // namespace MapsTest
