#include "game/match/Protocol/Binary/BinaryProtocol.h"

#include "engine/core/Console.h"
#include "engine/core/Runtime.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <array>
#include <bit>
#include <cstring>
#include <string_view>
#include <utility>

namespace Network::Binary {

namespace {

constexpr std::string_view NOT_INITIALIZED =
    "[BinaryProtocol] Протокол не инициализирован! Вызовите Initialize()";
constexpr std::string_view NO_BUFFER_SIZE =
    "[BinaryProtocol] Не удалось определить размер буфера для CLIENT_INPUT";

// A snapshot player that the layout does not give a health has full health.
constexpr float DEFAULT_SNAPSHOT_HEALTH = 100.0f;
// WeaponTypes::Rifle: the binary snapshot carries no weapon.
constexpr std::int32_t SNAPSHOT_WEAPON_TYPE = 1;

using Configs::MessageSpec;
using Configs::ProtocolField;
using FieldList = std::vector<ProtocolField>;

// The value kinds of the fields the codec knows, with their widths.
enum class Kind : std::uint8_t { UInt32, Int64, Float32, Flag, String };

// What a known field fills; Skip for a name its message part does not know.
enum class Target : std::uint8_t {
    Skip,
    SequenceNumber,
    InputX,
    InputY,
    IsRunning,
    IsAttacking,
    IsUsing,
    IsWorking,
    Timestamp,
    PlayerCount,
    UserId,
    PositionX,
    PositionY,
    VelocityX,
    VelocityY,
    Health,
    Count
};
constexpr std::size_t TARGET_COUNT = static_cast<std::size_t>(Target::Count);

// The parts of the messages, each with its own set of known names.
enum Part : std::uint8_t {
    CLIENT_INPUT = 1 << 0,
    DELTA_HEADER = 1 << 1,
    DELTA_PLAYER = 1 << 2,
    SNAPSHOT_HEADER = 1 << 3,
    SNAPSHOT_PLAYER = 1 << 4,
};

struct KnownField {
    std::string_view name;
    Kind kind;
    Target target;
    std::uint8_t parts;  // the Parts that know the name; in the others it is skipped by its size
};

// Every name the codec knows, the one list of them. A snapshot player's velocities are read past:
// the snapshot record has none.
constexpr std::array KNOWN_FIELDS{
    KnownField{"sequence_number", Kind::UInt32, Target::SequenceNumber, CLIENT_INPUT | DELTA_PLAYER},
    KnownField{"input_x", Kind::Float32, Target::InputX, CLIENT_INPUT},
    KnownField{"input_y", Kind::Float32, Target::InputY, CLIENT_INPUT},
    KnownField{"is_running", Kind::Flag, Target::IsRunning, CLIENT_INPUT | DELTA_PLAYER | SNAPSHOT_PLAYER},
    KnownField{"is_attacking", Kind::Flag, Target::IsAttacking,
               CLIENT_INPUT | DELTA_PLAYER | SNAPSHOT_PLAYER},
    KnownField{"is_using", Kind::Flag, Target::IsUsing, CLIENT_INPUT | DELTA_PLAYER | SNAPSHOT_PLAYER},
    KnownField{"is_working", Kind::Flag, Target::IsWorking, CLIENT_INPUT | DELTA_PLAYER | SNAPSHOT_PLAYER},
    KnownField{"timestamp", Kind::Int64, Target::Timestamp, DELTA_HEADER},
    KnownField{"server_time", Kind::Int64, Target::Timestamp, SNAPSHOT_HEADER},
    KnownField{"player_count", Kind::UInt32, Target::PlayerCount, DELTA_HEADER | SNAPSHOT_HEADER},
    KnownField{"user_id", Kind::String, Target::UserId, DELTA_PLAYER | SNAPSHOT_PLAYER},
    KnownField{"position_x", Kind::Float32, Target::PositionX, DELTA_PLAYER | SNAPSHOT_PLAYER},
    KnownField{"position_y", Kind::Float32, Target::PositionY, DELTA_PLAYER | SNAPSHOT_PLAYER},
    KnownField{"velocity_x", Kind::Float32, Target::VelocityX, DELTA_PLAYER | SNAPSHOT_PLAYER},
    KnownField{"velocity_y", Kind::Float32, Target::VelocityY, DELTA_PLAYER | SNAPSHOT_PLAYER},
    KnownField{"health", Kind::Float32, Target::Health, SNAPSHOT_PLAYER},
};

// The known field of name in part, or null.
const KnownField* Find(Part part, std::string_view name) {
    for (const KnownField& field : KNOWN_FIELDS) {
        if ((field.parts & part) != 0 && field.name == name) {
            return &field;
        }
    }
    return nullptr;
}

std::size_t KindWidth(Kind kind) {
    switch (kind) {
        case Kind::UInt32:
        case Kind::Float32:
            return 4;
        case Kind::Int64:
            return 8;
        case Kind::Flag:
            return 1;
        case Kind::String:
            break;
    }
    return 0;
}

std::string Quoted(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

std::string NegativeSize(const ProtocolField& field) {
    return "field " + Quoted(field.name) + " has a negative size " + std::to_string(field.size);
}

bool HasFixedWidth(const KnownField* known) {
    return known != nullptr && known->kind != Kind::String;
}

// The bytes a field occupies in the walk: its kind's width when known (a string its declared
// size), otherwise its declared size. Throws for a negative width.
std::size_t FieldWidth(const ProtocolField& field, const KnownField* known) {
    if (HasFixedWidth(known)) {
        return KindWidth(known->kind);
    }
    if (field.size < 0) {
        throw BinaryProtocolError(NegativeSize(field));
    }
    return static_cast<std::size_t>(field.size);
}

// Throws unless width bytes are there at offset. what and name make the message ("field" and
// "timestamp"); it is built only on failure.
[[noreturn, gnu::cold, gnu::noinline]] void ThrowTooShort(std::size_t available, std::size_t offset,
                                                          std::size_t width, std::string_view what,
                                                          std::string_view name) {
    std::string subject(what);
    if (!name.empty()) {
        subject += " " + Quoted(name);
    }
    throw BinaryProtocolError(subject + " needs " + std::to_string(width) + " bytes at offset " +
                              std::to_string(offset) + ", the body has " + std::to_string(available));
}

inline void Require(std::size_t available, std::size_t offset, std::size_t width, std::string_view what,
                    std::string_view name = {}) {
    if (offset > available || width > available - offset) {
        ThrowTooShort(available, offset, width, what, name);
    }
}

const MessageSpec& RequireSection(const std::optional<MessageSpec>& section, std::string_view name) {
    if (!section) {
        throw BinaryProtocolError("the protocol has no " + std::string(name) + " section");
    }
    return *section;
}

const FieldList& RequireFields(const std::optional<FieldList>& fields, std::string_view section,
                               std::string_view list) {
    if (!fields) {
        throw BinaryProtocolError(std::string(section) + " has no " + std::string(list));
    }
    return *fields;
}

constexpr std::size_t NOWHERE = static_cast<std::size_t>(-1);

// One field of a resolved list: what it fills and where it sits from the start of the list.
struct Step {
    Target target = Target::Skip;
    std::size_t offset = 0;
    std::size_t width = 0;
    std::string_view name;  // the layout's own text
};

// A field list resolved against the names of its message part. The steps stop before the first
// field of a negative width, whose error a walk throws when it gets there.
struct Plan {
    std::vector<Step> steps;
    std::string error;      // empty when every width is valid
    std::size_t width = 0;  // the sum of the steps' widths
    // The offset of the last field that fills each target (a later field of the same name is the
    // later read of the walk, whose value stands), NOWHERE when none does.
    std::array<std::size_t, TARGET_COUNT> at{};
    std::size_t userIdWidth = 0;

    std::size_t At(Target target) const { return at[static_cast<std::size_t>(target)]; }
};

Plan Resolve(const std::optional<FieldList>& fields, Part part) {
    Plan plan;
    plan.at.fill(NOWHERE);
    if (!fields) {
        return plan;
    }
    plan.steps.reserve(fields->size());
    for (const ProtocolField& field : *fields) {
        const KnownField* kind = Find(part, field.name);
        if (!HasFixedWidth(kind) && field.size < 0) {
            plan.error = NegativeSize(field);
            break;
        }
        Step step;
        step.target = kind ? kind->target : Target::Skip;
        step.offset = plan.width;
        step.width = FieldWidth(field, kind);
        step.name = field.name;
        plan.width += step.width;  // at most the field count times 2^31: no wrap in 64 bits
        if (step.target != Target::Skip) {
            plan.at[static_cast<std::size_t>(step.target)] = step.offset;
            if (step.target == Target::UserId) {
                plan.userIdWidth = step.width;
            }
        }
        plan.steps.push_back(step);
    }
    return plan;
}

// Whether the plan places every one of targets.
template <std::size_t N>
bool PlacesAll(const Plan& plan, const std::array<Target, N>& targets) {
    for (const Target target : targets) {
        if (plan.At(target) == NOWHERE) {
            return false;
        }
    }
    return true;
}

constexpr std::array DELTA_PLAYER_TARGETS{
    Target::UserId,    Target::SequenceNumber, Target::PositionX,   Target::PositionY, Target::VelocityX,
    Target::VelocityY, Target::IsRunning,      Target::IsAttacking, Target::IsUsing,   Target::IsWorking};
constexpr std::array SNAPSHOT_PLAYER_TARGETS{Target::UserId,  Target::PositionX, Target::PositionY,
                                             Target::Health,  Target::IsRunning, Target::IsAttacking,
                                             Target::IsUsing, Target::IsWorking};

// The resolved plans of one message with a header and player records; the lists are present
// when the section has them.
struct MessagePlan {
    const MessageSpec* section = nullptr;
    Plan header;
    Plan player;
    // The player plan places every value its record has, so a decode reads them without a check.
    bool playerComplete = false;
};

MessagePlan ResolveMessage(const std::optional<MessageSpec>& section, Part headerPart, Part playerPart) {
    MessagePlan plan;
    if (section) {
        plan.section = &*section;
        plan.header = Resolve(section->fields, headerPart);
        plan.player = Resolve(section->playerFields, playerPart);
        plan.playerComplete = playerPart == DELTA_PLAYER ? PlacesAll(plan.player, DELTA_PLAYER_TARGETS)
                                                         : PlacesAll(plan.player, SNAPSHOT_PLAYER_TARGETS);
    }
    return plan;
}

std::uint32_t LoadU32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

std::uint64_t LoadU64(const std::uint8_t* bytes) {
    return static_cast<std::uint64_t>(LoadU32(bytes)) |
           (static_cast<std::uint64_t>(LoadU32(bytes + 4)) << 32);
}

std::int64_t LoadI64(const std::uint8_t* bytes) {
    return static_cast<std::int64_t>(LoadU64(bytes));  // two's complement
}

struct Header {
    std::int64_t time = 0;
    std::uint32_t count = 0;
    std::size_t end = 0;  // the offset of the first player record
};

// Reads the header: at once when the body holds all of it, otherwise walking its fields in list
// order and checking each one's bytes before it is read, so that the error names the first missing.
Header WalkHeader(std::span<const std::uint8_t> data, const Plan& plan) {
    Header header;
    if (plan.error.empty() && plan.width <= data.size()) {  // all there: the last of each name stands
        if (const std::size_t at = plan.At(Target::Timestamp); at != NOWHERE) {
            header.time = LoadI64(data.data() + at);
        }
        if (const std::size_t at = plan.At(Target::PlayerCount); at != NOWHERE) {
            header.count = LoadU32(data.data() + at);
        }
        header.end = plan.width;
        return header;
    }
    for (const Step& step : plan.steps) {
        Require(data.size(), step.offset, step.width, "field", step.name);
        if (step.target == Target::Timestamp) {
            header.time = LoadI64(data.data() + step.offset);
        } else if (step.target == Target::PlayerCount) {
            header.count = LoadU32(data.data() + step.offset);
        }
    }
    if (!plan.error.empty()) {
        throw BinaryProtocolError(plan.error);
    }
    header.end = plan.width;
    return header;
}

// The header's player count, checked against the bytes left for the player records, whose width
// is fixed by the layout. A zero-width record cannot carry a player, so a count with one fails.
// A record that fits the body is the plan's; otherwise the fields are walked for the first one
// that cannot be there.
void RequirePlayersFit(std::size_t available, std::size_t offset, std::uint32_t count, const Plan& plan,
                       const FieldList& playerFields, Part part) {
    std::size_t recordWidth = plan.width;
    if (!plan.error.empty() || recordWidth > available) {
        recordWidth = 0;
        for (const ProtocolField& field : playerFields) {
            const std::size_t width = FieldWidth(field, Find(part, field.name));
            if (width > available) {
                throw BinaryProtocolError("player field " + Quoted(field.name) + " is longer than the body");
            }
            recordWidth += width;  // each term is at most the body's length, so this cannot wrap
            if (recordWidth > available) {
                break;
            }
        }
    }
    const std::size_t remaining = offset <= available ? available - offset : 0;
    std::size_t needed = 0;
    if (recordWidth == 0 || __builtin_mul_overflow(static_cast<std::size_t>(count), recordWidth, &needed) ||
        needed > remaining) {
        throw BinaryProtocolError("player count " + std::to_string(count) + " does not fit the " +
                                  std::to_string(remaining) + " bytes after the header (" +
                                  std::to_string(recordWidth) + " bytes per player)");
    }
}

// The checked header of a message with player records; throws for a section, list or body that
// cannot be walked. After it returns, count records of plan.player.width bytes follow end.
Header CheckMessage(std::span<const std::uint8_t> data, const MessagePlan& plan, std::string_view name,
                    Part playerPart) {
    if (plan.section == nullptr) {
        throw BinaryProtocolError("the protocol has no " + std::string(name) + " section");
    }
    RequireFields(plan.section->fields, name, "fields");
    const Header header = WalkHeader(data, plan.header);
    if (header.count > 0) {
        const FieldList& playerFields = RequireFields(plan.section->playerFields, name, "playerFields");
        RequirePlayersFit(data.size(), header.end, header.count, plan.player, playerFields, playerPart);
    }
    return header;
}

// UTF-8 decoding into text, replacing what it held and keeping its storage: valid sequences are
// kept, each maximal invalid subpart becomes U+FFFD.
void DecodeUtf8(std::span<const std::uint8_t> bytes, std::string& text) {
    constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";
    text.clear();
    text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::uint8_t lead = bytes[i];
        if (lead < 0x80) {
            text.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint8_t secondMin = 0x80;
        std::uint8_t secondMax = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) {
                secondMin = 0xA0;
            } else if (lead == 0xED) {
                secondMax = 0x9F;
            }
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) {
                secondMin = 0x90;
            } else if (lead == 0xF4) {
                secondMax = 0x8F;
            }
        } else {
            text.append(REPLACEMENT);
            ++i;
            continue;
        }
        std::size_t valid = 1;
        while (valid < length && i + valid < bytes.size()) {
            const std::uint8_t next = bytes[i + valid];
            const std::uint8_t low = valid == 1 ? secondMin : 0x80;
            const std::uint8_t high = valid == 1 ? secondMax : 0xBF;
            if (next < low || next > high) {
                break;
            }
            ++valid;
        }
        if (valid == length) {
            text.append(reinterpret_cast<const char*>(bytes.data() + i), length);
        } else {
            text.append(REPLACEMENT);
        }
        i += valid;
    }
}

