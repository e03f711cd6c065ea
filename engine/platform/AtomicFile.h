#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace Engine::Platform {

// Replaces a file as a whole: the bytes go to a temporary file beside the target, which is flushed to
// the disk and then renamed over the target, and the folder is flushed so that the rename itself
// survives a power cut. A reader, or the next start after a crash, sees either the old file or the
// new one, never a part of it. The folder must exist.
class AtomicFile final {
public:
    AtomicFile() = delete;

    // Throws std::runtime_error (target unchanged, no temporary left) when the file cannot be written.
    static void Write(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);
    static void Write(const std::filesystem::path& target, std::string_view text);
};

}  // namespace Engine::Platform
