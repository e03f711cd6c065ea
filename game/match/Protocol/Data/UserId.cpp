#include "game/match/Protocol/Data/UserId.h"

#include <cstring>

namespace Network::Data {

void UserId::Assign(std::string_view text) {
    char* bytes = Resize(text.size());
    if (!text.empty()) {
        std::memmove(bytes, text.data(), text.size());  // text may be this id's own bytes
    }
}

char* UserId::ResizeLong(std::size_t size) {
    _long.resize(size);
    _size = size;
    return _long.data();
}

}  // namespace Network::Data
