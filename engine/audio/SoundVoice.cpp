/*
 * Plays a clip on a mixer channel and remembers the channel together with a play id taken from the
 * shared AudioState. The mixer hands finished channels to new sounds, so the voice touches its
 * channel only while channelPlays still holds its id. When nothing can be heard no channel is
 * kept, and silentLoop alone makes the voice count as playing.
 */
#include "engine/audio/SoundVoice.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/internal/AudioState.h"
#include "engine/core/Console.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace Engine::Audio {

namespace {
// Maps 0..1 to the mixer's whole steps up to 128: 0.5 gives 64.
int MixerVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}
}  // namespace

SoundVoice::~SoundVoice() {
    Stop();
}

void SoundVoice::Play(std::shared_ptr<const AudioClip> sound, float playVolume, bool loop) {
    Stop();
    if (sound == nullptr) {
        return;
    }
    // Keeps the samples alive while the mixer reads them.
    clip = std::move(sound);
    volume = std::clamp(playVolume, 0.0f, 1.0f);
    Internal::AudioState& state = Internal::OpenState();
    if (!state.open || !clip->HasSamples()) {
        silentLoop = loop;
        return;
    }
    Mix_Chunk* chunk = clip->Samples();
    // Channel -1 asks for any free one; -1 loops repeats without end, 0 plays once.
    const int played = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (played < 0 || played >= static_cast<int>(state.channelPlays.size())) {
        Console::Warning("[Audio] Cannot play " + clip->Name() + ": " + Mix_GetError());
        silentLoop = loop;
        return;
    }
    channel = played;
    playId = state.nextPlayId++;
    // Takes the channel over from the voice that had it before, whose id no longer matches.
    state.channelPlays[static_cast<std::size_t>(channel)] = playId;
    Mix_Volume(channel, MixerVolume(volume));
}

void SoundVoice::Stop() {
    silentLoop = false;
    if (channel >= 0) {
        Internal::AudioState* state = Internal::OpenedState();
        // If this voice had id 5 on channel 3 and a later sound got that channel as id 6, the ids
        // differ and the later sound plays on.
        if (state != nullptr && state->channelPlays[static_cast<std::size_t>(channel)] == playId) {
            Mix_HaltChannel(channel);
        }
        channel = -1;
    }
    clip.reset();
}

bool SoundVoice::IsPlaying() const {
    if (silentLoop) {
        return true;
    }
    if (channel < 0) {
        return false;
    }
    const Internal::AudioState* state = Internal::OpenedState();
    return state != nullptr && state->channelPlays[static_cast<std::size_t>(channel)] == playId &&
           Mix_Playing(channel) != 0;
}

void SoundVoice::SetVolume(float value) {
    volume = std::clamp(value, 0.0f, 1.0f);
    // A silent loop counts as playing but has no channel to set.
    if (IsPlaying() && channel >= 0) {
        Mix_Volume(channel, MixerVolume(volume));
    }
}

}  // namespace Engine::Audio