// What a slot's text is: its first length bytes, all of them ASCII or not.
struct SlotText {
    std::size_t length = 0;
    bool ascii = true;
};

bool AllAscii(std::span<const std::uint8_t> bytes) {
    std::uint8_t high = 0;
    for (const std::uint8_t byte : bytes) {
        high |= byte;
    }
    return high < 0x80;
}

// The bytes before the first zero, or the whole slot when it holds no zero or starts with one.
// Ids fill their slots, so the whole slot is first looked at eight bytes a step without a branch
// (the last step overlapping the one before), and only a slot with a zero after its first byte is
// searched for where the text ends.
SlotText ScanSlot(std::span<const std::uint8_t> slot) {
    constexpr std::uint64_t ONES = 0x0101010101010101;
    constexpr std::uint64_t HIGHS = 0x8080808080808080;
    const std::size_t size = slot.size();
    if (size < 8 || slot[0] == 0) {
        const auto* zero = size > 1 && slot[0] != 0
                               ? static_cast<const std::uint8_t*>(std::memchr(slot.data() + 1, 0, size - 1))
                               : nullptr;
        const std::size_t length = zero != nullptr ? static_cast<std::size_t>(zero - slot.data()) : size;
        return {length, AllAscii(slot.first(length))};
    }
    // Marks the zero bytes of a word, at least the lowest one exactly; none is marked when there is none.
    const auto zerosOf = [](std::uint64_t word) { return (word - ONES) & ~word & HIGHS; };
    std::uint64_t high = LoadU64(slot.data());
    std::uint64_t zeros = zerosOf(high | 0xFF);  // a zero first byte ends nothing
    std::size_t index = 8;
    for (; index + 8 <= size; index += 8) {
        const std::uint64_t word = LoadU64(slot.data() + index);
        zeros |= zerosOf(word);
        high |= word;
    }
    if (index < size) {
        const std::uint64_t word = LoadU64(slot.data() + size - 8);  // starts after the first byte
        zeros |= zerosOf(word);
        high |= word;
    }
    if (zeros == 0) {
        return {size, (high & HIGHS) == 0};
    }
    const auto* zero = static_cast<const std::uint8_t*>(std::memchr(slot.data() + 1, 0, size - 1));
    const auto length = static_cast<std::size_t>(zero - slot.data());
    return {length, AllAscii(slot.first(length))};
}

