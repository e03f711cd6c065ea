/*
 * Sends each console line to one process-wide sink and lets a capture stand in for that sink for a
 * while. Log, Warning and Error all pass through Write, which holds SinkMutex while the sink runs,
 * so a sink must not write to the console or call SetSink itself. ConsoleCapture installs a sink
 * that stores the line under the capture's own mutex and then forwards it to the sink it replaced,
 * which its destructor puts back. Nested captures must therefore be destroyed in reverse order of
 * creation.
 */
#include "engine/core/Console.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>

namespace Engine {
namespace {

// A function-local static is built on first use, so other static objects can log before main
// starts.
std::mutex& SinkMutex() {
    static std::mutex mutex;
    return mutex;
}

// Hands out a reference to the shared sink, so callers hold SinkMutex for as long as they use it.
Console::Sink& CurrentSink() {
    static Console::Sink sink = &Console::DefaultSink;
    return sink;
}

}  // namespace

std::string Console::RenderColourTags(std::string_view text, bool terminal) {
    static constexpr std::string_view OPEN = "<color=#";
    static constexpr std::string_view CLOSE = "</color>";
    std::string out;
    out.reserve(text.size() + 16);
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.substr(i, OPEN.size()) == OPEN) {
            // "#RRGGBB" or "#RRGGBBAA"; the alpha has no terminal form and is dropped.
            const std::size_t digits = i + OPEN.size();
            const std::size_t close = text.find('>', digits);
            // Without a closing '>' the length becomes 0, which fails the test below, and the text
            // is copied as it stands.
            const std::size_t length = close == std::string_view::npos ? 0 : close - digits;
            const std::string_view hex = text.substr(digits, length);
            const bool isHex = std::all_of(hex.begin(), hex.end(), [](char c) {
                return std::isxdigit(static_cast<unsigned char>(c)) != 0;
            });
            // These checks also keep std::stoul from throwing, as it sees six hex digits at least.
            // "4CA57D" becomes the colour parameters 76;165;125.
            if ((length == 6 || length == 8) && isHex) {
                if (terminal) {
                    const unsigned long rgb = std::stoul(std::string(hex.substr(0, 6)), nullptr, 16);
                    out += "\x1b[38;2;" + std::to_string((rgb >> 16) & 0xFF) + ";" +
                           std::to_string((rgb >> 8) & 0xFF) + ";" + std::to_string(rgb & 0xFF) + "m";
                }
                i = close + 1;
                continue;
            }
        }
        if (text.substr(i, CLOSE.size()) == CLOSE) {
            if (terminal) {
                // Resets the terminal to its default, so closing an inner tag does not bring back
                // an outer tag's colour.
                out += "\x1b[0m";
            }
            i += CLOSE.size();
            continue;
        }
        out += text[i++];
    }
    return out;
}

void Console::Log(std::string_view text) {
    Write(ConsoleLevel::Log, text);
}
void Console::Warning(std::string_view text) {
    Write(ConsoleLevel::Warning, text);
}
void Console::Error(std::string_view text) {
    Write(ConsoleLevel::Error, text);
}

void Console::Write(ConsoleLevel level, std::string_view text) {
    std::lock_guard lock(SinkMutex());
    // An empty sink is allowed and discards the line.
    if (CurrentSink()) {
        CurrentSink()(level, text);
    }
}

Console::Sink Console::SetSink(Sink sink) {
    std::lock_guard lock(SinkMutex());
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

void Console::DefaultSink(ConsoleLevel level, std::string_view text) {
    static const bool terminal = isatty(STDERR_FILENO) != 0;
    const char* prefix = level == ConsoleLevel::Warning ? "warning: "
                         : level == ConsoleLevel::Error ? "error: "
                                                        : "";
    const std::string line = RenderColourTags(text, terminal);
    std::fprintf(stderr, "%s%s\n", prefix, line.c_str());
}

struct ConsoleCapture::State {
    mutable std::mutex mutex;
    std::vector<ConsoleLine> lines;
};

ConsoleCapture::ConsoleCapture() : state(std::make_unique<State>()) {
    // The sink keeps this raw pointer, which stays valid because State lives on the heap until
    // after the destructor body has restored the previous sink.
    State* captured = state.get();
    // SetSink returns the old sink, so an empty one goes in first to learn where the new sink must
    // forward to.
    previous = Console::SetSink(nullptr);
    Console::Sink forward = previous;
    Console::SetSink([captured, forward](ConsoleLevel level, std::string_view text) {
        {
            // The lock ends with this block, before forwarding, so the previous sink runs without
            // the capture's mutex held.
            std::lock_guard lock(captured->mutex);
            captured->lines.push_back({level, std::string(text)});
        }
        if (forward) {
            forward(level, text);
        }
    });
}

ConsoleCapture::~ConsoleCapture() {
    // Waits for SinkMutex, so a line being written on another thread is finished before the state
    // is freed.
    Console::SetSink(std::move(previous));
}

std::vector<ConsoleLine> ConsoleCapture::Lines() const {
    std::lock_guard lock(state->mutex);
    return state->lines;
}

std::vector<std::string> ConsoleCapture::Texts() const {
    std::lock_guard lock(state->mutex);
    std::vector<std::string> texts;
    texts.reserve(state->lines.size());
    for (const ConsoleLine& line : state->lines) {
        texts.push_back(line.text);
    }
    return texts;
}

bool ConsoleCapture::Contains(std::string_view text) const {
    return Count(text) > 0;
}

std::size_t ConsoleCapture::Count(std::string_view text) const {
    std::lock_guard lock(state->mutex);
    return static_cast<std::size_t>(
        std::count_if(state->lines.begin(), state->lines.end(),
                      [text](const ConsoleLine& line) { return line.text.find(text) != std::string::npos; }));
}

void ConsoleCapture::Clear() {
    std::lock_guard lock(state->mutex);
    state->lines.clear();
}

}  // namespace Engine
