#pragma once
// The service's configuration: a JSON file in the user's config folder, then environment
// variables on top. Keys live only in memory once read; nothing here writes them anywhere.
#include <halvera/result.hpp>
#include <halvera/private_origin.hpp>
#include "url.hpp"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifndef HALVERA_CHAT_SERVICE_DEFAULT_PORT
#define HALVERA_CHAT_SERVICE_DEFAULT_PORT 47821
#endif

namespace halvera::chat {

inline constexpr std::string_view k_private_origin = private_origin::origin;

struct upstream_config {
    std::string id;
    base_url address;
    std::string chat_path;
    std::string key; // secret: never logged, echoed or written
    bool needs_no_key = false;
    std::map<std::string, std::string, std::less<>> model_names; // catalogue id -> upstream name
    bool stream_usage = true;
    std::string ca_file;

    [[nodiscard]] bool has_credential() const { return !key.empty() || needs_no_key; }
    [[nodiscard]] std::string model_name(std::string_view catalogue_id, std::string_view route_model) const;
};

struct runtime_config {
    std::string id;
    base_url address;
    bool enabled = true;
    std::string executable; // empty: looked up on PATH
};

struct timeouts {
    int connect_ms = 5000;
    int idle_ms = 120000; // longest silence from an upstream before the reply is cut
    int probe_ms = 800;
    int test_ms = 20000;
    int request_ms = 10000; // longest a client may take to send a request's head, and again its body
};

struct limits {
    std::size_t max_body_bytes = 2 * 1024 * 1024;
    int max_streams = 256;
};

struct service_config {
    int port = HALVERA_CHAT_SERVICE_DEFAULT_PORT;
    std::vector<std::string> allowed_origins{std::string(k_private_origin)};
    std::vector<upstream_config> upstreams; // every cloud connection, in registry order
    std::vector<runtime_config> runtimes;   // every local runtime, in registry order
    struct timeouts timeouts;
    struct limits limits;
    int demo_word_delay_ms = 28;
    std::vector<std::string> warnings; // for the log; never holds a key

    [[nodiscard]] const upstream_config* upstream(std::string_view id) const;
    [[nodiscard]] const runtime_config* runtime(std::string_view id) const;
    [[nodiscard]] upstream_config* upstream(std::string_view id);
    [[nodiscard]] runtime_config* runtime(std::string_view id);
};

using environment = std::function<std::optional<std::string>(const char* name)>;
[[nodiscard]] environment process_environment();

// "${XDG_CONFIG_HOME:-$HOME/.config}/halvera-one/chat-service.json"
[[nodiscard]] std::filesystem::path default_config_path(const environment& env);
// "${XDG_DATA_HOME:-$HOME/.local/share}/halvera-one/chat-service"
[[nodiscard]] std::filesystem::path default_data_dir(const environment& env);

// Parses the file's text (empty for no file) and applies the environment on top.
[[nodiscard]] result<service_config> parse_config(std::string_view json_text, const environment& env);

// Reads the file when it exists; a file named explicitly must exist.
[[nodiscard]] result<service_config> load_config(const std::filesystem::path& path, bool must_exist,
                                                 const environment& env);

} // namespace halvera::chat
