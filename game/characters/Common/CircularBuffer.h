#pragma once
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace Common {

// A ring of fixed capacity, oldest item first: a write into a full ring overwrites the oldest item.
template <typename T>
class CircularBuffer final {
public:
    // std::invalid_argument "Capacity must be greater than zero (Parameter 'capacity')" for capacity <= 0.
    explicit CircularBuffer(int capacity) : buffer(Checked(capacity)) {}

    void Enqueue(const T& item) {
        buffer[tail] = item;
        tail = (tail + 1) % buffer.size();
        if (count < buffer.size()) {
            ++count;
        } else {
            head = (head + 1) % buffer.size();
        }
    }

    // std::logic_error "Buffer is empty" on an empty ring.
    T Dequeue() {
        if (count == 0) {
            throw std::logic_error("Buffer is empty");
        }
        T item = buffer[head];
        head = (head + 1) % buffer.size();
        --count;
        return item;
    }

    // The oldest item, or a value-initialised T when empty.
    T Peek() const { return count == 0 ? T{} : buffer[head]; }

    int Count() const { return static_cast<int>(count); }
    int Capacity() const { return static_cast<int>(buffer.size()); }
    bool IsEmpty() const { return count == 0; }
    bool IsFull() const { return count == buffer.size(); }
    // Forgets the items (they stay in the storage until overwritten).
    void Clear() {
        head = 0;
        tail = 0;
        count = 0;
    }

private:
    static std::size_t Checked(int capacity) {
        if (capacity <= 0) {
            throw std::invalid_argument("Capacity must be greater than zero (Parameter 'capacity')");
        }
        return static_cast<std::size_t>(capacity);
    }

    std::vector<T> buffer;
    std::size_t head = 0;
    std::size_t tail = 0;
    std::size_t count = 0;
};

}  // namespace Common