// Copies a slot of 16 to INLINE_CAPACITY bytes into id when it holds text that fills it (no zero
// byte, nothing outside ASCII, as the server's ids are), reading each byte once; false, with id as
// it was, for any other slot.
bool CopyFilledAsciiSlot(std::span<const std::uint8_t> slot, Data::UserId& id) {
    const std::size_t size = slot.size();
    if (size < 16 || size > Data::UserId::INLINE_CAPACITY) {
        return false;
    }
#if defined(__SSE2__)
    static_assert(Data::UserId::INLINE_CAPACITY <= 48, "three 16-byte steps cover an inline id");
    const auto* bytes = slot.data();
    const auto load = [](const std::uint8_t* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    };
    // A byte's bit is set for a zero byte or one with its high bit set.
    const auto unfit = [](__m128i part) {
        return _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(part, _mm_setzero_si128()), part));
    };
    const __m128i head = load(bytes);
    const __m128i middle = size > 32 ? load(bytes + 16) : head;
    const __m128i tail = load(bytes + size - 16);  // overlaps the parts before it
    if ((unfit(head) | unfit(middle) | unfit(tail)) != 0) {
        return false;
    }
    char* text = id.Resize(size);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(text), head);
    if (size > 32) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(text + 16), middle);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(text + size - 16), tail);
    return true;
