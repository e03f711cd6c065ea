#pragma once
#include "engine/anim/ClipTable.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace Engine::Anim {

// The animator of one sprite layer: named bool and float parameters (keyed by the hash of their
// names, which callers compute once), and the clip of its table that the parameters select, played
// on its own time. A parameter that was never set reads false or 0. Without a clip table it only
// keeps parameters. Main thread only.
class Animator final {
public:
    Animator() = default;
    explicit Animator(std::shared_ptr<const ClipTable> clips);

    // The id of a parameter name: stable for the whole process, the same for every animator.
    static std::uint32_t StringToHash(std::string_view name);

    void SetBool(std::uint32_t id, bool value);
    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
    bool GetBool(std::uint32_t id) const;
    bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
    void SetFloat(std::uint32_t id, float value);
    void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
    float GetFloat(std::uint32_t id) const;
    float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }

    // Advances the playing clip by deltaSeconds; a change of clip restarts at its first frame.
    void Update(float deltaSeconds);

    const ClipTable* Clips() const { return clips.get(); }
    // The clip the parameters select now (null without a table or when no clip matches).
    const Clip* CurrentClip() const;
    Facing CurrentFacing() const;
    // The sprite-sheet frame to draw now; -1 when no clip is playing.
    int CurrentFrame() const;

private:
    struct Parameter {
        std::uint32_t id = 0;
        bool boolValue = false;
        float floatValue = 0.0f;
    };
    Parameter* Find(std::uint32_t id);
    const Parameter* Find(std::uint32_t id) const;
    Parameter& FindOrAdd(std::uint32_t id);

    std::shared_ptr<const ClipTable> clips;
    std::vector<Parameter> parameters;  // few per layer: a linear search beats hashing
    const Clip* playing = nullptr;
    float clipTime = 0.0f;
};

}  // namespace Engine::Anim
