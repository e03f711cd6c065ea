#pragma once
#include <cstdint>
#include <memory>

namespace Engine::Audio {

class AudioClip;

// One sound played on the device's mixer: a clip at a volume, once or looping. Stopping or destroying
// the voice ends its sound. A looping voice with nothing to hear (no device, a clip without samples)
// still counts as playing until stopped, so callers behave the same with and without sound; a
// one-shot one then ends at once. Main thread only.
class SoundVoice final {
public:
    SoundVoice() = default;
    ~SoundVoice();
    SoundVoice(const SoundVoice&) = delete;
    SoundVoice& operator=(const SoundVoice&) = delete;

    // Starts the clip from its beginning (a sound already playing on this voice ends first). Volume
    // 0..1, clamped. Null clip: stops.
    void Play(std::shared_ptr<const AudioClip> clip, float volume, bool loop);
    void Stop();
    bool IsPlaying() const;

    void SetVolume(float value);
    float Volume() const { return volume; }

private:
    std::shared_ptr<const AudioClip> clip;
    int channel = -1;
    std::uint64_t playId = 0;  // which of the channel's sounds is ours
    float volume = 1.0f;
    bool silentLoop = false;
};

}  // namespace Engine::Audio
