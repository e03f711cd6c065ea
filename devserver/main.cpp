// The devserver program: the local metaserver and game server side by side on 127.0.0.1, for local play
// and for tests that run it as a child process. It prints one line with both addresses once both serve,
// then runs until SIGINT or SIGTERM, or until its standard input (a pipe or a terminal) is closed.

#include "devserver/gameserver/GameServer.h"
#include "devserver/metaserver/Metaserver.h"

#include <nlohmann/json.hpp>

#include <poll.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifndef DEVSERVER_CONTENT_DIR
#error "DEVSERVER_CONTENT_DIR must name the built content folder"
#endif

namespace {

constexpr const char* USAGE =
    "usage: devserver [--meta-port N] [--game-port N] [--content DIR] [--ready-after N]\n"
    "                 [--session-lifetime S] [--refresh-lifetime S]\n"
    "                 [--latency MS] [--jitter MS] [--loss PERCENT] [--server-wall X,Y,W,H]...\n"
    "\n"
    "Serves the local metaserver (http://127.0.0.1:PORT/api/v1) and game server (127.0.0.1:PORT) on\n"
    "127.0.0.1 only. Once both serve it prints one line:\n"
    "  devserver metaserver=http://127.0.0.1:PORT gameserver=127.0.0.1:PORT\n"
    "and runs until SIGINT or SIGTERM, or until its standard input is closed when that is a pipe or a\n"
    "terminal (a parent that dies takes the devserver with it; /dev/null or a file is not watched).\n"
    "\n"
    "  --meta-port N    metaserver port; 0 (default) picks a free one\n"
    "  --game-port N    game server port; 0 (default) picks a free one\n"
    "  --content DIR    content folder: theme, catalog, bundles and config/ (default: " DEVSERVER_CONTENT_DIR
    ")\n"
    "  --ready-after N  status polls answered \"queued\" before a matchmaking ticket is ready (default 1)\n"
    "  --session-lifetime S  seconds a session token lasts (default 3600; a real server's is 60)\n"
    "  --refresh-lifetime S  seconds a refresh token lasts (default 7200; a real server's is 3600)\n"
    "  --latency MS     game-server socket: every message waits MS milliseconds each way (default 0)\n"
    "  --jitter MS      game-server socket: plus a random part of up to MS either way, order kept (default "
    "0)\n"
    "  --loss PERCENT   game-server socket: share of inputs in and of delta updates out that is lost "
    "(default 0)\n"
    "  --server-wall X,Y,W,H  a wall only the game server knows (lower-left corner, size; world units);\n"
    "                   players stop at it, clients do not know it; may be given more than once\n"
    "  --help           this text\n";

struct CommandLine {
    int metaPort = 0;
    int gamePort = 0;
    std::filesystem::path content = DEVSERVER_CONTENT_DIR;
    int readyAfter = 1;
    std::optional<int> sessionLifetime;  // the server's defaults when not given
    std::optional<int> refreshLifetime;
    Devserver::LinkConditions link;
    std::vector<Devserver::ServerWall> walls;
    bool help = false;
};

std::optional<int> ParseNumber(std::string_view text, int max) {
    if (text.empty() || text.size() > 9) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value <= max ? std::optional<int>(value) : std::nullopt;
}

// "X,Y,W,H" with a positive width and height, or nothing.
std::optional<Devserver::ServerWall> ParseWall(std::string_view text) {
    double values[4] = {};
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t end = i < 3 ? text.find(',', start) : text.size();
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string part(text.substr(start, end - start));
        char* stop = nullptr;
        values[i] = std::strtod(part.c_str(), &stop);
        if (part.empty() || stop != part.c_str() + part.size() || !std::isfinite(values[i])) {
            return std::nullopt;
        }
        start = end + 1;
    }
    if (values[2] <= 0.0 || values[3] <= 0.0) {
        return std::nullopt;
    }
    return Devserver::ServerWall{values[0], values[1], values[2], values[3]};
}

// The options, or nothing after an error message on stderr.
std::optional<CommandLine> Parse(int argc, char** argv) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--help" || option == "-h") {
            line.help = true;
            continue;
        }
        if (i + 1 >= argc) {
            std::cerr << "devserver: " << option << " needs a value (see --help)\n";
            return std::nullopt;
        }
        const std::string_view value = argv[++i];
        std::optional<int> number;
        if (option == "--meta-port" && (number = ParseNumber(value, 65535))) {
            line.metaPort = *number;
        } else if (option == "--game-port" && (number = ParseNumber(value, 65535))) {
            line.gamePort = *number;
        } else if (option == "--ready-after" && (number = ParseNumber(value, 1000000))) {
            line.readyAfter = *number;
        } else if (option == "--session-lifetime" && (number = ParseNumber(value, 100000000)) &&
                   *number > 0) {
            line.sessionLifetime = *number;
        } else if (option == "--refresh-lifetime" && (number = ParseNumber(value, 100000000)) &&
                   *number > 0) {
            line.refreshLifetime = *number;
        } else if (option == "--latency" && (number = ParseNumber(value, 60000))) {
            line.link.latencyMillis = *number;
        } else if (option == "--jitter" && (number = ParseNumber(value, 60000))) {
            line.link.jitterMillis = *number;
        } else if (option == "--loss" && (number = ParseNumber(value, 100))) {
            line.link.lossPercent = *number;
        } else if (option == "--server-wall" && ParseWall(value)) {
            line.walls.push_back(*ParseWall(value));
        } else if (option == "--content") {
            line.content = std::filesystem::path(value);
        } else {
            std::cerr << "devserver: bad option or value: " << option << " " << value << " (see --help)\n";
            return std::nullopt;
        }
    }
    return line;
}

