#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>

namespace Network {

// A JSON value that does not fit the record's field types (a string where a number belongs, a
// number out of the field's range, a body that is not an object).
class JsonRecordError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a match-state body (UTF-8 JSON text) into the record T by its JSON keys. A missing key
// leaves the field at its default and an unknown key is ignored. The literal body null gives no
// record. Text that is not JSON throws nlohmann::json::parse_error and a value that does not fit
// throws JsonRecordError; both derive from std::exception.
//
// Available for the received records: Data::DeltaUpdateData, Data::WorldSnapshotData,
// Data::ClientInputData, the six MatchEvents records and MatchData.
template <typename T>
std::optional<T> ReadJsonBody(std::string_view text);

template <typename T>
std::optional<T> ReadJsonBody(std::span<const std::uint8_t> body) {
    return ReadJsonBody<T>(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
}

}  // namespace Network
