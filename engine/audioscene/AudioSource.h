#pragma once
#include "engine/audio/SoundVoice.h"
#include "engine/scene/Component.h"

#include <memory>

namespace Engine::Audio {
class AudioClip;
}

namespace Engine::AudioScene {

// A sound player on a game object: its clip at a volume, once or looping, started when the component
// is enabled when playOnAwake is set. Disabling or destroying the component ends its sound. Silent
// without an audio device (a looping clip still counts as playing). Main thread only.
class AudioSource final : public Engine::Scene::Component {
public:
    const std::shared_ptr<const Audio::AudioClip>& Clip() const { return clip; }
    void SetClip(std::shared_ptr<const Audio::AudioClip> value) { clip = std::move(value); }
    float Volume() const { return volume; }
    // 0..1, clamped; a playing sound follows.
    void SetVolume(float value);
    bool Loop() const { return loop; }
    void SetLoop(bool value) { loop = value; }
    bool PlayOnAwake() const { return playOnAwake; }
    void SetPlayOnAwake(bool value) { playOnAwake = value; }

    // Starts the clip from its beginning; nothing without a clip.
    void Play();
    void Stop();
    bool IsPlaying() const { return voice.IsPlaying(); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::shared_ptr<const Audio::AudioClip> clip;
    float volume = 1.0f;
    bool loop = false;
    bool playOnAwake = true;
    Audio::SoundVoice voice;
};

}  // namespace Engine::AudioScene
