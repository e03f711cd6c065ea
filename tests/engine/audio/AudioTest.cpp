/*
 * Checks loading a WAV file into a clip, playing it through voices, and the audio source component
 * that plays it in a scene. Each test that needs a sound writes a short tone into a temporary
 * folder. The audio driver is chosen through an environment variable, which has to be set before
 * the runtime or frame harness is created. A driver name that does not exist stands for a machine
 * without a sound device.
 */
#include "engine/audio/AudioClip.h"

#include "engine/audio/AudioDevice.h"
#include "engine/audio/SoundVoice.h"
#include "engine/audioscene/AudioSource.h"
#include "engine/core/Runtime.h"
#include "engine/scene/GameObject.h"
#include "tests/support/FrameHarness.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Audio {
namespace {

// A mono 16-bit WAV file of a quiet tone.
std::string WriteTone(const TestSupport::TempFolder& folder, double seconds = 0.25) {
    constexpr std::uint32_t RATE = 22050;
    // The fraction is cut off: 22050 * 0.25 = 5512.5 gives 5512 samples.
    const auto count = static_cast<std::uint32_t>(RATE * seconds);
    std::vector<std::int16_t> samples(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        // A peak of 3000 stays far inside the 16-bit limit of 32767, so the cast cannot overflow.
        samples[i] = static_cast<std::int16_t>(3000.0 * std::sin(2.0 * 3.14159265 * 440.0 * i / RATE));
    }
    const std::string path = (folder.Path() / "tone.wav").string();
    std::ofstream out(path, std::ios::binary);
    // Writes the bytes in the machine's own order. WAV fields are little-endian, so the file is
    // valid only when written on a little-endian machine.
    const auto put32 = [&out](std::uint32_t value) { out.write(reinterpret_cast<const char*>(&value), 4); };
    const auto put16 = [&out](std::uint16_t value) { out.write(reinterpret_cast<const char*>(&value), 2); };
    const std::uint32_t bytes = count * 2;
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36, plus the samples.
    put32(36 + bytes);
    out.write("WAVEfmt ", 8);
    put32(16);
    put16(1);  // PCM
    put16(1);  // mono
    put32(RATE);
    // Bytes per second: one channel of 2 bytes per sample. The next field is the 2 bytes of one
    // sample frame, and then come the 16 bits per sample.
    put32(RATE * 2);
    put16(2);
    put16(16);
    out.write("data", 4);
    put32(bytes);
    out.write(reinterpret_cast<const char*>(samples.data()), bytes);
    return path;
}

// Names an audio driver for the runtime's device, and restores the previous one.
class AudioDriver final {
public:
    explicit AudioDriver(const char* name) {
        if (const char* current = std::getenv("SDL_AUDIODRIVER")) {
            // Copied into a string because the pointer from getenv may no longer be valid after
            // setenv.
            previous = current;
        }
        setenv("SDL_AUDIODRIVER", name, 1);
    }
    ~AudioDriver() {
        if (previous) {
            setenv("SDL_AUDIODRIVER", previous->c_str(), 1);
        } else {
            // The variable was not set before, so it is removed again and not left empty.
            unsetenv("SDL_AUDIODRIVER");
        }
    }

private:
    std::optional<std::string> previous;
};

// A runtime whose device plays into SDL's dummy driver, and a clip loaded there.
struct DummyAudio {
    // The order of the members matters. The driver is named before the runtime starts, and the
    // folder exists before the tone is written into it. Destruction runs in reverse, so the clip
    // goes before the runtime and the old driver name returns last.
    AudioDriver driver{"dummy"};
    Runtime runtime;
    TestSupport::TempFolder folder;
    std::shared_ptr<AudioClip> clip = AudioClip::LoadFromFile(WriteTone(folder));
};

TEST(Audio, LoopingVoicePlaysUntilStoppedAndOthersKeepTheirSound) {
    const DummyAudio audio;
    const auto& clip = audio.clip;
    ASSERT_NE(clip, nullptr);
    ASSERT_TRUE(AudioDevice::IsAvailable());
    EXPECT_TRUE(clip->HasSamples());
    EXPECT_EQ(clip->Name(), "tone");

    SoundVoice first;
    SoundVoice second;
    first.Play(clip, 0.5f, true);
    second.Play(clip, 2.0f, true);
    EXPECT_TRUE(first.IsPlaying());
    EXPECT_TRUE(second.IsPlaying());
    // A volume of 2.0 is limited to 1.0.
    EXPECT_FLOAT_EQ(second.Volume(), 1.0f);

    first.Stop();
    EXPECT_FALSE(first.IsPlaying());
    EXPECT_TRUE(second.IsPlaying());

    // Playing again restarts on this voice without a second sound.
    second.Play(clip, 0.5f, true);
    EXPECT_TRUE(second.IsPlaying());
    second.Stop();
    EXPECT_FALSE(second.IsPlaying());
}

TEST(Audio, VoiceKeepsItsClipWhilePlayingIt) {
    // Not const, unlike in the other tests, so that the clip can be moved out and the local
    // pointer can be reset while the voice plays.
    DummyAudio audio;
    auto clip = std::move(audio.clip);
    ASSERT_NE(clip, nullptr);
    SoundVoice voice;
    voice.Play(clip, 1.0f, true);
    EXPECT_TRUE(voice.IsPlaying());
    clip.reset();
    EXPECT_TRUE(voice.IsPlaying());
    voice.Stop();
    EXPECT_FALSE(voice.IsPlaying());
}

TEST(Audio, MissingOrMalformedFileGivesNoClip) {
    const DummyAudio audio;
    const auto& folder = audio.folder;
    EXPECT_EQ(AudioClip::LoadFromFile((folder.Path() / "missing.wav").string()), nullptr);
    const std::string junk = (folder.Path() / "junk.wav").string();
    std::ofstream(junk) << "not a sound";
    EXPECT_EQ(AudioClip::LoadFromFile(junk), nullptr);
}

// A valid file still gives a clip without a device, only one with no samples. A loop reports
// playing until it is stopped, so code that asks about its state behaves the same with or without
// sound, while a single sound counts as over at once.
TEST(Audio, WithoutADeviceSoundsAreSilentButLoopsStillCountAsPlaying) {
    const AudioDriver driver("no-such-driver");
    const Runtime runtime;
    const TestSupport::TempFolder folder;
    const auto clip = AudioClip::LoadFromFile(WriteTone(folder));
    ASSERT_NE(clip, nullptr);
    EXPECT_FALSE(AudioDevice::IsAvailable());
    EXPECT_FALSE(clip->HasSamples());

    SoundVoice loop;
    loop.Play(clip, 1.0f, true);
    EXPECT_TRUE(loop.IsPlaying());
    loop.Stop();
    EXPECT_FALSE(loop.IsPlaying());

    SoundVoice once;
    once.Play(clip, 1.0f, false);
    EXPECT_FALSE(once.IsPlaying());
}

TEST(AudioSource, PlaysOnEnableWhenAskedAndStopsWhenDisabled) {
    const AudioDriver driver("dummy");
    TestSupport::FrameHarness harness;
    const TestSupport::TempFolder folder;
    const auto clip = AudioClip::LoadFromFile(WriteTone(folder));
    ASSERT_NE(clip, nullptr);

    auto& object = Scene::GameObject::Create("Zone");
    // The object is inactive while the component is set up. Activating it afterwards enables the
    // source with its clip and loop already in place.
    object.SetActive(false);
    auto& source = object.AddComponent<AudioScene::AudioSource>();
    source.SetClip(clip);
    source.SetLoop(true);
    object.SetActive(true);
    EXPECT_TRUE(source.IsPlaying());

    source.SetEnabled(false);
    EXPECT_FALSE(source.IsPlaying());
    source.SetEnabled(true);
    EXPECT_TRUE(source.IsPlaying());

    auto& quiet = Scene::GameObject::Create("Quiet").AddComponent<AudioScene::AudioSource>();
    quiet.SetPlayOnAwake(false);
    quiet.SetClip(clip);
    quiet.SetLoop(true);
    EXPECT_FALSE(quiet.IsPlaying());
    quiet.Play();
    EXPECT_TRUE(quiet.IsPlaying());
    Scene::GameObject::Destroy(quiet.gameObject());
    // The step lets the destruction of the quiet object take effect. The other source must go on
    // playing through it.
    harness.Step();
    EXPECT_TRUE(source.IsPlaying());
}

}  // namespace
}  // namespace Engine::Audio