#else
    (void)id;
    return false;
#endif
}

// ReadSlot for any slot: a short one, one with a zero after its first byte, or with bytes outside ASCII.
[[gnu::noinline]] void ReadAnySlot(std::span<const std::uint8_t> slot, Data::UserId& id) {
    const SlotText found = ScanSlot(slot);
    if (!found.ascii) {
        std::string text;
        DecodeUtf8(slot.first(found.length), text);
        id.Assign(text);
        return;
    }
    std::memcpy(id.Resize(found.length), slot.data(), found.length);
}

// The text of a fixed slot into id, as ReadFixedString reads it. An id that fills its slot with ASCII
// (as the server's do) is copied as it is.
inline void ReadSlot(std::span<const std::uint8_t> slot, Data::UserId& id) {
    if (!CopyFilledAsciiSlot(slot, id)) {
        ReadAnySlot(slot, id);
    }
}

// The text of a fixed slot into text, whose storage is kept.
void ReadSlot(std::span<const std::uint8_t> slot, std::string& text) {
    const SlotText found = ScanSlot(slot);
    if (!found.ascii) {
        DecodeUtf8(slot.first(found.length), text);
    } else if (text.size() == found.length) {
        std::memcpy(text.data(), slot.data(), found.length);
    } else {
        text.assign(reinterpret_cast<const char*>(slot.data()), found.length);
    }
}

