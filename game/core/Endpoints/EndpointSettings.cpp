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

EndpointValues& Values() {
    return Engine::Runtime::Current().Get<Settings>().values;
}

bool IsScheme(std::string_view scheme) {
    return scheme == "http" || scheme == "https";
}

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
    if (host.empty() || host.size() > 253) {
        return false;
    }
    if (host.front() == '[') {
        return host.size() > 2 && host.back() == ']' &&
               std::all_of(host.begin() + 1, host.end() - 1, [](char c) {
                   return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
               });
    }
    return std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
    });
}

// host or host:port.
bool IsHostWithOptionalPort(std::string_view host) {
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

void Rejected(std::string_view setting, std::string_view value) {
    Logger::Error("Недопустимое значение " + std::string(setting) + ": " + std::string(value),
                  EndpointSettings::TAG);
}

// The key's value is never written anywhere.
void RejectedKey(std::string_view setting) {
    Logger::Error("Недопустимое значение " + std::string(setting), EndpointSettings::TAG);
}

// "scheme://host[:port]" with nothing after but an optional '/'.
bool SetMetaserverUrl(std::string_view setting, std::string_view url) {
    const std::size_t separator = url.find("://");
    if (separator == std::string_view::npos) {
        Rejected(setting, url);
        return false;
    }
    const std::string_view scheme = url.substr(0, separator);
    std::string_view host = url.substr(separator + 3);
    if (!host.empty() && host.back() == '/') {
        host.remove_suffix(1);
    }
    if (!IsScheme(scheme) || !IsHostWithOptionalPort(host)) {
        Rejected(setting, url);
        return false;
    }
    Values().metaserverScheme = std::string(scheme);
    Values().metaserverHost = std::string(host);
    return true;
}

void SetNakamaHost(std::string_view setting, std::string_view host) {
    if (IsHostName(host)) {
        Values().nakamaApiHost = std::string(host);
    } else {
        Rejected(setting, host);
    }
}

void SetNakamaPort(std::string_view setting, std::string_view text) {
    if (const auto port = ParsePort(text)) {
        Values().nakamaPort = *port;
    } else {
        Rejected(setting, text);
    }
}

void SetNakamaScheme(std::string_view setting, std::string_view scheme) {
    if (IsScheme(scheme)) {
        Values().backendProtocol = std::string(scheme);
    } else {
        Rejected(setting, scheme);
    }
}

void SetNakamaKey(std::string_view setting, std::string_view key) {
    if (IsKey(key)) {
        Values().nakamaKey = std::string(key);
    } else {
        RejectedKey(setting);
    }
}

void SetBackendHost(std::string_view setting, std::string_view host) {
    if (IsHostWithOptionalPort(host)) {
        Values().backendHost = std::string(host);
    } else {
        Rejected(setting, host);
    }
}

// A text member of the settings file, or nothing (a wrong type is reported).
std::optional<std::string> TextMember(const nlohmann::json& json, const char* key) {
    const auto it = json.find(key);
    if (it == json.end() || it->is_null()) {
        return std::nullopt;
    }
    if (!it->is_string()) {
        Rejected(key, it->dump());
        return std::nullopt;
    }
    return it->get<std::string>();
}

}  // namespace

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
    LoadFile(dataFolder / FILE_NAME);
    for (const std::string& argument : args) {
        ApplyOption(argument);
    }
}

bool EndpointSettings::LoadFile(const std::filesystem::path& file) {
    std::error_code error;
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
        json = nlohmann::json::parse(text.str());
        if (!json.is_object()) {
            throw std::runtime_error("ожидался объект JSON");
        }
    } catch (const std::exception& failure) {
        Logger::Error("Не удалось прочитать " + file.string() + ": " + failure.what(), TAG);
        return false;
    }
    if (auto url = TextMember(json, "metaserverUrl")) {
        SetMetaserverUrl("metaserverUrl", *url);
    }
    if (auto host = TextMember(json, "nakamaHost")) {
        SetNakamaHost("nakamaHost", *host);
    }
    if (const auto it = json.find("nakamaPort"); it != json.end() && !it->is_null()) {
        SetNakamaPort("nakamaPort",
                      it->is_number_integer() ? std::to_string(it->get<std::int64_t>()) : it->dump());
    }
    if (auto scheme = TextMember(json, "nakamaScheme")) {
        SetNakamaScheme("nakamaScheme", *scheme);
    }
    if (const auto it = json.find("nakamaKey"); it != json.end() && !it->is_null()) {
        if (it->is_string()) {
            SetNakamaKey("nakamaKey", it->get<std::string>());
        } else {
            RejectedKey("nakamaKey");
        }
    }
    if (auto host = TextMember(json, "backendHost")) {
        SetBackendHost("backendHost", *host);
    }
    return true;
}

bool EndpointSettings::ApplyOption(std::string_view argument) {
    struct Option {
        std::string_view name;
        void (*apply)(std::string_view setting, std::string_view value);
    };
    static constexpr Option OPTIONS[] = {
        {"--metaserver-url",
         [](std::string_view setting, std::string_view value) { SetMetaserverUrl(setting, value); }},
        {"--nakama-host", SetNakamaHost},
        {"--nakama-port", SetNakamaPort},
        {"--nakama-scheme", SetNakamaScheme},
        {"--nakama-key", SetNakamaKey},
    };
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    for (const Option& option : OPTIONS) {
        if (name != option.name) {
            continue;
        }
        if (equals == std::string_view::npos) {
            if (option.apply == SetNakamaKey) {
                RejectedKey(name);
            } else {
                Rejected(name, "");
            }
            return true;
        }
        option.apply(name, argument.substr(equals + 1));
        return true;
    }
    return false;
}

}  // namespace Configs