// Whether the end of standard input means "stop": true for a pipe, a socket or a terminal.
bool StdinIsWatched() {
    struct stat info {};
    if (fstat(STDIN_FILENO, &info) != 0) {
        return false;
    }
    return S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) || isatty(STDIN_FILENO) == 1;
}

// Blocks until SIGINT or SIGTERM arrives (delivered through `signals`) or the watched stdin closes.
void WaitForShutdown(int signals, bool watchStdin) {
    while (true) {
        pollfd fds[2] = {{signals, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        const int ready = poll(fds, watchStdin ? 2 : 1, -1);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            std::perror("devserver: poll");
            return;
        }
        if (fds[0].revents != 0) {
            signalfd_siginfo info{};
            if (read(signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
                std::cerr << "devserver: signal " << info.ssi_signo << ", stopping\n";
            }
            return;
        }
        if (watchStdin && fds[1].revents != 0) {
            char buffer[256];
            const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
            if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) {
                std::cerr << "devserver: standard input closed, stopping\n";
                return;
            }
        }
    }
}

// The result the metaserver keeps for a raid its player left: a left match counts as an extraction,
// a lost connection as a disconnection; this stand-in awards nothing.
nlohmann::json RaidResultOfLeave(bool connectionLost) {
    return {{"outcome", connectionLost ? "disconnected" : "extracted"},
            {"kills", 0},
            {"xp_gained", 0},
            {"coins_gained", 0}};
}

// Clears the game server's way to the metaserver when it goes out of scope.
struct KeeperReset {
    std::atomic<Devserver::Meta::Metaserver*>& keeper;
    ~KeeperReset() { keeper = nullptr; }
};

}  // namespace

int main(int argc, char** argv) {
    const auto line = Parse(argc, argv);
    if (!line) {
        return 2;
    }
    if (line->help) {
        std::cout << USAGE;
        return 0;
    }

    // Signals are taken through a descriptor: block them before any server thread exists, so that every
    // thread inherits the mask and none of them is interrupted. A peer that closes its socket mid-reply
    // must not end the process either.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    if (sigprocmask(SIG_BLOCK, &stopSignals, nullptr) != 0) {
        std::perror("devserver: sigprocmask");
        return 1;
    }
    std::signal(SIGPIPE, SIG_IGN);
    const int signals = signalfd(-1, &stopSignals, SFD_CLOEXEC);
    if (signals < 0) {
        std::perror("devserver: signalfd");
        return 1;
    }

    try {
        Devserver::GameServerSettings gameSettings;
        gameSettings.port = static_cast<std::uint16_t>(line->gamePort);
        gameSettings.configDirectory = line->content / "config";
        gameSettings.link = line->link;
        gameSettings.serverWalls = line->walls;
        if (line->sessionLifetime) {
            gameSettings.sessionTokenLifetimeSeconds = *line->sessionLifetime;
        }
        if (line->refreshLifetime) {
            gameSettings.refreshTokenLifetimeSeconds = *line->refreshLifetime;
        }
        // The game server reports each raid left to the metaserver, which keeps its result.
        std::atomic<Devserver::Meta::Metaserver*> resultsKeeper{nullptr};
        gameSettings.onRaidLeft = [&resultsKeeper](const std::string& raidSessionId, bool connectionLost) {
            if (Devserver::Meta::Metaserver* keeper = resultsKeeper.load()) {
                keeper->RecordRaidResult(raidSessionId, RaidResultOfLeave(connectionLost));
            }
        };
        Devserver::GameServer gameServer(std::move(gameSettings));
        gameServer.Start();

        Devserver::Meta::MetaserverOptions metaOptions;
        metaOptions.port = line->metaPort;
        metaOptions.contentDir = line->content;
        metaOptions.readyAfterPolls = line->readyAfter;
        metaOptions.gameServerPort = gameServer.Port();
        metaOptions.matchIdForLocation = [&gameServer](const std::string& locationSlug) {
            return gameServer.MatchIdFor(locationSlug);
        };
        Devserver::Meta::Metaserver metaserver(std::move(metaOptions));
        resultsKeeper = &metaserver;
        // Gone before the metaserver is (the game server may still report while unwinding).
        const KeeperReset keeperReset{resultsKeeper};
        metaserver.Start();

        std::cout << "devserver metaserver=" << metaserver.Origin()
                  << " gameserver=127.0.0.1:" << gameServer.Port() << std::endl;

        WaitForShutdown(signals, StdinIsWatched());
        metaserver.Stop();  // first: its accepts ask the game server for matches
        gameServer.Stop();
    } catch (const std::exception& error) {
        std::cerr << "devserver: " << error.what() << "\n";
        close(signals);
        return 1;
    }
    close(signals);
    return 0;
}
