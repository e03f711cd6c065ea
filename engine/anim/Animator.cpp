/*
 * Selects a sprite clip from parameters and turns elapsed time into a cell of the sprite sheet.
 * Setters only store values; Update picks the clip they select and moves its clock, and
 * CurrentFrame draws from the clip Update last settled on. A changed parameter therefore switches
 * the drawn clip at the next Update, while the facing is read live.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Engine::Anim {

Animator::Animator(std::shared_ptr<const ClipTable> table) : clips(std::move(table)) {
    // No parameter is set yet, so this starts the table's default clip, if it has one.
    playing = CurrentClip();
}

std::uint32_t Animator::StringToHash(std::string_view name) {
    // FNV-1a: cheap, and stable across runs and builds, so ids may be kept in content.
    std::uint32_t hash = 2166136261u;
    for (const char c : name) {
        // The cast keeps the hash of non-ASCII names the same whether plain char is signed or not.
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

Animator::Parameter* Animator::Find(std::uint32_t id) {
    for (auto& parameter : parameters) {
        if (parameter.id == id) {
            return &parameter;
        }
    }
    return nullptr;
}

const Animator::Parameter* Animator::Find(std::uint32_t id) const {
    return const_cast<Animator*>(this)->Find(id);
}

// The reference holds only until the next new parameter, which may reallocate the vector.
Animator::Parameter& Animator::FindOrAdd(std::uint32_t id) {
    if (auto* found = Find(id)) {
        return *found;
    }
    parameters.push_back(Parameter{id});
    return parameters.back();
}

void Animator::SetBool(std::uint32_t id, bool value) {
    FindOrAdd(id).boolValue = value;
}

bool Animator::GetBool(std::uint32_t id) const {
    const auto* parameter = Find(id);
    return parameter != nullptr && parameter->boolValue;
}

void Animator::SetFloat(std::uint32_t id, float value) {
    FindOrAdd(id).floatValue = value;
}

float Animator::GetFloat(std::uint32_t id) const {
    const auto* parameter = Find(id);
    return parameter != nullptr ? parameter->floatValue : 0.0f;
}

const Clip* Animator::CurrentClip() const {
    if (clips == nullptr) {
        return nullptr;
    }
    // Table order is priority: the first clip with any true parameter wins, even if later clips
    // match too.
    for (const auto& clip : clips->Clips()) {
        for (const auto id : clip.whenIds) {
            if (GetBool(id)) {
                return &clip;
            }
        }
    }
    return clips->DefaultClip();
}

void Animator::Update(float deltaSeconds) {
    const Clip* selected = CurrentClip();
    if (selected != playing) {
        playing = selected;
        clipTime = 0.0f;
        // The delta is not added on a switch, so the new clip starts exactly at time 0.
        return;
    }
    clipTime += deltaSeconds;
}

Facing Animator::CurrentFacing() const {
    if (clips == nullptr) {
        return Facing::Down;
    }
    return ClipTable::FacingOf(GetFloat(clips->FacingXId()), GetFloat(clips->FacingYId()));
}

int Animator::CurrentFrame() const {
    if (playing == nullptr) {
        return -1;
    }
    const int index = static_cast<int>(std::floor(clipTime * playing->framesPerSecond));
    // At 8 frames per second, 0.5 s gives index 4. With 3 frames, a looping clip shows 4 % 3 = 1
    // and a non-looping one holds its last frame, 2.
    const int frame = playing->loop ? index % playing->frameCount : std::min(index, playing->frameCount - 1);
    return clips->Cell(*playing, CurrentFacing(), frame);
}

}  // namespace Engine::Anim
