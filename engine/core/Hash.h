#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace Engine {

// 64-bit FNV-1a, fed piece by piece: cheap, and stable across runs and builds.
class Fnv1a64 final {
public:
    static constexpr std::uint64_t OFFSET_BASIS = 14695981039346656037ull;
    static constexpr std::uint64_t PRIME = 1099511628211ull;

    explicit constexpr Fnv1a64(std::uint64_t start = OFFSET_BASIS) : hash(start) {}

    void Add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            hash ^= bytes[i];
            hash *= PRIME;
        }
    }
    void Add(std::string_view text) { Add(text.data(), text.size()); }
    // The object's bytes: a type without padding, or the padding's bytes take part.
    template <class T>
    void AddValue(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        Add(&value, sizeof value);
    }

    std::uint64_t Value() const { return hash; }

private:
    std::uint64_t hash;
};

}  // namespace Engine
