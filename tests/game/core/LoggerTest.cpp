/*
 * Covers the console logger and the static facade that forwards to whichever logger is current.
 * The first group captures console output and compares exact lines, tags and colours. The facade
 * group follows the lookup: a cached instance answers first, then the application container, then
 * a built-in fallback. Container and cache are process-wide, so the fixture clears both around
 * each facade test.
 */
#include "game/core/Logging/GameLogger.h"
#include "game/core/Logging/Logger.h"

#include "engine/core/Console.h"
#include "engine/di/Container.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Logging::GameLogger;
using Logging::ILogger;
using Logging::Logger;
using Logging::LogLevel;

// Each test starts with no application container and nothing cached.
class LoggerFacade : public testing::Test {
protected:
    void SetUp() override { Reset(); }
    // The container in a test body is already destroyed by now, so its address must be dropped
    // before another test can look it up.
    void TearDown() override { Reset(); }
    static void Reset() {
        Engine::Di::ProjectContext::Set(nullptr);
        // Clearing the container alone is not enough, because a cached logger keeps answering
        // without it.
        Logger::SetInstance(nullptr);
    }
};

TEST(GameLogger, WritesTheTaggedColouredLineAtEachLevel) {
    Engine::ConsoleCapture capture;
    GameLogger logger;
    logger.Info("Показываем главное меню", "MainBootLoader");
    logger.Warning("w", "Cat");
    logger.Error("e", "Cat");
    const auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].level, Engine::ConsoleLevel::Log);
    // The colour wraps only the bracketed category, and the message follows after one space.
    EXPECT_EQ(lines[0].text, "<color=#4CA57D>[MainBootLoader]</color> Показываем главное меню");
    EXPECT_EQ(lines[1].level, Engine::ConsoleLevel::Warning);
    EXPECT_EQ(lines[1].text, "<color=#FFA500>[Cat]</color> w");
    EXPECT_EQ(lines[2].level, Engine::ConsoleLevel::Error);
    EXPECT_EQ(lines[2].text, "<color=#CE342A>[Cat]</color> e");
}

TEST(GameLogger, MissingCategoryIsGameAndDebugWritesNothing) {
    Engine::ConsoleCapture capture;
    GameLogger logger;
    logger.Info("m", std::nullopt);
    logger.Debug("d", "Any");
    // One line from two calls shows that the debug call wrote nothing, even with a category given.
    ASSERT_EQ(capture.Texts().size(), 1u);
    EXPECT_EQ(capture.Texts()[0], "<color=#4CA57D>[GAME]</color> m");
}

TEST(GameLogger, LevelFiltersInfoAndWarningButNeverErrors) {
    Engine::ConsoleCapture capture;
    GameLogger logger;
    // The cast yields a threshold high enough to drop info and warning; the error must still come
    // through.
    logger.SetCurrentLevel(static_cast<LogLevel>(99));
    logger.Info("i", "C");
    logger.Warning("w", "C");
    logger.Error("e", "C");
    ASSERT_EQ(capture.Texts().size(), 1u);
    EXPECT_EQ(capture.Texts()[0], "<color=#CE342A>[C]</color> e");
}

TEST(GameLogger, ColourOfUnknownLevelIsWhite) {
    EXPECT_EQ(GameLogger::GetColorForLevel(LogLevel::Debug), "808080");
    // Values outside the known levels reach the default colour on both sides, 4 above and -1
    // below.
    EXPECT_EQ(GameLogger::GetColorForLevel(static_cast<LogLevel>(4)), "FFFFFF");
    EXPECT_EQ(GameLogger::GetColorForLevel(static_cast<LogLevel>(-1)), "FFFFFF");
}