// Readers of the player records of one message, whose bounds were checked; a target the plan lacks
// gives its fallback, unless the records are Complete: then the plan has every target read.
// Holds its own copy of the plan's offsets: a walk keeps them in registers or its own frame, where
// the id copies (byte writes, which may alias anything reachable) cannot make it reload them.
template <bool Complete>
class Records {
public:
    Records(const std::uint8_t* first, const Plan& plan)
        : _bytes(first),
          _width(plan.width),
          _idWidth(plan.userIdWidth),
          _userId(plan.At(Target::UserId)),
          _sequenceNumber(plan.At(Target::SequenceNumber)),
          _positionX(plan.At(Target::PositionX)),
          _positionY(plan.At(Target::PositionY)),
          _velocityX(plan.At(Target::VelocityX)),
          _velocityY(plan.At(Target::VelocityY)),
          _health(plan.At(Target::Health)),
          _isRunning(plan.At(Target::IsRunning)),
          _isAttacking(plan.At(Target::IsAttacking)),
          _isUsing(plan.At(Target::IsUsing)),
          _isWorking(plan.At(Target::IsWorking)) {}

    void Next() { _bytes += _width; }

    float Float(Target target, float fallback = 0.0f) const {
        const std::size_t at = At(target);
        if (!Complete && at == NOWHERE) {
            return fallback;
        }
        return std::bit_cast<float>(LoadU32(_bytes + at));
    }
    std::uint32_t UInt32(Target target) const {
        const std::size_t at = At(target);
        return !Complete && at == NOWHERE ? 0 : LoadU32(_bytes + at);
    }
    bool Flag(Target target) const {
        const std::size_t at = At(target);
        return (Complete || at != NOWHERE) && _bytes[at] != 0;
    }
    // Null without a user_id field; an id already there keeps its storage.
    void UserId(std::optional<Data::UserId>& id) const {
        const std::size_t at = At(Target::UserId);
        if (!Complete && at == NOWHERE) {
            id.reset();
            return;
        }
        if (!id) {
            id.emplace();
        }
        ReadSlot(std::span(_bytes + at, _idWidth), *id);
    }

private:
    // Called with a constant target, so that each read becomes a member's.
    std::size_t At(Target target) const {
        switch (target) {
            case Target::UserId:
                return _userId;
            case Target::SequenceNumber:
                return _sequenceNumber;
            case Target::PositionX:
                return _positionX;
            case Target::PositionY:
                return _positionY;
            case Target::VelocityX:
                return _velocityX;
            case Target::VelocityY:
                return _velocityY;
            case Target::Health:
                return _health;
            case Target::IsRunning:
                return _isRunning;
            case Target::IsAttacking:
                return _isAttacking;
            case Target::IsUsing:
                return _isUsing;
            case Target::IsWorking:
                return _isWorking;
            default:
                return NOWHERE;
        }
    }

