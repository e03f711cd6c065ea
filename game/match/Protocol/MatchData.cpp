/*
 * Reads and writes match descriptions and parses their creation time. FromJson goes through
 * ReadJsonBody to from_json, which hands "created_at" to ParseDateTime; that parser walks the text
 * with one shared position, which ReadDigits and Expect move forward only on success. Incoming
 * keys are snake_case while ToJson writes the member names, so the output of ToJson does not read
 * back through FromJson.
 */
#include "game/match/Protocol/MatchData.h"

#include "engine/core/Console.h"
#include "game/match/Protocol/JsonBody.h"
#include "game/match/Protocol/RecordJson.h"

#include <cctype>
#include <exception>
#include <utility>

namespace Network {

namespace {

// Reads count decimal digits at text[position], advancing position; false when they are not there.
bool ReadDigits(std::string_view text, std::size_t& position, std::size_t count, int& out) {
    if (position + count > text.size()) {
        return false;
    }
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[position + i];
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    // Position and out change only after all the digits have matched, so a failed read leaves both
    // as they were.
    position += count;
    out = value;
    return true;
}

// Consumes one character if it matches and otherwise moves nothing, which lets callers try
// alternatives in turn.
bool Expect(std::string_view text, std::size_t& position, char expected) {
    if (position < text.size() && text[position] == expected) {
        ++position;
        return true;
    }
    return false;
}

// ISO 8601 date and time: YYYY-MM-DD, 'T' or a space, hh:mm:ss, an optional fraction, and an
// optional 'Z' or +hh:mm / -hh:mm. A time without an offset is taken as UTC.
std::optional<std::chrono::system_clock::time_point> ParseDateTime(std::string_view text) {
    using namespace std::chrono;
    std::size_t position = 0;
    int yearValue = 0;
    int monthValue = 0;
    int dayValue = 0;
    int hourValue = 0;
    int minuteValue = 0;
    int secondValue = 0;
    if (!ReadDigits(text, position, 4, yearValue) || !Expect(text, position, '-') ||
        !ReadDigits(text, position, 2, monthValue) || !Expect(text, position, '-') ||
        !ReadDigits(text, position, 2, dayValue)) {
        return std::nullopt;
    }
    if (!Expect(text, position, 'T') && !Expect(text, position, 't') && !Expect(text, position, ' ')) {
        return std::nullopt;
    }
    if (!ReadDigits(text, position, 2, hourValue) || !Expect(text, position, ':') ||
        !ReadDigits(text, position, 2, minuteValue) || !Expect(text, position, ':') ||
        !ReadDigits(text, position, 2, secondValue)) {
        return std::nullopt;
    }
    const year_month_day date{year{yearValue}, month{static_cast<unsigned>(monthValue)},
                              day{static_cast<unsigned>(dayValue)}};
    // ok() checks the day against the month and leap years: 2024-02-29 passes and 2023-02-29 does
    // not. A seconds value of 60 is refused too, so leap seconds do not parse.
    if (!date.ok() || hourValue > 23 || minuteValue > 59 || secondValue > 59) {
        return std::nullopt;
    }
    // Fraction: any number of digits, kept to microseconds.
    microseconds fraction{0};
    if (Expect(text, position, '.')) {
        const std::size_t start = position;
        std::int64_t micros = 0;
        std::size_t digits = 0;
        while (position < text.size() && std::isdigit(static_cast<unsigned char>(text[position]))) {
            // Digits past the sixth are skipped over but not added, so a long fraction is cut
            // rather than rounded and micros cannot overflow.
            if (digits < 6) {
                micros = micros * 10 + (text[position] - '0');
                ++digits;
            }
            ++position;
        }
        // A dot with no digit after it is an error.
        if (position == start) {
            return std::nullopt;
        }
        // Scales short fractions up to microseconds: ".25" gives micros 25 after 2 digits, and
        // four more multiplications make it 250000.
        for (; digits < 6; ++digits) {
            micros *= 10;
        }
        fraction = microseconds{micros};
    }
    minutes offset{0};
    const bool utc = Expect(text, position, 'Z') || Expect(text, position, 'z');
    if (!utc && position < text.size() && (text[position] == '+' || text[position] == '-')) {
        // The sign is kept apart from the hours because "-00:30" has an hour value of 0, which
        // could not carry it.
        const bool negative = text[position] == '-';
        ++position;
        int offsetHours = 0;
        int offsetMinutes = 0;
        if (!ReadDigits(text, position, 2, offsetHours)) {
            return std::nullopt;
        }
        // The result is ignored because the colon is optional: "+03:00" and "+0300" both give 180
        // minutes, while "+03" fails for lack of minutes.
        Expect(text, position, ':');
        if (!ReadDigits(text, position, 2, offsetMinutes) || offsetHours > 23 || offsetMinutes > 59) {
            return std::nullopt;
        }
        offset = minutes{offsetHours * 60 + offsetMinutes};
        if (negative) {
            offset = -offset;
        }
    }
    // Anything left over makes the whole text invalid, including an offset that follows 'Z'.
    if (position != text.size()) {
        return std::nullopt;
    }
    const auto local =
        sys_days{date} + hours{hourValue} + minutes{minuteValue} + seconds{secondValue} + fraction;
    // The offset says how far local time is ahead of UTC, so it is subtracted: 12:30:00+03:00
    // becomes 09:30:00 UTC.
    return time_point_cast<system_clock::duration>(local - offset);
}

}  // namespace

MatchData::MatchData(std::string matchId, std::string mapName, std::int32_t maxPlayers)
    : MatchId(std::move(matchId)), MapName(std::move(mapName)), MaxPlayers(maxPlayers) {}

std::string MatchData::ToJson() const {
    RecordJson::OrderedJson json = RecordJson::OrderedJson::object();
    json["MatchId"] = RecordJson::String(MatchId);
    json["MapName"] = RecordJson::String(MapName);
    json["MaxPlayers"] = MaxPlayers;
    json["CurrentPlayers"] = CurrentPlayers;
    json["PlayerIds"] = PlayerIds;
    json["IsActive"] = IsActive;
    json["GameState"] = RecordJson::String(GameState);
    json["GameMode"] = RecordJson::String(GameMode);
    return RecordJson::Dump(json);
}

MatchData MatchData::FromJson(std::string_view json) {
    try {
        // ReadJsonBody itself throws; this function is where failures become log lines and a
        // default record. Callers cannot tell that record from one read from the text null.
        return ReadJsonBody<MatchData>(json).value_or(MatchData{});
    } catch (const std::exception& error) {
        Engine::Console::Error(std::string("[MatchData] Ошибка десериализации: ") + error.what());
        Engine::Console::Error(std::string("[MatchData] JSON: ") + std::string(json));
        return MatchData{};
    }
}

void from_json(const nlohmann::json& json, MatchData& data) {
    RecordJson::RequireObject(json, "MatchData");
    RecordJson::Read(json, "match_id", data.MatchId);
    RecordJson::Read(json, "map_name", data.MapName);
    RecordJson::Read(json, "max_players", data.MaxPlayers);
    RecordJson::Read(json, "current_players", data.CurrentPlayers);
    // PlayerIds is a plain vector with no null state, so null is handled here before ReadValue. A
    // missing key leaves the list as it was.
    if (const auto ids = json.find("player_ids"); ids != json.end()) {
        if (ids->is_null()) {
            data.PlayerIds.clear();
        } else {
            RecordJson::ReadValue(*ids, "player_ids", data.PlayerIds);
        }
    }
    // When the key is missing or null, CreatedAt keeps the time at which the record was
    // constructed.
    if (const auto created = json.find("created_at"); created != json.end() && !created->is_null()) {
        if (!created->is_string()) {
            RecordJson::ThrowWrongType(*created, "created_at", "date and time text");
        }
        const auto parsed = ParseDateTime(created->get_ref<const std::string&>());
        if (!parsed) {
            throw JsonRecordError("\"created_at\": not an ISO 8601 date and time: " +
                                  created->get<std::string>());
        }
        data.CreatedAt = *parsed;
    }
    RecordJson::Read(json, "is_active", data.IsActive);
    RecordJson::Read(json, "game_state", data.GameState);
    RecordJson::Read(json, "game_mode", data.GameMode);
}

}  // namespace Network
