/*
 * Turns the argument list into either a filled set of options or a result that tells the caller to
 * stop and what to print. Parse walks the arguments once, left to right, and returns at the first
 * problem or help request, so anything after that point is not looked at. Plain numbers pass
 * through ParseNumber, endpoint options are judged by EndpointSettings and kept as text, and
 * Failure builds the error results. The caller tells the outcomes apart by whether options holds a
 * value.
 */
#include "app/CommandLine.h"

#include "game/core/Endpoints/EndpointSettings.h"

#include <charconv>
#include <string_view>

namespace App {
namespace {

// Accepts a number only if it fills the whole text: "12x" stops at the x and is refused, as are an
// empty text, a leading space or plus sign, a value too large for long, and "-5", which parses but
// is negative.
std::optional<long> ParseNumber(std::string_view text) {
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0) {
        return std::nullopt;
    }
    return value;
}

// Leaves options empty, which is what marks the result as a failure for the caller.
CommandLine Failure(const std::string& message) {
    CommandLine result;
    result.exitCode = 2;
    result.error = "client: " + message + "\n\n" + CommandLine::USAGE;
    return result;
}

}  // namespace

const char* const CommandLine::USAGE = R"(Usage: client [options]

Options:
  --headless               run without a window (SDL's dummy video driver)
  --frames N               stop after N frames
  --data-dir DIR           keep preferences, caches and settings in DIR
  --content-dir DIR        the game's content folder (UI, strings; default: the build's content/)
  --width N, --height N    window size in pixels (default 1280x720)
  --exit-wait SECONDS      how long quitting waits for a save in flight (0 to 30, default 3)
  --metaserver-url URL     metaserver base, e.g. http://127.0.0.1:8080
  --nakama-host HOST       game-server host
  --nakama-port PORT       game-server port
  --nakama-scheme SCHEME   http or https
  --nakama-key KEY         game-server client key
  --developer-widgets      show the developer widgets in the shelter: version overlay, backend host,
                           user, sample configuration, echo form, progress and interaction samples
  --help                   show this text

Endpoint options may also be written as --option=value, and read from endpoints.json in the data folder.
Plain http is used only with a loopback host (127.0.0.1, localhost, [::1]).
)";

CommandLine CommandLine::Parse(std::span<const std::string> args, std::string defaultContentDir) {
    CommandLineOptions options;
    options.contentDir = std::move(defaultContentDir);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const std::size_t equals = arg.find('=');
        // Without '=', equals is npos and substr returns the whole argument; "--width=800" gives
        // "--width".
        const std::string name = arg.substr(0, equals);
        // The option's value: after '=' or the next argument.
        auto value = [&]() -> std::optional<std::string> {
            if (equals != std::string::npos) {
                return arg.substr(equals + 1);
            }
            if (i + 1 >= args.size()) {
                return std::nullopt;
            }
            // Advances the loop's own index so the value is not read again as an option; each
            // branch must therefore call this at most once. arg still refers to the option itself
            // afterwards.
            return args[++i];
        };

        if (arg == "--help" || arg == "-h") {
            CommandLine result;
            result.output = USAGE;
            return result;
        }
        // Flags are compared as a whole argument, so "--headless=1" does not match here.
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--developer-widgets") {
            options.developerWidgets = true;
        } else if (name == "--frames" || name == "--width" || name == "--height") {
            const auto text = value();
            if (!text) {
                return Failure(name + " needs a value");
            }
            const auto number = ParseNumber(*text);
            if (!number) {
                return Failure(name + " needs a non-negative number, not '" + *text + "'");
            }
            if (name == "--frames") {
                options.frames = number;
            } else if (*number < 1 || *number > 16384) {
                // The range check comes before the cast below, so narrowing long to int cannot
                // lose anything.
                return Failure(name + " must be between 1 and 16384, not '" + *text + "'");
            } else {
                (name == "--width" ? options.width : options.height) = static_cast<int>(*number);
            }
        } else if (name == "--exit-wait") {
            const auto text = value();
            if (!text) {
                return Failure(name + " needs a value");
            }
            const auto number = ParseNumber(*text);
            // ParseNumber has already refused negatives, so only the upper bound is left to test.
            if (!number || *number > 30) {
                return Failure(name + " needs a number of seconds from 0 to 30, not '" + *text + "'");
            }
            options.exitWaitSeconds = static_cast<int>(*number);
        } else if (name == "--data-dir" || name == "--content-dir") {
            const auto dir = value();
            // "--data-dir=" yields an empty text rather than no value, so both cases are tested.
            if (!dir || dir->empty()) {
                return Failure(name + " needs a folder");
            }
            (name == "--data-dir" ? options.dataDir : options.contentDir) = *dir;
        } else if (Configs::EndpointSettings::CheckOption(name) !=
                   Configs::EndpointSettings::OptionCheck::NotAnEndpointOption) {
            const auto endpoint = value();
            if (!endpoint) {
                return Failure(name + " needs a value");
            }
            // Both spellings end in one form: "--nakama-port 80" and "--nakama-port=80" each
            // become "--nakama-port=80". The bare name only decided that this is an endpoint
            // option; this second check judges the value.
            const std::string option = name + "=" + *endpoint;
            if (Configs::EndpointSettings::CheckOption(option) !=
                Configs::EndpointSettings::OptionCheck::Valid) {
                // The key's value is never printed.
                return Failure(name == "--nakama-key"
                                   ? "--nakama-key needs a key of visible characters"
                                   : "invalid value for " + name + ": '" + *endpoint + "'");
            }
            // Repeated endpoint options are all kept in order, unlike the other settings, where
            // the last one overwrites.
            options.endpointArgs.push_back(option);
        } else {
            return Failure("unknown option '" + arg + "'");
        }
    }
    CommandLine result;
    result.options = std::move(options);
    return result;
}

}  // namespace App
