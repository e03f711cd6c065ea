/*
 * Makes one attempt to open the mixer for a runtime and closes it when that runtime's AudioState
 * is destroyed. OpenState makes the attempt and keeps its outcome in `tried` and `open`;
 * OpenedState only looks and never starts anything. SoundVoice uses both, so the first sound
 * played can be what opens the device.
 */
#include "engine/audio/AudioDevice.h"

#include "engine/audio/internal/AudioState.h"
#include "engine/core/Console.h"
#include "engine/core/Runtime.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <string>

namespace Engine::Audio {

namespace Internal {

namespace {
void QuitAudio() {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // With no subsystem left, SDL_Quit also frees SDL's own per-thread state (its error texts).
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
        SDL_Quit();
    }
}

constexpr int FREQUENCY = 44100;
constexpr int CHANNELS = 32;
constexpr int CHUNK_SIZE = 2048;
}  // namespace

AudioState::~AudioState() {
    if (open) {
        // Goes in the reverse order of opening: the mixer runs on SDL's audio subsystem, so that
        // goes last.
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        Mix_Quit();
        QuitAudio();
    }
}

AudioState& OpenState() {
    AudioState& state = Runtime::Current().Get<AudioState>();
    if (state.tried) {
        return state;
    }
    // Set before the attempt, so each failure below leaves the state tried but not open and later
    // calls return at once.
    state.tried = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Console::Warning(std::string("[Audio] No sound: ") + SDL_GetError());
        // The subsystem did not start, so there is no init for QuitAudio to balance.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
            SDL_Quit();
        }
        return state;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(FREQUENCY, MIX_DEFAULT_FORMAT, 2, CHUNK_SIZE) != 0) {
        Console::Warning(std::string("[Audio] No sound: ") + Mix_GetError());
        Mix_Quit();
        QuitAudio();
        return state;
    }
    Mix_AllocateChannels(CHANNELS);
    // Play ids start at 1, so 0 matches no voice's sound.
    state.channelPlays.assign(CHANNELS, 0);
    state.open = true;
    return state;
}

AudioState* OpenedState() {
    AudioState& state = Runtime::Current().Get<AudioState>();
    return state.open ? &state : nullptr;
}

}  // namespace Internal

bool AudioDevice::Open() {
    return Internal::OpenState().open;
}

bool AudioDevice::IsAvailable() {
    return Internal::OpenedState() != nullptr;
}

}  // namespace Engine::Audio
