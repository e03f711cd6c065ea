#pragma once
#include <array>
#include <compare>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Network::Data {

// A game-server user id as the match messages carry it: UTF-8 bytes, compared bytewise. An id of up
// to INLINE_CAPACITY bytes (the server's ids are 36-character UUIDs) is held in the value itself, so
// decoding one allocates nothing; a longer one is held whole on the heap, never cut short.
// Assigning keeps the heap storage a longer id had, so a record decoded again and again stops
// allocating once it has held its longest id. 64 bytes: a decoded player record stays small.
class UserId {
public:
    static constexpr std::size_t INLINE_CAPACITY = 36;

    UserId() = default;
    explicit UserId(std::string_view text) { Assign(text); }
    UserId(const UserId& other) { Assign(other.View()); }
    UserId(UserId&& other) noexcept { Take(other); }
    UserId& operator=(const UserId& other) {
        if (this != &other) {
            Assign(other.View());
        }
        return *this;
    }
    UserId& operator=(UserId&& other) noexcept {
        if (this != &other) {
            Take(other);
        }
        return *this;
    }
    ~UserId() = default;
    UserId& operator=(std::string_view text) {
        Assign(text);
        return *this;
    }

    void Assign(std::string_view text);
    // Makes the id size bytes long and returns them to be written; what they hold is unspecified.
    char* Resize(std::size_t size) {
        if (size <= INLINE_CAPACITY) {
            _size = size;
            return _inline.data();
        }
        return ResizeLong(size);
    }

    std::string_view View() const {
        return std::string_view(IsInline() ? _inline.data() : _long.get(), _size);
    }
    operator std::string_view() const { return View(); }
    std::string ToString() const { return std::string(View()); }
    bool Empty() const { return _size == 0; }
    std::size_t Size() const { return _size; }

    friend bool operator==(const UserId& left, const UserId& right) { return left.View() == right.View(); }
    friend bool operator==(const UserId& left, std::string_view right) { return left.View() == right; }
    friend std::strong_ordering operator<=>(const UserId& left, const UserId& right) {
        return left.View() <=> right.View();
    }
    friend std::strong_ordering operator<=>(const UserId& left, std::string_view right) {
        return left.View() <=> right;
    }

private:
    bool IsInline() const { return _size <= INLINE_CAPACITY; }
    char* ResizeLong(std::size_t size);
    // Moves other's text and storage here, leaving other empty.
    void Take(UserId& other) noexcept;

    std::array<char, INLINE_CAPACITY> _inline {};
    std::size_t _size = 0;
    // The text of an id longer than INLINE_CAPACITY, in _longCapacity bytes; kept (unused) after a
    // shorter one is assigned.
    std::unique_ptr<char[]> _long;
    std::size_t _longCapacity = 0;
};

}  // namespace Network::Data

template <>
struct std::hash<Network::Data::UserId> {
    std::size_t operator()(const Network::Data::UserId& id) const noexcept {
        return std::hash<std::string_view>{}(id.View());
    }
};
