/*
 * Builds the settings in layers: defaults from the connection registry, then the JSON file, then
 * environment variables. A later layer overwrites only what it names, except that allowed origins
 * add up. parse_config runs the layers in that order and checks the combined result last, because
 * a key and the address it goes to may come from different layers. The readers fill one
 * service_config in place and stop at the first failure, whose text names the setting or variable;
 * unknown settings only add a warning. load_config puts the file reading in front and a permission
 * warning behind.
 */
#include "config.hpp"

#include "registry.hpp"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <utility>

namespace halvera::chat {
namespace {

using json = nlohmann::json;

// Quotes a setting's path for an error text. Top-level numbers are read with an empty path, so
// "port" arrives as ".port" and loses its dot here; "limits.maxStreams" stays whole.
std::string where(std::string_view path) {
    if (!path.empty() && path.front() == '.') path.remove_prefix(1);
    return "\"" + std::string(path) + "\"";
}

// Fails only when the value is not an object. A name outside `known` becomes a warning, so a
// misspelt setting does not stop the service but leaves the intended one unchanged.
result<void> check_keys(const json& object, std::string_view path, std::initializer_list<std::string_view> known,
                        std::vector<std::string>& warnings) {
    if (!object.is_object()) return fail(where(path) + " must be an object");
    for (const auto& [name, _] : object.items()) {
        bool found = false;
        for (auto k : known) found = found || k == name;
        if (!found) {
            warnings.push_back("ignoring the unknown setting \"" + std::string(path) + "." + name + "\"");
        }
    }
    return {};
}

// The name must be present, as at() throws for a missing one; callers test contains first. A
// number or null fails and is not converted to text.
result<std::string> read_text(const json& object, std::string_view name, std::string_view path) {
    const auto& value = object.at(std::string(name));
    if (!value.is_string()) return fail(where(std::string(path) + "." + std::string(name)) + " must be a text");
    return value.get<std::string>();
}

// Accepts integers from low to high, both included. Even 8080.0 fails, because the JSON library
// stores it as floating point.
result<int> read_int(const json& object, std::string_view name, std::string_view path, int low, int high) {
    const auto& value = object.at(std::string(name));
    auto full = std::string(path) + "." + std::string(name);
    if (!value.is_number_integer()) return fail(where(full) + " must be a whole number");
    // Read wide and compared before narrowing: 5000000000 is still itself here and fails the upper
    // bound, where an int could not have held it.
    auto n = value.get<long long>();
    if (n < low || n > high) {
        return fail(where(full) + " must lie between " + std::to_string(low) + " and " + std::to_string(high));
    }
    return static_cast<int>(n);
}

result<bool> read_bool(const json& object, std::string_view name, std::string_view path) {
    const auto& value = object.at(std::string(name));
    if (!value.is_boolean()) return fail(where(std::string(path) + "." + std::string(name)) + " must be true or false");
    return value.get<bool>();
}

// `path` is a dotted setting or an environment variable's name, so both sources share this check
// and its error text.
result<base_url> read_address(std::string_view text, std::string_view path) {
    auto url = parse_base_url(text);
    if (!url) return fail(where(path) + " is not a usable address: " + url.error().message);
    return url;
}

// Shared by the file and the environment. An id outside the catalogue is an error, so a mistyped
// model does not go unnoticed.
result<void> apply_model_name(upstream_config& up, std::string_view model_id, std::string name, std::string_view path) {
    if (!find_model(model_id)) {
        return fail(where(path) + " names \"" + std::string(model_id) + "\", which is not a model of the catalogue");
    }
    if (name.empty() || name.size() > 200) return fail(where(path) + " must be a text of 1 to 200 characters");
    // Replaces an earlier entry, which is how a name from the environment wins over the file's;
    // emplace would keep the old one.
    up.model_names.insert_or_assign(std::string(model_id), std::move(name));
    return {};
}

// Changes only the fields whose settings are present, so the registry's address and path survive a
// section that gives just a key. A failure may leave `up` half filled; parse_config then returns
// the error and drops the whole configuration.
result<void> read_upstream(upstream_config& up, const json& object, std::string_view path,
                           std::vector<std::string>& warnings) {
    HALVERA_TRY(
        check_keys(object, path, {"baseUrl", "path", "key", "auth", "models", "streamUsage", "caFile"}, warnings));
    if (object.contains("baseUrl")) {
        HALVERA_TRY_ASSIGN(auto text, read_text(object, "baseUrl", path));
        HALVERA_TRY_ASSIGN(up.address, read_address(text, std::string(path) + ".baseUrl"));
    }
    if (object.contains("path")) {
        HALVERA_TRY_ASSIGN(auto text, read_text(object, "path", path));
        if (text.empty() || text.front() != '/')
            return fail(where(std::string(path) + ".path") + " must start with \"/\"");
        up.chat_path = std::move(text);
    }
    if (object.contains("key")) {
        HALVERA_TRY_ASSIGN(up.key, read_text(object, "key", path));
    }
    if (object.contains("auth")) {
        HALVERA_TRY_ASSIGN(auto text, read_text(object, "auth", path));
        if (text != "bearer" && text != "none")
            return fail(where(std::string(path) + ".auth") + " must be \"bearer\" or \"none\"");
        // Assigned for both words, so a later "bearer" takes back an earlier "none". With "none",
        // has_credential holds even while the key is empty.
        up.needs_no_key = text == "none";
    }
    if (object.contains("models")) {
        const auto& names = object.at("models");
        if (!names.is_object()) return fail(where(std::string(path) + ".models") + " must be an object");
        for (const auto& [model_id, value] : names.items()) {
            auto full = std::string(path) + ".models." + model_id;
            if (!value.is_string()) return fail(where(full) + " must be a text");
            HALVERA_TRY(apply_model_name(up, model_id, value.get<std::string>(), full));
        }
    }
    if (object.contains("streamUsage")) {
        HALVERA_TRY_ASSIGN(up.stream_usage, read_bool(object, "streamUsage", path));
    }
    if (object.contains("caFile")) {
        HALVERA_TRY_ASSIGN(up.ca_file, read_text(object, "caFile", path));
    }
    return {};
}

result<void> read_runtime(runtime_config& rt, const json& object, std::string_view path,
                          std::vector<std::string>& warnings) {
    HALVERA_TRY(check_keys(object, path, {"baseUrl", "enabled", "executable"}, warnings));
    if (object.contains("baseUrl")) {
        HALVERA_TRY_ASSIGN(auto text, read_text(object, "baseUrl", path));
        HALVERA_TRY_ASSIGN(rt.address, read_address(text, std::string(path) + ".baseUrl"));
    }
    if (object.contains("enabled")) {
        HALVERA_TRY_ASSIGN(rt.enabled, read_bool(object, "enabled", path));
    }
    if (object.contains("executable")) {
        HALVERA_TRY_ASSIGN(auto text, read_text(object, "executable", path));
        // An empty text passes because the field gives it a meaning of its own; it also has to be
        // ruled out before front() is called.
        if (!text.empty() && text.front() != '/') {
            return fail(where(std::string(path) + ".executable") + " must be an absolute path");
        }
        rt.executable = std::move(text);
    }
    return {};
}

result<void> read_file_settings(service_config& config, const json& root) {
    auto& warnings = config.warnings;
    if (!root.is_object()) return fail("the configuration must be a JSON object");
    HALVERA_TRY(check_keys(root, "(top level)",
                           {"port", "allowedOrigins", "upstreams", "runtimes", "timeouts", "limits", "demo"},
                           warnings));
    if (root.contains("port")) {
        HALVERA_TRY_ASSIGN(config.port, read_int(root, "port", "", 1, 65535));
    }
    if (root.contains("allowedOrigins")) {
        const auto& list = root.at("allowedOrigins");
        if (!list.is_array()) return fail("\"allowedOrigins\" must be a list of texts");
        for (const auto& item : list) {
            if (!item.is_string() || item.get<std::string>().empty())
                return fail("\"allowedOrigins\" must be a list of texts");
            // Appended to a list that already holds the private origin, so the file can add
            // origins but not remove that one.
            config.allowed_origins.push_back(item.get<std::string>());
        }
    }
    if (root.contains("upstreams")) {
        const auto& all = root.at("upstreams");
        if (!all.is_object()) return fail("\"upstreams\" must be an object");
        for (const auto& [id, object] : all.items()) {
            // Finds the entry made by defaults(): the file can adjust a known connection but not
            // create one. The vector does not grow here, so the pointer stays valid while the
            // section is read.
            auto* up = config.upstream(id);
            if (!up)
                return fail("\"upstreams." + id + "\" is not a cloud connection (eden, deepseek, openai, openrouter)");
            HALVERA_TRY(read_upstream(*up, object, "upstreams." + id, warnings));
        }
    }
    if (root.contains("runtimes")) {
        const auto& all = root.at("runtimes");
        if (!all.is_object()) return fail("\"runtimes\" must be an object");
        for (const auto& [id, object] : all.items()) {
            auto* rt = config.runtime(id);
            if (!rt) return fail("\"runtimes." + id + "\" is not a local runtime (mlx-native, ollama, lmstudio)");
            HALVERA_TRY(read_runtime(*rt, object, "runtimes." + id, warnings));
        }
    }
    if (root.contains("timeouts")) {
        const auto& t = root.at("timeouts");
        HALVERA_TRY(check_keys(t, "timeouts", {"connectMs", "idleMs", "probeMs", "testMs", "requestMs"}, warnings));
        struct field {
            const char* name;
            int* target;
        };
        // Pairs each setting with the field it fills, so one range serves them all: 50 ms to
        // 3600000 ms, which is one hour. A new timeout needs a row here and its name in the
        // check_keys list above, or it draws the unknown-setting warning.
        for (auto [name, target] :
             {field{"connectMs", &config.timeouts.connect_ms}, field{"idleMs", &config.timeouts.idle_ms},
              field{"probeMs", &config.timeouts.probe_ms}, field{"testMs", &config.timeouts.test_ms},
              field{"requestMs", &config.timeouts.request_ms}}) {
            if (!t.contains(name)) continue;
            HALVERA_TRY_ASSIGN(*target, read_int(t, name, "timeouts", 50, 3600000));
        }
    }
    if (root.contains("limits")) {
        const auto& l = root.at("limits");
        HALVERA_TRY(check_keys(l, "limits", {"maxBodyBytes", "maxStreams"}, warnings));
        if (l.contains("maxBodyBytes")) {
            // The upper bound is 67108864 bytes (64 MiB), which fits the int that read_int works
            // in; 2 GiB would not.
            HALVERA_TRY_ASSIGN(auto value, read_int(l, "maxBodyBytes", "limits", 1024, 64 * 1024 * 1024));
            config.limits.max_body_bytes = static_cast<std::size_t>(value);
        }
        if (l.contains("maxStreams")) {
            HALVERA_TRY_ASSIGN(config.limits.max_streams, read_int(l, "maxStreams", "limits", 1, 4096));
        }
    }
    if (root.contains("demo")) {
        const auto& d = root.at("demo");
        HALVERA_TRY(check_keys(d, "demo", {"wordDelayMs"}, warnings));
        if (d.contains("wordDelayMs")) {
            HALVERA_TRY_ASSIGN(config.demo_word_delay_ms, read_int(d, "wordDelayMs", "demo", 0, 2000));
        }
    }
    return {};
}

result<void> read_environment(service_config& config, const environment& env) {
    if (auto port = env("HALVERA_CHAT_SERVICE_PORT")) {
        char* end = nullptr;
        long n = std::strtol(port->c_str(), &end, 10);
        // strtol turns an empty text into 0 and stops at the first character that is no digit:
        // "80a" leaves `end` on "a" and fails. A number too large for long comes back as LONG_MAX
        // and fails the upper bound.
        if (port->empty() || *end != '\0' || n < 1 || n > 65535) {
            return fail("HALVERA_CHAT_SERVICE_PORT must be a port number from 1 to 65535");
        }
        config.port = static_cast<int>(n);
    }
    if (auto origins = env("HALVERA_CHAT_SERVICE_ORIGINS")) {
        std::stringstream list(*origins);
        std::string item;
        // Empty items are dropped, so a trailing or doubled comma adds no empty origin.
        while (std::getline(list, item, ',')) {
            if (!item.empty()) config.allowed_origins.push_back(item);
        }
    }
    for (auto& up : config.upstreams) {
        auto stem = "HALVERA_" + environment_stem(up.id);
        // A variable that is set but empty still replaces the key, so the environment can blank
        // out a key from the file.
        if (auto key = env((stem + "_API_KEY").c_str())) up.key = *key;
        if (auto address = env((stem + "_BASE_URL").c_str())) {
            HALVERA_TRY_ASSIGN(up.address, read_address(*address, stem + "_BASE_URL"));
        }
        if (auto path = env((stem + "_PATH").c_str())) {
            if (path->empty() || path->front() != '/') return fail(stem + "_PATH must start with \"/\"");
            up.chat_path = *path;
        }
        if (auto auth = env((stem + "_AUTH").c_str())) {
            if (*auth != "bearer" && *auth != "none") return fail(stem + "_AUTH must be \"bearer\" or \"none\"");
            up.needs_no_key = *auth == "none";
        }
        // The environment can only be asked by exact name, not listed, so each catalogue model is
        // tried for this upstream.
        for (const auto& model : models()) {
            auto name = stem + "_MODEL_" + environment_stem(model.id);
            if (auto value = env(name.c_str())) {
                HALVERA_TRY(apply_model_name(up, model.id, *value, name));
            }
        }
    }
    // For runtimes the environment sets the address alone; `enabled` and `executable` come from
    // the file or keep their defaults.
    for (auto& rt : config.runtimes) {
        auto stem = "HALVERA_" + environment_stem(rt.id);
        if (auto address = env((stem + "_BASE_URL").c_str())) {
            HALVERA_TRY_ASSIGN(rt.address, read_address(*address, stem + "_BASE_URL"));
        }
    }
    return {};
}

// Has to see the final key and address together: a key from the environment may join an address
// from the file. Runtimes carry no key and are not looked at.
result<void> check_safety(const service_config& config) {
    for (const auto& up : config.upstreams) {
        // A bearer key sent in plain text to another machine could be read on the way.
        if (!up.key.empty() && up.address.scheme == "http" && !up.address.is_loopback()) {
            return fail("the " + up.id + " upstream would send its key over plain http to " + up.address.host +
                        "; use an https address (plain http is accepted only on this computer)");
        }
    }
    return {};
}

// Makes one entry per registry connection, and later lookups by id find only these. The parsed
// addresses are dereferenced without a test, so the registry's default addresses must parse.
service_config defaults() {
    service_config config;
    for (const auto& c : connections()) {
        if (c.kind == connection_kind::cloud) {
            upstream_config up;
            up.id = std::string(c.id);
            up.address = *parse_base_url(c.default_base_url);
            up.chat_path = std::string(c.chat_path);
            config.upstreams.push_back(std::move(up));
        } else {
            runtime_config rt;
            rt.id = std::string(c.id);
            rt.address = *parse_base_url(c.default_base_url);
            config.runtimes.push_back(std::move(rt));
        }
    }
    return config;
}

} // namespace

std::string upstream_config::model_name(std::string_view catalogue_id, std::string_view route_model) const {
    auto found = model_names.find(catalogue_id);
    return found != model_names.end() ? found->second : std::string(route_model);
}

const upstream_config* service_config::upstream(std::string_view id) const {
    for (const auto& up : upstreams) {
        if (up.id == id) return &up;
    }
    return nullptr;
}

const runtime_config* service_config::runtime(std::string_view id) const {
    for (const auto& rt : runtimes) {
        if (rt.id == id) return &rt;
    }
    return nullptr;
}

// as_const picks the const overload; without it this function would call itself without end.
// Casting const away is allowed because the object is not const here.
upstream_config* service_config::upstream(std::string_view id) {
    return const_cast<upstream_config*>(std::as_const(*this).upstream(id));
}

runtime_config* service_config::runtime(std::string_view id) {
    return const_cast<runtime_config*>(std::as_const(*this).runtime(id));
}

// Keeps unset (nullopt) apart from set but empty, a difference read_environment relies on. The
// text is copied, because getenv's pointer may not outlast a later change of the environment.
environment process_environment() {
    return [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (!value) return std::nullopt;
        return std::string(value);
    };
}

namespace {
// Takes the XDG folder only when it is absolute; otherwise it falls back to HOME, and to /tmp when
// HOME is missing or empty too. With HOME=/home/user and no XDG_CONFIG_HOME, the config folder is
// /home/user/.config.
std::filesystem::path base_folder(const environment& env, const char* xdg, const char* fallback) {
    if (auto dir = env(xdg); dir && !dir->empty() && dir->front() == '/') return *dir;
    auto home = env("HOME");
    return std::filesystem::path(home && !home->empty() ? *home : "/tmp") / fallback;
}
} // namespace

std::filesystem::path default_config_path(const environment& env) {
    return base_folder(env, "XDG_CONFIG_HOME", ".config") / "halvera-one" / "chat-service.json";
}

std::filesystem::path default_data_dir(const environment& env) {
    return base_folder(env, "XDG_DATA_HOME", ".local/share") / "halvera-one" / "chat-service";
}

result<service_config> parse_config(std::string_view json_text, const environment& env) {
    auto config = defaults();
    if (!json_text.empty()) {
        // The false argument turns off parse exceptions, so broken JSON comes back as a discarded
        // value and leaves as an ordinary error.
        auto root = json::parse(json_text, nullptr, false);
        if (root.is_discarded()) return fail("the configuration is not valid JSON");
        HALVERA_TRY(read_file_settings(config, root));
    }
    HALVERA_TRY(read_environment(config, env));
    HALVERA_TRY(check_safety(config));
    return config;
}

// A missing file is an error only with must_exist; otherwise the text stays empty, and the
// defaults and the environment still apply.
result<service_config> load_config(const std::filesystem::path& path, bool must_exist, const environment& env) {
    std::string text;
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        // A folder opens like a file here and reads as empty, which would start the service with the
        // defaults as if nothing had been configured.
        if (std::filesystem::is_directory(path, ec)) {
            return fail("the configuration file " + path.string() + " is a folder; name the JSON file in it instead");
        }
        std::ifstream in(path, std::ios::binary);
        if (!in) return fail("cannot read the configuration file " + path.string());
        std::ostringstream buffer;
        buffer << in.rdbuf();
        if (in.bad()) return fail("cannot read the configuration file " + path.string());
        text = buffer.str();
        // A file of nothing but blanks counts as no file; handed on as it is, it would fail as
        // invalid JSON.
        if (text.find_first_not_of(" \t\r\n") == std::string::npos) text.clear();
    } else if (must_exist) {
        return fail("the configuration file " + path.string() + " does not exist");
    }
    auto config = parse_config(text, env);
    if (!config) return fail(path.string() + ": " + config.error().message);
    struct stat info {};
    // Looks at the file's text and not at the parsed keys, so a key from the environment alone
    // draws no warning. Mode 0640 has the group read bit and warns; 0600 has neither bit and does
    // not.
    if (text.find("\"key\"") != std::string::npos && ::stat(path.c_str(), &info) == 0 &&
        (info.st_mode & (S_IRGRP | S_IROTH)) != 0) {
        config->warnings.push_back(path.string() +
                                   " holds a key and other users of this computer can read it; "
                                   "restrict it with: chmod 600 " +
                                   path.string());
    }
    return config;
}

} // namespace halvera::chat
