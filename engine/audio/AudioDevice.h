#pragma once

namespace Engine::Audio {

// The program's sound output: SDL's audio through SDL_mixer (44.1 kHz, stereo, 32 voices), opened on
// first use. Without a device (none on the machine, or a driver that cannot open) it says so once and
// every sound is silent; SDL's dummy driver (SDL_AUDIODRIVER=dummy, as tests run) opens and plays
// into nothing. Closed with the engine runtime. State of the current runtime; main thread only.
class AudioDevice final {
public:
    AudioDevice() = delete;

    // Opens the device when it was not tried yet; whether sound plays.
    static bool Open();
    static bool IsAvailable();
};

}  // namespace Engine::Audio