    const std::uint8_t* _bytes;
    const std::size_t _width;
    const std::size_t _idWidth;
    const std::size_t _userId;
    const std::size_t _sequenceNumber;
    const std::size_t _positionX;
    const std::size_t _positionY;
    const std::size_t _velocityX;
    const std::size_t _velocityY;
    const std::size_t _health;
    const std::size_t _isRunning;
    const std::size_t _isAttacking;
    const std::size_t _isUsing;
    const std::size_t _isWorking;
};

// Sizes players to count, reusing the entries already there.
template <typename Player>
std::vector<Player>& Resized(std::optional<std::vector<Player>>& players, std::uint32_t count) {
    if (!players) {
        players.emplace();
    }
    players->resize(count);
    return *players;
}

template <bool Complete>
void DecodeRecords(Records<Complete> record, std::int64_t time,
                   std::vector<Data::PlayerPositionUpdate>& players) {
    for (Data::PlayerPositionUpdate& player : players) {
        record.UserId(player.user_id);
        player.sequence_number = record.UInt32(Target::SequenceNumber);
        player.position = {record.Float(Target::PositionX), record.Float(Target::PositionY)};
        player.velocity = {record.Float(Target::VelocityX), record.Float(Target::VelocityY)};
        player.is_running = record.Flag(Target::IsRunning);
        player.is_attacking = record.Flag(Target::IsAttacking);
        player.is_using = record.Flag(Target::IsUsing);
        player.is_working = record.Flag(Target::IsWorking);
        player.server_time = time;
        record.Next();
    }
}

template <bool Complete>
void DecodeRecords(Records<Complete> record, std::vector<Data::PlayerSnapshotData>& players) {
    for (Data::PlayerSnapshotData& player : players) {
        record.UserId(player.user_id);
        if (player.username) {
            player.username->clear();
        } else {
            player.username.emplace();
        }
        player.position = {record.Float(Target::PositionX), record.Float(Target::PositionY)};
        player.health = record.Float(Target::Health, DEFAULT_SNAPSHOT_HEALTH);
        player.weapon_type = SNAPSHOT_WEAPON_TYPE;
        player.is_running = record.Flag(Target::IsRunning);
        player.is_attacking = record.Flag(Target::IsAttacking);
        player.is_using = record.Flag(Target::IsUsing);
        player.is_working = record.Flag(Target::IsWorking);
        record.Next();
    }
}

// Decodes the count records after header.end into players.
void DecodePlayers(std::span<const std::uint8_t> data, const Header& header, const MessagePlan& plan,
                   std::optional<std::vector<Data::PlayerPositionUpdate>>& players) {
    const std::uint8_t* first = data.data() + header.end;
    std::vector<Data::PlayerPositionUpdate>& list = Resized(players, header.count);
    if (plan.playerComplete) {
        DecodeRecords(Records<true>(first, plan.player), header.time, list);
    } else {
        DecodeRecords(Records<false>(first, plan.player), header.time, list);
    }
}

void DecodePlayers(std::span<const std::uint8_t> data, const Header& header, const MessagePlan& plan,
                   std::optional<std::vector<Data::PlayerSnapshotData>>& players) {
    const std::uint8_t* first = data.data() + header.end;
    std::vector<Data::PlayerSnapshotData>& list = Resized(players, header.count);
    if (plan.playerComplete) {
        DecodeRecords(Records<true>(first, plan.player), list);
    } else {
        DecodeRecords(Records<false>(first, plan.player), list);
    }
}

}  // namespace

