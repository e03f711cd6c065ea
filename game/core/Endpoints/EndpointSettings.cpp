/*
 * Holds the server addresses, port, schemes and client key the game connects with, and lets a JSON
 * file and command-line options replace the built-in values. Both sources end in Set, which runs a
 * setting's check and stores the value only if it passes, so a bad value leaves the previous one
 * in place. Apply fixes the order: file, then options, then the plain-text check on the combined
 * result, then the log of what differs from the defaults. The values live in one Settings object
 * obtained from the runtime, and the stores write to the same object that Current hands out.
 */
#include "game/core/Endpoints/EndpointSettings.h"

#include "engine/core/Runtime.h"
#include "game/core/Logging/Logger.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>

namespace Configs {
namespace {

using Logging::Logger;

struct Settings {
    EndpointValues values = EndpointSettings::Defaults();
};

// Gives write access to the live values; code outside this file gets the const view from Current.
EndpointValues& Values() {
    return Engine::Runtime::Current().Get<Settings>().values;
}

bool IsScheme(std::string_view scheme) {
    return scheme == "http" || scheme == "https";
}

// from_chars skips no whitespace and stops at the first non-digit, so the end-pointer test is what
// rejects "80a". A number too large for 32 bits sets ec, and "-5" parses but fails the range test.
std::optional<std::int32_t> ParsePort(std::string_view text) {
    std::int32_t port = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), port);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() || port < 1 ||
        port > 65535) {
        return std::nullopt;
    }
    return port;
}

// A host name or address: letters, digits, '.', '-', '_', or a bracketed IPv6 address. Nothing that
// could carry a path, credentials, a query or whitespace.
bool IsHostName(std::string_view host) {
    // 253 characters is the longest a DNS name can be in text form.
    if (host.empty() || host.size() > 253) {
        return false;
    }
    if (host.front() == '[') {
        return host.size() > 2 && host.back() == ']' &&
               std::all_of(host.begin() + 1, host.end() - 1, [](char c) {
                   // The cast matters: passing a negative char to the cctype functions is
                   // undefined behaviour, and non-ASCII bytes are negative where char is signed.
                   return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
               });
    }
    return std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
    });
}

// host or host:port.
bool IsHostWithOptionalPort(std::string_view host) {
    // A colon separates a port only when it follows the closing bracket. In "[::1]:8080" the
    // bracket is at 4 and the last colon at 5, giving "[::1]" and "8080"; in "[::1]" the last
    // colon is at 2, so the whole text is the host. An unbracketed "::1" is split at its last
    // colon and fails, because ":" is no host name.
    const std::size_t bracket = host.rfind(']');
    const std::size_t colon = host.rfind(':');
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        return IsHostName(host.substr(0, colon)) && ParsePort(host.substr(colon + 1)).has_value();
    }
    return IsHostName(host);
}

bool IsKey(std::string_view key) {
    return !key.empty() && key.size() <= 256 &&
           std::all_of(key.begin(), key.end(), [](char c) { return c > ' ' && c < 127; });
}

// Writes the value to the log, so it must not be used for a secret setting.
void Rejected(std::string_view setting, std::string_view value) {
    Logger::Error("Недопустимое значение " + std::string(setting) + ": " + std::string(value),
                  EndpointSettings::TAG);
}

// The key's value is never written anywhere.
void RejectedKey(std::string_view setting) {
    Logger::Error("Недопустимое значение " + std::string(setting), EndpointSettings::TAG);
}

// "scheme://host[:port]" with nothing after but an optional '/'.
bool SplitMetaserverUrl(std::string_view url, std::string& scheme, std::string& host) {
    const std::size_t separator = url.find("://");
    if (separator == std::string_view::npos) {
        return false;
    }
    const std::string_view urlScheme = url.substr(0, separator);
    std::string_view urlHost = url.substr(separator + 3);
    if (!urlHost.empty() && urlHost.back() == '/') {
        urlHost.remove_suffix(1);
    }
    if (!IsScheme(urlScheme) || !IsHostWithOptionalPort(urlHost)) {
        return false;
    }
    // The outputs are written only after both parts have passed, so a failed split leaves the
    // caller's strings as they were.
    scheme = std::string(urlScheme);
    host = std::string(urlHost);
    return true;
}