// Stand-alone logger for observing what the facade forwards: every message method raises the
// count, but only Info records its text, so a later Debug call leaves the recorded text intact.
class CountingLogger : public ILogger {
public:
    LogLevel CurrentLevel() const override { return LogLevel::Debug; }
    void SetCurrentLevel(LogLevel) override {}
    void Debug(std::string_view, std::optional<std::string_view>) override { ++calls; }
    void Info(std::string_view message, std::optional<std::string_view> category) override {
        ++calls;
        // The marker makes a missing category visible, so a default filled in by the facade would
        // show up as a difference.
        last = std::string(message) + "|" + std::string(category.value_or("<none>"));
    }
    void Warning(std::string_view, std::optional<std::string_view>) override { ++calls; }
    void Error(std::string_view, std::optional<std::string_view>) override { ++calls; }
    int calls = 0;
    std::string last;
};

TEST_F(LoggerFacade, WithoutContainerUsesTheFallbackAndKeepsAsking) {
    Engine::ConsoleCapture capture;
    Logger::Warning("раньше", "Boot");
    // Comparing addresses proves that this is the fallback object itself and not another logger
    // that prints the same. The fallback is not cached, or the container set below would never be
    // consulted.
    EXPECT_EQ(Logger::Instance().get(), &Logger::FallbackLogger());
    EXPECT_TRUE(capture.Contains("<color=#FFA500>[Boot]</color> раньше"));

    // A container that appears later is found by the next call.
    Engine::Di::Container container;
    auto counting = std::make_shared<CountingLogger>();
    container.BindInstance<ILogger>(counting);
    Engine::Di::ProjectContext::Set(&container);
    Logger::Info("потом", "Boot");
    EXPECT_EQ(counting->calls, 1);
    EXPECT_EQ(counting->last, "потом|Boot");
}

TEST_F(LoggerFacade, ContainerWithoutLoggerBindingFallsBack) {
    Engine::Di::Container container;
    Engine::Di::ProjectContext::Set(&container);
    // A container is present but has nothing bound for the interface; that counts as having no
    // logger, not as an error.
    EXPECT_EQ(Logger::Instance().get(), &Logger::FallbackLogger());
}

TEST_F(LoggerFacade, ResolvesTheContainerLoggerOnceAndCachesIt) {
    Engine::Di::Container container;
    container.Bind<ILogger, GameLogger>();
    Engine::Di::ProjectContext::Set(&container);
    const std::shared_ptr<ILogger> first = Logger::Instance();
    EXPECT_NE(first.get(), &Logger::FallbackLogger());
    // Resolving again returns the same object, so the binding is shared and the facade holds the
    // container's own instance.
    EXPECT_EQ(first, container.Resolve<ILogger>());

    // Cached: still answered after the container is gone.
    Engine::Di::ProjectContext::Set(nullptr);
    EXPECT_EQ(Logger::Instance(), first);
}

TEST_F(LoggerFacade, ForwardsMessageAndMissingCategoryUnchanged) {
    auto counting = std::make_shared<CountingLogger>();
    // An instance set directly is used without any container.
    Logger::SetInstance(counting);
    Logger::Info("m");
    Logger::Debug("d", "X");
    EXPECT_EQ(counting->last, "m|<none>");
    EXPECT_EQ(counting->calls, 2);
}

TEST_F(LoggerFacade, ResolutionFailureIsTreatedAsNoBinding) {
    // Its constructor asks for the very interface it is bound to, so resolving it can never finish
    // normally.
    struct CyclicLogger final : CountingLogger {
        explicit CyclicLogger(std::shared_ptr<ILogger>) {}
    };
    Engine::Di::Container container;
    container.Bind<ILogger, CyclicLogger, ILogger>();  // depends on itself: resolution throws
    Engine::Di::ProjectContext::Set(&container);
    Engine::ConsoleCapture capture;
    Logger::Error("e", "C");
    // The message reaches the console exactly once through the fallback, and the resolution
    // failure does not escape to the code that logs.
    EXPECT_EQ(capture.Count("<color=#CE342A>[C]</color> e"), 1u);
}

}  // namespace