struct BinaryProtocol::Layout {
    explicit Layout(Configs::BinaryProtocolSpec from)
        : spec(std::move(from)),
          deltaUpdate(ResolveMessage(spec.deltaUpdate, DELTA_HEADER, DELTA_PLAYER)),
          worldSnapshot(ResolveMessage(spec.worldSnapshot, SNAPSHOT_HEADER, SNAPSHOT_PLAYER)) {
        if (spec.clientInput && spec.clientInput->fields) {
            for (const ProtocolField& field : *spec.clientInput->fields) {
                clientInput.push_back(Find(CLIENT_INPUT, field.name));
            }
        }
    }
    // The plans point into spec.
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;

    const Configs::BinaryProtocolSpec spec;
    // The known field of each entry of clientInput.fields, null for an unknown name.
    std::vector<const KnownField*> clientInput;
    const MessagePlan deltaUpdate;
    const MessagePlan worldSnapshot;
};

// The runtime's slot for the layout.
struct BinaryProtocol::LayoutState {
    std::shared_ptr<const Layout> layout;
};

std::shared_ptr<const BinaryProtocol::Layout>& BinaryProtocol::CurrentLayout() {
    return Engine::Runtime::Current().Get<LayoutState>().layout;
}

void BinaryProtocol::Initialize(Configs::BinaryProtocolSpec spec) {
    auto stored = std::make_shared<const Layout>(std::move(spec));
    const std::string version = stored->spec.version.value_or(std::string());
    CurrentLayout() = std::move(stored);
    Engine::Console::Log("[BinaryProtocol] Инициализирован протокол версии " + version);
}

std::shared_ptr<const Configs::BinaryProtocolSpec> BinaryProtocol::ProtocolSpec() {
    const std::shared_ptr<const Layout>& layout = CurrentLayout();
    if (!layout) {
        return nullptr;
    }
    return {layout, &layout->spec};
}

std::optional<std::vector<std::uint8_t>> BinaryProtocol::SerializeClientInput(
    const Data::ClientInputData& input) {
    const Layout* layout = CurrentLayout().get();  // main thread only: nothing replaces it meanwhile
    if (!layout) {
        Engine::Console::Error(NOT_INITIALIZED);
        return std::nullopt;
    }
    const MessageSpec& message = RequireSection(layout->spec.clientInput, "clientInput");

    std::size_t length = 0;
    if (message.size && *message.size != 0) {
        if (*message.size < 0) {
            throw BinaryProtocolError("clientInput has a negative size " + std::to_string(*message.size));
        }
        length = static_cast<std::size_t>(*message.size);
    } else {
        if (!message.fields) {
            Engine::Console::Error(NO_BUFFER_SIZE);
            return std::nullopt;
        }
        for (const ProtocolField& field : *message.fields) {
            length += FieldWidth(field, nullptr);  // the declared sizes, each checked >= 0
            if (length > MAX_CLIENT_INPUT_SIZE) {
                break;
            }
        }
        if (length == 0) {
            Engine::Console::Error(NO_BUFFER_SIZE);
            return std::nullopt;
        }
    }
    if (length > MAX_CLIENT_INPUT_SIZE) {
        throw BinaryProtocolError("clientInput asks for more than " + std::to_string(MAX_CLIENT_INPUT_SIZE) +
                                  " bytes");
    }
    const FieldList& fields = RequireFields(message.fields, "clientInput", "fields");

    std::vector<std::uint8_t> buffer(length, 0);
    std::size_t offset = 0;
    for (std::size_t index = 0; index < fields.size(); ++index) {
        const ProtocolField& field = fields[index];
        const KnownField* known = layout->clientInput[index];
        if (known == nullptr) {
            offset += FieldWidth(field, nullptr);  // untouched bytes stay zero
            if (offset > length) {
                offset = length + 1;  // past the end; the next write fails, and offset cannot wrap
            }
            continue;
        }
        Require(length, offset, KindWidth(known->kind), "CLIENT_INPUT field", field.name);
        switch (known->target) {
            case Target::SequenceNumber:
                WriteUInt32(buffer, offset, input.sequence_number);
                break;
            case Target::InputX:
                WriteFloat32(buffer, offset, input.input.x);
                break;
            case Target::InputY:
                WriteFloat32(buffer, offset, input.input.y);
                break;
            case Target::IsRunning:
                buffer[offset++] = input.is_running ? 1 : 0;
                break;
            case Target::IsAttacking:
                buffer[offset++] = input.is_attacking ? 1 : 0;
                break;
            case Target::IsUsing:
                buffer[offset++] = input.is_using ? 1 : 0;
                break;
            default:
                buffer[offset++] = input.is_working ? 1 : 0;
                break;
        }
    }
    return buffer;
}

