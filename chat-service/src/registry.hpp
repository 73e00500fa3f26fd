#pragma once
// The fixed policy this service serves: the connections it may reach, the catalogue's models and
// their routes, and the doctor edition's clinical prompt and allowed upstreams.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace halvera::chat {

enum class connection_kind { cloud, local };
enum class auth_kind { bearer, none };

struct connection_info {
    std::string_view id;
    std::string_view label;
    connection_kind kind;
    auth_kind auth;
    // Where the connection is reached when the configuration names no other address.
    std::string_view default_base_url;
    std::string_view chat_path;
};

struct route {
    std::string_view upstream;
    std::string_view model;
};

struct model_info {
    std::string_view id;
    std::string_view name;
    std::vector<route> routes;
};

// In the registry's connection order.
[[nodiscard]] std::span<const connection_info> connections();
[[nodiscard]] const connection_info* find_connection(std::string_view id);

// In catalogue order.
[[nodiscard]] std::span<const model_info> models();
[[nodiscard]] const model_info* find_model(std::string_view id);

[[nodiscard]] std::span<const std::string_view> local_runtime_ids();
[[nodiscard]] bool is_local_runtime(std::string_view id);

// The doctor edition: which upstreams it may use and which models it offers, in order.
[[nodiscard]] std::span<const std::string_view> edition_allowed_upstreams();
[[nodiscard]] std::span<const std::string_view> edition_offered_models();
[[nodiscard]] bool edition_allows_upstream(std::string_view id);

// Put in front of every conversation this service forwards; the client sends none of its own.
[[nodiscard]] const std::string& clinical_system_prompt();

// "mlx-native" becomes "MLX_NATIVE": the stem of the connection's environment variables.
[[nodiscard]] std::string environment_stem(std::string_view id);

} // namespace halvera::chat
