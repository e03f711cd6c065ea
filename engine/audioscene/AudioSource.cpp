/*
 * Hands the component's settings to its one voice: a new volume reaches a playing sound, while a
 * new clip or loop setting waits for the next Play.
 */
#include "engine/audioscene/AudioSource.h"

#include "engine/audio/AudioClip.h"

#include <algorithm>

namespace Engine::AudioScene {

void AudioSource::SetVolume(float value) {
    volume = std::clamp(value, 0.0f, 1.0f);
    voice.SetVolume(volume);
}

void AudioSource::Play() {
    // The voice is left alone here, so a sound already playing goes on.
    if (clip == nullptr) {
        return;
    }
    voice.Play(clip, volume, loop);
}

void AudioSource::Stop() {
    voice.Stop();
}

void AudioSource::OnEnable() {
    if (playOnAwake) {
        Play();
    }
}

void AudioSource::OnDisable() {
    voice.Stop();
}

}  // namespace Engine::AudioScene
