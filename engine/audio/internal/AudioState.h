#pragma once
// Shared by engine_audio's own sources only.
#include <cstdint>
#include <vector>

namespace Engine::Audio::Internal {

// The mixer of one runtime. Each mixer channel remembers which voice's sound it plays, so that a voice
// whose sound ended and whose channel went to another sound neither reports nor stops that one.
struct AudioState {
    AudioState() = default;
    ~AudioState();
    AudioState(const AudioState&) = delete;
    AudioState& operator=(const AudioState&) = delete;

    bool tried = false;
    bool open = false;
    std::vector<std::uint64_t> channelPlays;  // per channel: the play id of its latest sound
    std::uint64_t nextPlayId = 1;
};

// The current runtime's mixer, opened when it was not tried yet.
AudioState& OpenState();
// The current runtime's mixer when it is open; null otherwise (nothing is opened).
AudioState* OpenedState();

}  // namespace Engine::Audio::Internal