// No port is allowed here, unlike in the metaserver and backend hosts, because this server's port
// is a setting of its own.
bool IsNakamaHost(std::string_view host) {
    return IsHostName(host);
}

bool IsNakamaPort(std::string_view text) {
    return ParsePort(text).has_value();
}

bool IsBackendHost(std::string_view host) {
    return IsHostWithOptionalPort(host);
}

// A setting's check and how a checked value is stored.
struct Setting {
    bool (*valid)(std::string_view value);
    // Called only after valid has accepted the same text; the port's store relies on this when it
    // dereferences the ParsePort result unchecked.
    void (*store)(std::string_view value);
    bool secret;  // a rejected value is not written to the log
};

bool IsMetaserverUrl(std::string_view url) {
    std::string scheme;
    std::string host;
    return SplitMetaserverUrl(url, scheme, host);
}

// Splits the URL a second time, straight into the live values, so scheme and host are replaced
// together.
void StoreMetaserverUrl(std::string_view url) {
    SplitMetaserverUrl(url, Values().metaserverScheme, Values().metaserverHost);
}

constexpr Setting METASERVER_URL{IsMetaserverUrl, StoreMetaserverUrl, false};
constexpr Setting NAKAMA_HOST{IsNakamaHost,
                              [](std::string_view v) { Values().nakamaApiHost = std::string(v); }, false};
constexpr Setting NAKAMA_PORT{IsNakamaPort, [](std::string_view v) { Values().nakamaPort = *ParsePort(v); },
                              false};
// This setting is stored in backendProtocol, the field the loopback check later pairs with
// nakamaApiHost, not with backendHost.
constexpr Setting NAKAMA_SCHEME{IsScheme,
                                [](std::string_view v) { Values().backendProtocol = std::string(v); }, false};
constexpr Setting NAKAMA_KEY{IsKey, [](std::string_view v) { Values().nakamaKey = std::string(v); }, true};
constexpr Setting BACKEND_HOST{IsBackendHost,
                               [](std::string_view v) { Values().backendHost = std::string(v); }, false};

bool Set(const Setting& setting, std::string_view name, std::string_view value) {
    if (!setting.valid(value)) {
        if (setting.secret) {
            RejectedKey(name);
        } else {
            Rejected(name, value);
        }
        return false;
    }
    setting.store(value);
    return true;
}

struct Option {
    std::string_view name;
    const Setting* setting;
};

// BACKEND_HOST has no entry, so it can be set from the file but not from the command line.
constexpr Option OPTIONS[] = {
    {"--metaserver-url", &METASERVER_URL}, {"--nakama-host", &NAKAMA_HOST}, {"--nakama-port", &NAKAMA_PORT},
    {"--nakama-scheme", &NAKAMA_SCHEME},   {"--nakama-key", &NAKAMA_KEY},
};

const Option* FindOption(std::string_view name) {
    for (const Option& option : OPTIONS) {
        if (option.name == name) {
            return &option;
        }
    }
    return nullptr;
}

// A host that never leaves this machine: "localhost", 127.0.0.0/8 or [::1].
bool IsLoopbackHost(std::string_view host) {
    if (host.starts_with('[')) {
        return host == "[::1]";
    }
    if (const std::size_t colon = host.rfind(':'); colon != std::string_view::npos) {
        host = host.substr(0, colon);
    }
    if (host == "localhost") {
        return true;
    }
    int parts = 0;
    std::size_t start = 0;
    // Walks the dot-separated parts and requires exactly four numbers, the first being 127. A name
    // such as "127.0.0.1.example.com" fails at "example", and "127.1" ends with two parts. The <=
    // lets a trailing dot produce an empty last part, which is rejected.
    while (start <= host.size()) {
        const std::size_t dot = std::min(host.find('.', start), host.size());
        const std::string_view part = host.substr(start, dot - start);
        int value = 0;
        const auto result = std::from_chars(part.data(), part.data() + part.size(), value);
        if (part.empty() || result.ec != std::errc() || result.ptr != part.data() + part.size() ||
            value > 255 || (parts == 0 && value != 127)) {
            return false;
        }
        ++parts;
        start = dot + 1;
    }
    return parts == 4;
}

