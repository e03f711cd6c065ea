/*
 * Stores id text inline or on the heap by its length, reusing a heap buffer that is already large
 * enough.
 */
#include "game/match/Protocol/Data/UserId.h"

#include <cstring>
#include <utility>

namespace Network::Data {

void UserId::Assign(std::string_view text) {
    char* bytes = Resize(text.size());
    if (!text.empty()) {
        std::memmove(bytes, text.data(), text.size());  // text may be this id's own bytes
    }
}

char* UserId::ResizeLong(std::size_t size) {
    if (size > _longCapacity) {
        _long = std::make_unique_for_overwrite<char[]>(size);
        _longCapacity = size;
    }
    _size = size;
    return _long.get();
}

void UserId::Take(UserId& other) noexcept {
    _inline = other._inline;
    _size = std::exchange(other._size, 0);
    _long = std::move(other._long);
    // Capacity must drop to 0 along with the moved buffer, or a later ResizeLong would skip
    // allocating and return null.
    _longCapacity = std::exchange(other._longCapacity, 0);
}

}  // namespace Network::Data
