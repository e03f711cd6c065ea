/*
 * Holds the fields in one vector in insertion order and searches it from the front, matching names
 * through NamesEqual. Set is built from Remove and Add, and Get from Find.
 */
#include "engine/net/HttpHeaders.h"

#include <algorithm>

namespace Engine::Net {

bool HttpHeaders::NamesEqual(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

void HttpHeaders::Set(std::string_view name, std::string_view value) {
    // Removing first leaves exactly one field of that name, and it moves to the end of the list.
    Remove(name);
    Add(name, value);
}

void HttpHeaders::Add(std::string_view name, std::string_view value) {
    fields.push_back({std::string(name), std::string(value)});
}

void HttpHeaders::Remove(std::string_view name) {
    std::erase_if(fields, [&](const HttpHeader& field) { return NamesEqual(field.name, name); });
}

const std::string* HttpHeaders::Find(std::string_view name) const {
    for (const HttpHeader& field : fields) {
        if (NamesEqual(field.name, name)) {
            // Points into the vector, so it is valid only until the fields next change.
            return &field.value;
        }
    }
    return nullptr;
}

std::string HttpHeaders::Get(std::string_view name, std::string_view fallback) const {
    const std::string* value = Find(name);
    return value ? *value : std::string(fallback);
}

}  // namespace Engine::Net
