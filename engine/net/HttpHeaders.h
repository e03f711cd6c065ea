#pragma once
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Net {

struct HttpHeader {
    std::string name;
    std::string value;
};

// An ordered list of HTTP header fields. Names compare without regard to letter case, as HTTP says;
// they keep the spelling they were given or received with.
class HttpHeaders final {
public:
    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<HttpHeader> initial) : fields(initial) {}

    // Replaces every field of that name with one field holding value.
    void Set(std::string_view name, std::string_view value);
    // Appends a field, keeping fields of the same name that are already there.
    void Add(std::string_view name, std::string_view value);
    void Remove(std::string_view name);

    bool Has(std::string_view name) const { return Find(name) != nullptr; }
    // The value of the first field of that name, or null.
    const std::string* Find(std::string_view name) const;
    // The value of the first field of that name, or fallback.
    std::string Get(std::string_view name, std::string_view fallback = {}) const;

    bool Empty() const { return fields.empty(); }
    std::size_t Size() const { return fields.size(); }
    void Clear() { fields.clear(); }
    std::vector<HttpHeader>::const_iterator begin() const { return fields.begin(); }
    std::vector<HttpHeader>::const_iterator end() const { return fields.end(); }

    static bool NamesEqual(std::string_view a, std::string_view b);

private:
    std::vector<HttpHeader> fields;
};

}  // namespace Engine::Net
