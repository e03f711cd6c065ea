/*
 * Writes a new sibling file, makes it durable and swaps it in with a rename, so the target's own
 * bytes are never edited in place. Until the rename succeeds, a failure removes the temporary and
 * throws. The text overload hands its characters to the byte overload, so both take the same path.
 */
#include "engine/platform/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace Engine::Platform {
namespace {

// Takes the error number as an argument because cleanup calls made before the throw can overwrite
// errno.
std::runtime_error SystemError(const std::string& what, const std::filesystem::path& file, int error) {
    return std::runtime_error(what + " " + file.string() + ": " + std::strerror(error));
}

}  // namespace

void AtomicFile::Write(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
    // The temporary shares the target's folder because rename cannot cross file systems.
    std::string pattern = target.string() + ".tmp-XXXXXX";
    // mkostemp writes the chosen name back into its argument, so it needs a writable,
    // null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int descriptor = ::mkostemp(name.data(), O_CLOEXEC);
    if (descriptor < 0) {
        throw SystemError("cannot create a temporary file for", target, errno);
    }
    const std::filesystem::path temporary(name.data());
    // For failures while the descriptor is still open; it throws, so control does not come back to
    // the caller.
    auto fail = [&](const std::string& what) {
        const int error = errno;
        ::close(descriptor);
        ::unlink(temporary.c_str());
        throw SystemError(what, target, error);
    };

    std::size_t written = 0;
    // write may accept fewer bytes than asked: after 6 of 10, the next call starts at offset 6 and
    // asks for 4. Empty input skips the loop and yields an empty file.
    while (written < bytes.size()) {
        const ssize_t result = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (result < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail("cannot write");
        }
        written += static_cast<std::size_t>(result);
    }
    // Flushed before the rename; otherwise a power cut could leave the new name pointing at
    // incomplete data.
    if (::fsync(descriptor) != 0) {
        fail("cannot flush");
    }
    // Does not go through fail, which would close the descriptor a second time.
    if (::close(descriptor) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw SystemError("cannot close", target, error);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw SystemError("cannot replace", target, error);
    }
    // The rename is done; a folder that cannot be flushed only weakens what a power cut may undo.
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    const int folderDescriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderDescriptor >= 0) {
        ::fsync(folderDescriptor);
        ::close(folderDescriptor);
    }
}

void AtomicFile::Write(const std::filesystem::path& target, std::string_view text) {
    Write(target, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace Engine::Platform