// Plain http and ws carry the token and the game-server key in the clear: only to this machine.
void KeepPlainTextOnLoopback() {
    // Must run after all overrides, since scheme and host can come from different sources: "http"
    // in the file may be paired with a host from the command line. Only the scheme is changed;
    // host and port stay as configured.
    EndpointValues& values = Values();
    if (values.metaserverScheme == "http" && !IsLoopbackHost(values.metaserverHost)) {
        Logger::Error("Незашифрованный http допустим только для локального адреса, метасервер " +
                          values.metaserverHost + " будет вызываться по https",
                      EndpointSettings::TAG);
        values.metaserverScheme = "https";
    }
    if (values.backendProtocol == "http" && !IsLoopbackHost(values.nakamaApiHost)) {
        Logger::Error("Незашифрованные http и ws допустимы только для локального адреса, игровой сервер " +
                          values.nakamaApiHost + " будет вызываться по https",
                      EndpointSettings::TAG);
        values.backendProtocol = "https";
    }
}

// One line per setting that differs from the build's; the key's value is never written.
void LogOverrides() {
    // The comparison is with the final values, so an override equal to the default logs nothing,
    // and a scheme raised to https is logged as https or not at all.
    const EndpointValues defaults = EndpointSettings::Defaults();
    const EndpointValues& values = Values();
    auto line = [](const std::string& text) {
        Logger::Info("Настройка изменена: " + text, EndpointSettings::TAG);
    };
    if (values.metaserverScheme != defaults.metaserverScheme ||
        values.metaserverHost != defaults.metaserverHost) {
        line("metaserverUrl = " + values.metaserverScheme + "://" + values.metaserverHost);
    }
    if (values.nakamaApiHost != defaults.nakamaApiHost) {
        line("nakamaHost = " + values.nakamaApiHost);
    }
    if (values.nakamaPort != defaults.nakamaPort) {
        line("nakamaPort = " + std::to_string(values.nakamaPort));
    }
    if (values.backendProtocol != defaults.backendProtocol) {
        line("nakamaScheme = " + values.backendProtocol);
    }
    if (values.nakamaKey != defaults.nakamaKey) {
        line("nakamaKey (значение не пишется)");
    }
    if (values.backendHost != defaults.backendHost) {
        line("backendHost = " + values.backendHost);
    }
}

// A text member of the settings file, or nothing (a wrong type is reported).
std::optional<std::string> TextMember(const nlohmann::json& json, const char* key) {
    const auto it = json.find(key);
    if (it == json.end() || it->is_null()) {
        return std::nullopt;
    }
    if (!it->is_string()) {
        // Logs the offending JSON value in full, which is why nakamaKey is not read through this
        // function.
        Rejected(key, it->dump());
        return std::nullopt;
    }
    return it->get<std::string>();
}

}  // namespace

// Serves both as the starting state of Settings and as the baseline for LogOverrides, so a new
// field needs its default here.
EndpointValues EndpointSettings::Defaults() {
    EndpointValues values;
    values.backendHost = "game.survival.example.com";
    values.backendProtocol = "https";
    values.metaserverHost = "meta.survival.example.com";
    values.metaserverScheme = "https";
    values.nakamaApiHost = "game.survival.example.com";
    values.nakamaPort = 443;
    values.nakamaKey = "gs_20240101_key";
    return values;
}

const EndpointValues& EndpointSettings::Current() {
    return Values();
}

