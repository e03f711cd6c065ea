#pragma once
#include "engine/core/Math.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace Network::Data {

// Body of CLIENT_INPUT: one sample of the local player's input.
struct ClientInputData {
    // The local sender starts at 1 and adds 1 per message.
    std::uint32_t sequence_number = 0;
    // Movement direction of length 1, or (0, 0) when there is none.
    Engine::Vector2 input;
    bool is_running = false;
    bool is_attacking = false;
    bool is_using = false;
    bool is_working = false;

    // One compact object with the six keys in field order, floats in their shortest form:
    // {"sequence_number":42,"input":{"x":0.6,"y":-0.8},"is_running":true,...}
    std::string ToJson() const;
    // Reads the keys of ToJson; missing keys stay at their defaults, null text gives a fresh
    // record. Throws std::exception for text that is not JSON or values that do not fit.
    static ClientInputData FromJson(std::string_view json);
};

void to_json(nlohmann::ordered_json& json, const ClientInputData& data);
void from_json(const nlohmann::json& json, ClientInputData& data);

}  // namespace Network::Data
