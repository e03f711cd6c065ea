#include "game/match/Protocol/RecordJson.h"

#include <charconv>
#include <cmath>

namespace Network {

RecordJson::OrderedJson RecordJson::Float(float value) {
    if (!std::isfinite(value)) {
        return value;  // written as null, as the JSON writer does for every non-finite number
    }
    // The shortest decimal text of the float, held as the double nearest to that text: the double's
    // own shortest form is then the same digits (0.1f is written 0.1, not 0.10000000149011612).
    char text[32];
    const auto written = std::to_chars(std::begin(text), std::end(text), value);
    double nearest = value;
    std::from_chars(text, written.ptr, nearest);
    return nearest;
}

RecordJson::OrderedJson RecordJson::Vector(Engine::Vector2 value) {
    OrderedJson json = OrderedJson::object();
    json["x"] = Float(value.x);
    json["y"] = Float(value.y);
    return json;
}

RecordJson::OrderedJson RecordJson::String(const std::optional<std::string>& value) {
    return value ? OrderedJson(*value) : OrderedJson(nullptr);
}

RecordJson::OrderedJson RecordJson::String(const std::optional<Data::UserId>& value) {
    return value ? OrderedJson(value->View()) : OrderedJson(nullptr);
}

void RecordJson::ReadId(const Json& object, std::string_view key, std::optional<Data::UserId>& id) {
    std::optional<std::string> text;
    if (id) {
        text = id->ToString();
    }
    Read(object, key, text);
    if (!text) {
        id.reset();
    } else if (id) {
        id->Assign(*text);
    } else {
        id.emplace(*text);
    }
}

std::string RecordJson::Dump(const OrderedJson& json) {
    return json.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

RecordJson::Json RecordJson::Parse(std::string_view text) {
    return Json::parse(text.begin(), text.end());
}

}  // namespace Network
