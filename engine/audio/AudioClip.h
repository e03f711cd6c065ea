#pragma once
#include <memory>
#include <string>

struct Mix_Chunk;

namespace Engine::Audio {

// A sound's samples, decoded into the device's format (WAV or OGG Vorbis). Shared by the voices that
// play it; it stops them when it goes. Main thread only.
class AudioClip final {
public:
    // Null with a console error when the file cannot be read or decoded. Without an audio device the
    // file is only checked to be there: the clip has no samples and plays silently.
    static std::shared_ptr<AudioClip> LoadFromFile(const std::string& path);

    AudioClip(std::string clipName, Mix_Chunk* samples);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& Name() const { return name; }
    bool HasSamples() const { return chunk != nullptr; }
    // For SoundVoice.
    Mix_Chunk* Samples() const { return chunk; }

private:
    std::string name;
    Mix_Chunk* chunk = nullptr;
};

}  // namespace Engine::Audio