bool BinaryProtocol::ParseDeltaUpdateInto(std::span<const std::uint8_t> data, Data::DeltaUpdateData& update) {
    const Layout* layout = CurrentLayout().get();  // main thread only: nothing replaces it meanwhile
    if (!layout) {
        Engine::Console::Error(NOT_INITIALIZED);
        return false;
    }
    const MessagePlan& plan = layout->deltaUpdate;
    const Header header = CheckMessage(data, plan, "deltaUpdate", DELTA_PLAYER);
    update.timestamp = header.time;
    DecodePlayers(data, header, plan, update.players);
    return true;
}

std::optional<Data::DeltaUpdateData> BinaryProtocol::ParseDeltaUpdate(std::span<const std::uint8_t> data) {
    Data::DeltaUpdateData update;
    if (!ParseDeltaUpdateInto(data, update)) {
        return std::nullopt;
    }
    return update;
}

bool BinaryProtocol::ParseWorldSnapshotInto(std::span<const std::uint8_t> data,
                                            Data::WorldSnapshotData& snapshot) {
    const Layout* layout = CurrentLayout().get();  // main thread only: nothing replaces it meanwhile
    if (!layout) {
        Engine::Console::Error(NOT_INITIALIZED);
        return false;
    }
    const MessagePlan& plan = layout->worldSnapshot;
    const Header header = CheckMessage(data, plan, "worldSnapshot", SNAPSHOT_PLAYER);
    snapshot.match_id.reset();
    snapshot.game_state.reset();
    snapshot.tick = 0;
    snapshot.timestamp = header.time;
    // Every player takes at least one byte, so a count above the int range needs a body of more
    // than 2 GiB; such a count wraps as the 32-bit cast does.
    snapshot.player_count = static_cast<std::int32_t>(header.count);
    DecodePlayers(data, header, plan, snapshot.players);
    return true;
}

std::optional<Data::WorldSnapshotData> BinaryProtocol::ParseWorldSnapshot(
    std::span<const std::uint8_t> data) {
    Data::WorldSnapshotData snapshot;
    if (!ParseWorldSnapshotInto(data, snapshot)) {
        return std::nullopt;
    }
    return snapshot;
}

void BinaryProtocol::WriteUInt32(std::span<std::uint8_t> buffer, std::size_t& offset, std::uint32_t value) {
    Require(buffer.size(), offset, 4, "a 32-bit value");
    for (int shift = 0; shift < 32; shift += 8) {
        buffer[offset++] = static_cast<std::uint8_t>(value >> shift);
    }
}

void BinaryProtocol::WriteFloat32(std::span<std::uint8_t> buffer, std::size_t& offset, float value) {
    WriteUInt32(buffer, offset, std::bit_cast<std::uint32_t>(value));
}

std::int64_t BinaryProtocol::ReadInt64(std::span<const std::uint8_t> data, std::size_t& offset) {
    Require(data.size(), offset, 8, "a 64-bit value");
    const std::int64_t value = LoadI64(data.data() + offset);
    offset += 8;
    return value;
}

std::uint32_t BinaryProtocol::ReadUInt32(std::span<const std::uint8_t> data, std::size_t& offset) {
    Require(data.size(), offset, 4, "a 32-bit value");
    const std::uint32_t value = LoadU32(data.data() + offset);
    offset += 4;
    return value;
}

float BinaryProtocol::ReadFloat32(std::span<const std::uint8_t> data, std::size_t& offset) {
    return std::bit_cast<float>(ReadUInt32(data, offset));
}

std::string BinaryProtocol::ReadFixedString(std::span<const std::uint8_t> data, std::size_t& offset,
                                            std::int32_t length) {
    if (length < 0) {
        throw BinaryProtocolError("a string slot has a negative width " + std::to_string(length));
    }
    const auto width = static_cast<std::size_t>(length);
    Require(data.size(), offset, width, "a string slot");
    std::string text;
    ReadSlot(data.subspan(offset, width), text);
    offset += width;
    return text;
}

}  // namespace Network::Binary
