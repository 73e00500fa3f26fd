#pragma once
// The three local runtimes: found by asking their loopback ports with short time limits, the
// local model selection kept across restarts, and the setup actions for this platform.
#include "config.hpp"
#include <halvera/result.hpp>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace halvera::chat {

struct local_model {
    std::string id;
    std::optional<std::string> source; // "halvera", "lm-studio", "ollama" or "custom"
    std::optional<std::string> format; // "mlx" or "gguf"
    std::optional<double> bytes;
};

enum class runtime_state { disabled, unsupported, missing_engine, starting, ready, offline, empty, failed };
[[nodiscard]] std::string_view to_text(runtime_state state);

struct runtime_status {
    std::string id;
    bool available = false;
    runtime_state state = runtime_state::offline;
    std::string detail;
    std::optional<std::string> model;
    std::vector<local_model> models;

    [[nodiscard]] nlohmann::json to_json() const;
};

struct local_selection {
    std::string connection;
    std::string model;
};

struct action_reply {
    int status = 200;
    nlohmann::json body;
};

class runtime_manager {
public:
    runtime_manager(const service_config& config, std::filesystem::path data_dir);

    // All three, asked at the same time.
    [[nodiscard]] std::vector<runtime_status> probe_all() const;
    [[nodiscard]] runtime_status probe(std::string_view id) const;

    [[nodiscard]] std::optional<local_selection> selection() const;
    [[nodiscard]] action_reply select(const nlohmann::json& request);
    [[nodiscard]] action_reply setup(const nlohmann::json& request);

private:
    [[nodiscard]] std::string find_executable(const runtime_config& runtime) const;
    [[nodiscard]] bool launched_recently(std::string_view id) const;
    [[nodiscard]] action_reply launch(const runtime_config& runtime, std::vector<std::string> args,
                                      std::vector<std::string> extra_env, bool exits_when_started);

    const service_config& m_config;
    std::filesystem::path m_data_dir;
    std::filesystem::path m_selection_path;
    mutable std::mutex m_mutex;
    std::optional<local_selection> m_selection;
    std::map<std::string, std::chrono::steady_clock::time_point, std::less<>> m_launched;
};

} // namespace halvera::chat
