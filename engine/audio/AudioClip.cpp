/*
 * Loads sound files into clips that own their mixer samples, and releases those samples with the
 * clip. Loading reports a failure to the console and returns null; with the audio state not open,
 * an existing file still gives a clip, but one without samples.
 */
#include "engine/audio/AudioClip.h"

#include "engine/audio/internal/AudioState.h"
#include "engine/core/Console.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <filesystem>
#include <system_error>

namespace Engine::Audio {

std::shared_ptr<AudioClip> AudioClip::LoadFromFile(const std::string& path) {
    // Drops the folder and the last extension: "sfx/door.open.wav" gives "door.open".
    const std::string name = std::filesystem::path(path).stem().string();
    Internal::AudioState& state = Internal::OpenState();
    if (!state.open) {
        std::error_code error;
        // The error_code overload reports failure without throwing, so a path that cannot be
        // examined counts as missing.
        if (!std::filesystem::is_regular_file(path, error)) {
            Console::Error("[Audio] No sound file " + path);
            return nullptr;
        }
        return std::make_shared<AudioClip>(name, nullptr);
    }
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (file == nullptr) {
        Console::Error("[Audio] Cannot open the sound " + path + ": " + SDL_GetError());
        return nullptr;
    }
    // The file is closed here: the mixer leaves it open on some of its decoding failures.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(file, 0);
    SDL_RWclose(file);
    if (chunk == nullptr) {
        Console::Error("[Audio] Cannot load the sound " + path + ": " + Mix_GetError());
        return nullptr;
    }
    return std::make_shared<AudioClip>(name, chunk);
}

AudioClip::AudioClip(std::string clipName, Mix_Chunk* samples) : name(std::move(clipName)), chunk(samples) {}

AudioClip::~AudioClip() {
    // A clip made while audio was not open has no samples to stop or free.
    if (chunk == nullptr) {
        return;
    }
    // The mixer must not read freed samples: channels still playing them stop first.
    if (Internal::OpenedState() != nullptr) {
        // Passing -1 changes nothing and returns the current number of channels.
        const int channels = Mix_AllocateChannels(-1);
        for (int channel = 0; channel < channels; ++channel) {
            if (Mix_GetChunk(channel) == chunk) {
                Mix_HaltChannel(channel);
            }
        }
    }
    Mix_FreeChunk(chunk);
}

}  // namespace Engine::Audio
