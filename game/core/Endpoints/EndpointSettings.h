#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace Configs {

// The endpoints of the two servers. The build's defaults hold unless the settings file or the
// command line overrides them; both are applied once at start-up, before any client is created.
struct EndpointValues {
    std::string backendHost;
    std::string backendProtocol;  // scheme of the game-server client
    std::string metaserverHost;   // host, or host:port
    std::string metaserverScheme;
    std::string nakamaApiHost;
    std::int32_t nakamaPort = 0;
    std::string nakamaKey;  // client key of the game server; never written to any log
};

// Loads endpoint overrides. Settings file "endpoints.json" in the persistent data folder:
//     {"metaserverUrl": "http://127.0.0.1:8080", "nakamaHost": "127.0.0.1", "nakamaPort": 7350,
//      "nakamaScheme": "http", "nakamaKey": "...", "backendHost": "..."}
// Command-line options, which win over the file: --metaserver-url=URL, --nakama-host=HOST,
// --nakama-port=PORT, --nakama-scheme=http|https, --nakama-key=KEY. Every value is checked (scheme
// http or https, a host without path or credentials, a port 1..65535, a key of visible characters);
// a rejected value is reported and the earlier one stays. Main thread, at start-up.
class EndpointSettings final {
public:
    static constexpr std::string_view FILE_NAME = "endpoints.json";
    static constexpr std::string_view TAG = "EndpointSettings";

    static const EndpointValues& Current();
    static EndpointValues Defaults();

    // What an argument is to the endpoint options.
    enum class OptionCheck {
        NotAnEndpointOption,
        Valid,
        Invalid,  // an endpoint option without a value or with one that would be rejected
    };

    // The settings file of dataFolder, then the options among args (others are left alone). Then
    // plain http (and ws) to a host other than this machine's loopback is turned into https, and
    // every setting that differs from the build's is logged (the key only by name).
    static void Apply(const std::filesystem::path& dataFolder, std::span<const std::string> args);
    // A missing file changes nothing and is not an error; false when the file cannot be read.
    static bool LoadFile(const std::filesystem::path& file);
    // Whether the argument was one of the endpoint options (accepted or rejected).
    static bool ApplyOption(std::string_view argument);
    // Checks an argument without applying it.
    static OptionCheck CheckOption(std::string_view argument);
};

}  // namespace Configs
