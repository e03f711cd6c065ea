/*
 * Picks the earliest scripted fault that fits a request and retires faults whose count runs out.
 * Entries stay in the order Add() appended them, and one mutex covers adding, clearing and taking.
 */
#include "devserver/metaserver/FaultScript.h"

namespace Devserver::Meta {

namespace {

bool PathMatches(const std::string& pattern, const std::string& path) {
    if (!pattern.empty() && pattern.back() == '*') {
        return path.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    }
    return pattern == path;
}

}  // namespace

void FaultScript::Add(std::string method, std::string path, Fault fault) {
    if (fault.count == 0) {
        return;
    }
    std::scoped_lock lock(mutex);
    entries.push_back({std::move(method), std::move(path), std::move(fault)});
}

void FaultScript::Clear() {
    std::scoped_lock lock(mutex);
    entries.clear();
}

std::optional<Fault> FaultScript::Take(const std::string& method, const std::string& path) {
    std::scoped_lock lock(mutex);
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->method != method || !PathMatches(it->path, path)) {
            continue;
        }
        Fault fault = it->fault;
        // The caller's copy was made before the decrement, so it shows the count before this
        // request. A count of 2 becomes 1, then 0, and the entry goes.
        if (it->fault.count != Fault::ALWAYS && --it->fault.count <= 0) {
            entries.erase(it);
        }
        return fault;
    }
    return std::nullopt;
}

}  // namespace Devserver::Meta