void EndpointSettings::Apply(const std::filesystem::path& dataFolder, std::span<const std::string> args) {
    // The result is ignored on purpose of order: an unreadable file is logged there, and the
    // options still apply over whatever values are in place.
    LoadFile(dataFolder / FILE_NAME);
    for (const std::string& argument : args) {
        // Arguments are applied in sequence, so when an option is repeated the last acceptable
        // value wins.
        ApplyOption(argument);
    }
    KeepPlainTextOnLoopback();
    LogOverrides();
}

bool EndpointSettings::LoadFile(const std::filesystem::path& file) {
    std::error_code error;
    // The error_code overload does not throw, which matters because this check stands outside the
    // try block.
    if (!std::filesystem::exists(file, error)) {
        return true;
    }
    nlohmann::json json;
    try {
        std::ifstream stream(file, std::ios::binary);
        if (!stream) {
            throw std::runtime_error("файл не открывается");
        }
        std::ostringstream text;
        text << stream.rdbuf();
        // Parsing finishes before the first Set, so a malformed file changes no setting. The parse
        // error and the two exceptions thrown here all reach the same handler and give one log
        // line.
        json = nlohmann::json::parse(text.str());
        if (!json.is_object()) {
            throw std::runtime_error("ожидался объект JSON");
        }
    } catch (const std::exception& failure) {
        Logger::Error("Не удалось прочитать " + file.string() + ": " + failure.what(), TAG);
        return false;
    }
    // Members are handled independently: a rejected one does not stop those after it.
    if (auto url = TextMember(json, "metaserverUrl")) {
        Set(METASERVER_URL, "metaserverUrl", *url);
    }
    if (auto host = TextMember(json, "nakamaHost")) {
        Set(NAKAMA_HOST, "nakamaHost", *host);
    }
    if (const auto it = json.find("nakamaPort"); it != json.end() && !it->is_null()) {
        // Only a JSON integer can pass. Anything else goes through dump, so the string "7350"
        // keeps its quotes and 7350.0 its fraction, and ParsePort rejects both.
        Set(NAKAMA_PORT, "nakamaPort",
            it->is_number_integer() ? std::to_string(it->get<std::int64_t>()) : it->dump());
    }
    if (auto scheme = TextMember(json, "nakamaScheme")) {
        Set(NAKAMA_SCHEME, "nakamaScheme", *scheme);
    }
    if (const auto it = json.find("nakamaKey"); it != json.end() && !it->is_null()) {
        if (it->is_string()) {
            Set(NAKAMA_KEY, "nakamaKey", it->get<std::string>());
        } else {
            // A wrong type is reported by name alone, keeping the content out of the log.
            RejectedKey("nakamaKey");
        }
    }
    if (auto host = TextMember(json, "backendHost")) {
        Set(BACKEND_HOST, "backendHost", *host);
    }
    // True means the file was read, even if some of its values were rejected.
    return true;
}

EndpointSettings::OptionCheck EndpointSettings::CheckOption(std::string_view argument) {
    const std::size_t equals = argument.find('=');
    const Option* option = FindOption(argument.substr(0, equals));
    if (option == nullptr) {
        return OptionCheck::NotAnEndpointOption;
    }
    // The '=' test must come before substr: npos + 1 wraps to 0, and the whole argument would be
    // checked as the value.
    return equals != std::string_view::npos && option->setting->valid(argument.substr(equals + 1))
               ? OptionCheck::Valid
               : OptionCheck::Invalid;
}

bool EndpointSettings::ApplyOption(std::string_view argument) {
    // The first '=' splits, so a key may itself contain one: "--nakama-key=a=b" gives "a=b".
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    const Option* option = FindOption(name);
    if (option == nullptr) {
        return false;
    }
    // An option without '=' is passed on as an empty value, which each option's check refuses, so
    // it is reported and the old value stays.
    Set(*option->setting, name,
        equals == std::string_view::npos ? std::string_view() : argument.substr(equals + 1));
    return true;
}

}  // namespace Configs
