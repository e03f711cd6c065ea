/*
 * Reads a clip table from JSON and maps a clip, a facing and a frame to a cell number of the
 * sprite sheet. Parse checks the clips as it goes and returns a table only once the whole text has
 * been accepted. It hashes parameter names with the Animator's own function, so selecting a clip
 * later compares numbers instead of text.
 */
#include "engine/anim/ClipTable.h"

#include "engine/anim/Animator.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace Engine::Anim {

namespace {

std::string RequiredText(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string() || found->get<std::string>().empty()) {
        throw ClipTableError(std::string("clip table: missing text \"") + key + "\"");
    }
    return found->get<std::string>();
}

// The caller sets the lower bound: "row" and "firstFrame" may be 0, while "columns" and "frames"
// start at 1. A missing key gives the fallback.
int PositiveInt(const nlohmann::json& object, const char* key, int fallback, int minimum) {
    const auto found = object.find(key);
    if (found == object.end()) {
        return fallback;
    }
    if (!found->is_number_integer() || found->get<int>() < minimum) {
        throw ClipTableError(std::string("clip table: \"") + key +
                             "\" must be a whole number >= " + std::to_string(minimum));
    }
    return found->get<int>();
}

}  // namespace

ClipTable ClipTable::Parse(std::string_view json) {
    // The last argument turns parse exceptions off; malformed text comes back as a discarded
    // value, tested next.
    const auto root = nlohmann::json::parse(json, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        throw ClipTableError("clip table: not a JSON object");
    }
    ClipTable table;
    table.columns = PositiveInt(root, "columns", 1, 1);
    table.facingXId = Animator::StringToHash(root.value("facingX", std::string("MovementX")));
    table.facingYId = Animator::StringToHash(root.value("facingY", std::string("MovementY")));
    const auto clipList = root.find("clips");
    if (clipList == root.end() || !clipList->is_array()) {
        throw ClipTableError("clip table: missing \"clips\" list");
    }
    for (const auto& entry : *clipList) {
        if (!entry.is_object()) {
            throw ClipTableError("clip table: a clip is not an object");
        }
        Clip clip;
        clip.name = RequiredText(entry, "name");
        const auto when = entry.find("when");
        // An empty list is refused because such a clip could never be selected by a parameter.
        if (when == entry.end() || !when->is_array() || when->empty()) {
            throw ClipTableError("clip table: clip \"" + clip.name + "\" has no \"when\" parameters");
        }
        for (const auto& parameter : *when) {
            if (!parameter.is_string()) {
                throw ClipTableError("clip table: clip \"" + clip.name +
                                     "\" has a parameter that is not text");
            }
            clip.when.push_back(parameter.get<std::string>());
            // Names and ids are appended together, so both lists keep the same order and length.
            clip.whenIds.push_back(Animator::StringToHash(clip.when.back()));
        }
        clip.row = PositiveInt(entry, "row", 0, 0);
        clip.firstFrame = PositiveInt(entry, "firstFrame", 0, 0);
        clip.frameCount = PositiveInt(entry, "frames", 1, 1);
        // Frames of a clip lie side by side in one row. With 8 columns and firstFrame 5, 3 frames
        // just fit (5 + 3 = 8); a fourth would land in the next row, which belongs to another
        // facing.
        if (clip.firstFrame + clip.frameCount > table.columns) {
            throw ClipTableError("clip table: clip \"" + clip.name + "\" runs past the sheet's columns");
        }
        const auto fps = entry.find("fps");
        if (fps != entry.end()) {
            if (!fps->is_number() || !(fps->get<float>() > 0.0f)) {
                throw ClipTableError("clip table: clip \"" + clip.name + "\" needs a positive \"fps\"");
            }
            clip.framesPerSecond = fps->get<float>();
        }
        clip.loop = entry.value("loop", true);
        table.clips.push_back(std::move(clip));
    }
    // This must follow the loop, since the name is searched among the clips already read. A value
    // that is not text is looked up as an empty name, which RequiredText lets no clip have, so it
    // is rejected too.
    if (const auto fallback = root.find("default"); fallback != root.end()) {
        const auto* clip = table.Find(fallback->is_string() ? fallback->get<std::string>() : std::string());
        if (clip == nullptr) {
            throw ClipTableError("clip table: \"default\" names no clip");
        }
        // An index, unlike a pointer, still fits when the table is copied and its clips live
        // elsewhere.
        table.defaultClip = static_cast<int>(clip - table.clips.data());
    }
    return table;
}

const Clip* ClipTable::DefaultClip() const {
    // A negative index means that the table names no default.
    return defaultClip >= 0 ? &clips[static_cast<std::size_t>(defaultClip)] : nullptr;
}

const Clip* ClipTable::Find(std::string_view name) const {
    for (const auto& clip : clips) {
        if (clip.name == name) {
            return &clip;
        }
    }
    return nullptr;
}

Facing ClipTable::FacingOf(float x, float y) {
    if (x == 0.0f && y == 0.0f) {
        return Facing::Down;
    }
    // The larger axis decides, and a tie goes to the horizontal one: (1, 1) faces right, (0.2,
    // -0.9) faces down.
    if (std::fabs(x) >= std::fabs(y)) {
        return x > 0.0f ? Facing::Right : Facing::Left;
    }
    return y > 0.0f ? Facing::Up : Facing::Down;
}

int ClipTable::Cell(const Clip& clip, Facing facing, int frame) const {
    // The facing's numeric value is a row offset, so the order of the enum must match the order of
    // rows in the sheet. With 8 columns, row 2, facing value 1, firstFrame 3 and frame 2, the cell
    // is 3 * 8 + 3 + 2 = 29.
    return (clip.row + static_cast<int>(facing)) * columns + clip.firstFrame + frame;
}

}  // namespace Engine::Anim
