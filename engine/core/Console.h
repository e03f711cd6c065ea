#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class ConsoleLevel { Log, Warning, Error };

struct ConsoleLine {
    ConsoleLevel level = ConsoleLevel::Log;
    std::string text;
};

// The engine console: ordinary, warning and error lines, each written exactly as given (rich-text
// colour tags such as "<color=#4CA57D>" are part of the text). Callable from any thread; lines from
// different threads never interleave.
class Console final {
public:
    using Sink = std::function<void(ConsoleLevel, std::string_view)>;

    static void Log(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(ConsoleLevel level, std::string_view text);

    // Replaces where lines go and returns the previous sink. The default sink prints to stderr, with
    // the colour tags as terminal colours when stderr is a terminal and without them otherwise.
    static Sink SetSink(Sink sink);
    static void DefaultSink(ConsoleLevel level, std::string_view text);

    // text with each "<color=#RRGGBB>" (or "#RRGGBBAA") and "</color>" turned into 24-bit ANSI colour
    // escapes when terminal, else removed. Anything else, malformed tags included, stays as written.
    static std::string RenderColourTags(std::string_view text, bool terminal);
};

// Collects every console line written while it lives, and still prints them. For tests.
class ConsoleCapture final {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    std::vector<ConsoleLine> Lines() const;
    std::vector<std::string> Texts() const;
    // Whether some line contains text as a substring.
    bool Contains(std::string_view text) const;
    // How many lines contain text as a substring.
    std::size_t Count(std::string_view text) const;
    void Clear();

private:
    struct State;
    std::unique_ptr<State> state;
    Console::Sink previous;
};

}  // namespace Engine
