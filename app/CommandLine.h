#pragma once
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace App {

// What the client was asked to do on its command line.
struct CommandLineOptions {
    bool headless = false;
    std::optional<long> frames;
    std::string dataDir;
    std::string contentDir;
    int width = 1280;
    int height = 720;
    // How long the exit waits for work still in flight at the quit (the shelter's save), in seconds.
    int exitWaitSeconds = 3;
    std::vector<std::string> endpointArgs;  // each as "--option=value", already checked
    bool developerWidgets = false;
};

// The outcome of reading the command line: options to run with, or an exit code and the text to
// print (the usage on --help to standard output; an error followed by the usage to standard error).
struct CommandLine {
    std::optional<CommandLineOptions> options;
    int exitCode = 0;
    std::string output;
    std::string error;

    static const char* const USAGE;

    // args without the program name. An unknown option, a missing or malformed value, or an
    // endpoint option whose value the endpoint settings would reject is an error (exit code 2).
    static CommandLine Parse(std::span<const std::string> args, std::string defaultContentDir);
};

}  // namespace App
