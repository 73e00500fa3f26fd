/*
 * Finds out what state the local model runtimes are in, keeps one chosen model, and starts Ollama
 * or LM Studio on request. A probe asks the runtime's HTTP port for its model list and turns the
 * outcome into a state and a sentence for display; select and setup both probe before they act.
 * The choice lives in a JSON file and in memory, and recent launch times in memory alone. One
 * non-recursive mutex guards the choice and the launch times, and probe takes it internally, so it
 * must not be held while probing.
 */
#include "runtimes.hpp"

#include "registry.hpp"
#include "upstream.hpp"

#include <httplib.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace halvera::chat {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// Caps the entries accepted from one reply, so a huge list cannot grow the status without bound.
// Skipped entries do not count towards it.
constexpr std::size_t k_max_models = 500;
// For this long after a launch, a runtime that does not answer is reported as starting rather than
// failed, offline or missing.
constexpr auto k_starting_grace = std::chrono::seconds(90);

// What one query came to. refused means no connection was made, silent covers the other transport
// errors such as a read timeout, unreadable is an HTTP reply that could not be used, and listed is
// a well-formed list, even one without models.
enum class answer { refused, silent, unreadable, listed };

struct listing {
    // Meaningful models come with listed alone; status keeps the last HTTP status received and
    // stays 0 when no reply arrived.
    answer kind = answer::refused;
    int status = 0;
    std::vector<local_model> models;
};

// Falls back to the id itself when the registry does not know it, so messages still name
// something.
std::string label_of(std::string_view id) {
    const auto* c = find_connection(id);
    return c ? std::string(c->label) : std::string(id);
}

// Compares without regard to case, so "GGUF" gives "gguf", while a non-text value or another
// format gives no value and the field is later left out of the JSON.
std::optional<std::string> known_format(const json& value) {
    if (!value.is_string()) return std::nullopt;
    auto text = value.get<std::string>();
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // plain char can hold for non-ASCII bytes.
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (text == "gguf" || text == "mlx") return text;
    return std::nullopt;
}

// Reads the runtime's own list where it has a richer one, else the OpenAI-style model list.
bool read_models(std::string_view id, std::string_view path, const json& root, std::vector<local_model>& out) {
    // A false return means the reply lacks the expected shape, which probe reports as failed. A
    // valid but empty list returns true and ends up as the empty state, so the two must stay
    // distinct.
    if (!root.is_object()) return false;
    std::string source = id == "ollama" ? "ollama" : id == "lmstudio" ? "lm-studio" : "halvera";
    // The path decides the shape: /api/tags holds "models" with "name", while the other two paths
    // hold "data" with "id".
    if (path == "/api/tags") {
        auto list = root.find("models");
        if (list == root.end() || !list->is_array()) return false;
        for (const auto& item : *list) {
            if (out.size() >= k_max_models) break;
            // One malformed entry is skipped rather than failing the whole list.
            if (!item.is_object() || !item.contains("name") || !item["name"].is_string() ||
                item["name"].get<std::string>().empty())
                continue;
            local_model m{item["name"].get<std::string>(), source, std::nullopt, std::nullopt};
            // A missing, non-numeric or negative size leaves bytes unset, so it is not shown as
            // zero.
            if (item.contains("size") && item["size"].is_number() && item["size"].get<double>() >= 0)
                m.bytes = item["size"].get<double>();
            if (item.contains("details") && item["details"].is_object() && item["details"].contains("format")) {
                m.format = known_format(item["details"]["format"]);
            }
            out.push_back(std::move(m));
        }
        return true;
    }
    auto list = root.find("data");
    if (list == root.end() || !list->is_array()) return false;
    for (const auto& item : *list) {
        if (out.size() >= k_max_models) break;
        if (!item.is_object() || !item.contains("id") || !item["id"].is_string() ||
            item["id"].get<std::string>().empty())
            continue;
        // Embedding models are listed beside chat models but cannot answer a chat.
        if (item.contains("type") && item["type"] == "embeddings") continue;
        local_model m{item["id"].get<std::string>(), source, std::nullopt, std::nullopt};
        if (item.contains("compatibility_type")) m.format = known_format(item["compatibility_type"]);
        // Set last, so it overrides whatever format the entry itself gave.
        if (id == "mlx-native") m.format = "mlx";
        out.push_back(std::move(m));
    }
    return true;
}

// Tries the runtime's own list first and /v1/models last. A transport error, an unusable reply or
// a good list ends the search at once; a 404 on an earlier path is what moves it on.
listing ask_runtime(const runtime_config& runtime, int timeout_ms) {
    std::vector<std::string> paths;
    // Order matters here: the richer list must come before /v1/models, because the first usable
    // list wins.
    if (runtime.id == "ollama") paths.push_back("/api/tags");
    if (runtime.id == "lmstudio") paths.push_back("/api/v0/models");
    paths.push_back("/v1/models");
    listing result;
    for (const auto& path : paths) {
        auto client = make_http_client(runtime.address, "", timeout_ms, timeout_ms);
        auto reply = client->Get((runtime.address.prefix + path).c_str(), {{"Accept", "application/json"}});
        if (!reply) {
            auto error = reply.error();
            // A failed or timed-out connection suggests nothing is listening, so probe goes on to
            // look for an installed program. Other errors count as silent and skip that lookup.
            result.kind = error == httplib::Error::Connection || error == httplib::Error::ConnectionTimeout
                              ? answer::refused
                              : answer::silent;
            return result;
        }
        result.status = reply->status;
        // The address comparison recognises the last path, which works because the loop holds
        // references into the vector. A 404 there has no fallback left and becomes unreadable.
        if (reply->status == 404 && &path != &paths.back()) continue; // an older build without that list
        if (reply->status < 200 || reply->status > 299) {
            result.kind = answer::unreadable;
            return result;
        }
        // Parsing with exceptions off yields a discarded value for bad JSON, so a garbled reply
        // becomes a state instead of an exception.
        auto root = json::parse(reply->body, nullptr, false);
        result.models.clear();
        if (root.is_discarded() || !read_models(runtime.id, path, root, result.models)) {
            result.kind = answer::unreadable;
            return result;
        }
        result.kind = answer::listed;
        return result;
    }
    return result;
}

std::string counted_models(std::size_t n) { return std::to_string(n) + (n == 1 ? " model" : " models"); }

// Writes a neighbouring ".new" file and renames it over the real one. Because both are in the same
// directory, the rename replaces the old file in one step, and a reader finds either the old
// choice or the complete new one.
result<void> write_selection(const fs::path& path, const local_selection& selection) {
    std::error_code ec;
    // The error code is not examined here; if the directory is still missing, opening the file
    // fails and the stream check below reports it.
    fs::create_directories(path.parent_path(), ec);
    auto temporary = path;
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << json{{"connection", selection.connection}, {"model", selection.model}}.dump() << "\n";
        // Flushing before the check brings buffered write errors, such as a full disk, to light
        // while the old file is still in place.
        out.flush();
        if (!out) return fail(std::strerror(errno));
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) return fail(std::strerror(errno));
    return {};
}

// A missing file, broken JSON, an unknown connection or an empty model all mean that nothing is
// chosen, so a damaged file does not stop the service from starting.
std::optional<local_selection> read_selection(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    auto root = json::parse(text.str(), nullptr, false);
    if (!root.is_object() || !root.contains("connection") || !root["connection"].is_string() ||
        !root.contains("model") || !root["model"].is_string()) {
        return std::nullopt;
    }
    local_selection s{root["connection"].get<std::string>(), root["model"].get<std::string>()};
    if (!is_local_runtime(s.connection) || s.model.empty()) return std::nullopt;
    return s;
}

bool is_executable(const fs::path& path) {
    struct stat info {};
    // The regular-file test is needed because a directory with search permission also passes
    // access with X_OK.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

action_reply error_reply(int status, std::string message) { return {status, json{{"error", std::move(message)}}}; }

} // namespace

// These words appear as "state" in the JSON from to_json, so changing one changes what clients
// read.
std::string_view to_text(runtime_state state) {
    switch (state) {
    case runtime_state::disabled: return "disabled";
    case runtime_state::unsupported: return "unsupported";
    case runtime_state::missing_engine: return "missing-engine";
    case runtime_state::starting: return "starting";
    case runtime_state::ready: return "ready";
    case runtime_state::offline: return "offline";
    case runtime_state::empty: return "empty";
    case runtime_state::failed: return "failed";
    }
    return "offline";
}

// Optional fields are left out when unset rather than sent as null, whereas "models" is present in
// every reply, as an empty list if need be.
json runtime_status::to_json() const {
    json out = {{"available", available}, {"state", to_text(state)}, {"detail", detail}};
    if (model) out["model"] = *model;
    json list = json::array();
    for (const auto& m : models) {
        json item = {{"id", m.id}};
        if (m.source) item["source"] = *m.source;
        if (m.format) item["format"] = *m.format;
        if (m.bytes) item["bytes"] = *m.bytes;
        list.push_back(std::move(item));
    }
    out["models"] = std::move(list);
    return out;
}

// The configuration is held by reference and must outlive the manager. The selection path is built
// from m_data_dir, not from the moved-from parameter, which relies on m_data_dir being declared
// before m_selection_path.
runtime_manager::runtime_manager(const service_config& config, fs::path data_dir)
    : m_config(config), m_data_dir(std::move(data_dir)), m_selection_path(m_data_dir / "local-selection.json") {
    m_selection = read_selection(m_selection_path);
}

// Returns a copy made under the lock, so the caller can use it while another thread selects a
// different model.
std::optional<local_selection> runtime_manager::selection() const {
    std::lock_guard lock(m_mutex);
    return m_selection;
}

// Launch times are not erased; they simply age out. A launch 89 seconds ago still counts, one 90
// seconds ago does not. The steady clock keeps this right when the system time is changed.
bool runtime_manager::launched_recently(std::string_view id) const {
    std::lock_guard lock(m_mutex);
    auto found = m_launched.find(id);
    return found != m_launched.end() && std::chrono::steady_clock::now() - found->second < k_starting_grace;
}

std::string runtime_manager::find_executable(const runtime_config& runtime) const {
    // A configured path is final: if it is not executable, the result is empty and PATH is not
    // searched.
    if (!runtime.executable.empty()) return is_executable(runtime.executable) ? runtime.executable : "";
    std::vector<fs::path> candidates;
    std::string name = runtime.id == "ollama" ? "ollama" : runtime.id == "lmstudio" ? "lms" : "";
    if (name.empty()) return "";
    if (const char* path = std::getenv("PATH")) {
        std::stringstream dirs(path);
        std::string dir;
        while (std::getline(dirs, dir, ':')) {
            // Relative and empty PATH entries are skipped, so the program found does not depend on
            // the service's working directory.
            if (!dir.empty() && dir.front() == '/') candidates.push_back(fs::path(dir) / name);
        }
    }
    // LM Studio's tool may sit under the home directory without being on PATH; these places come
    // after the PATH entries and so lose to them.
    if (runtime.id == "lmstudio") {
        if (const char* home = std::getenv("HOME")) {
            candidates.push_back(fs::path(home) / ".lmstudio/bin/lms");
            candidates.push_back(fs::path(home) / ".cache/lm-studio/bin/lms");
        }
    }
    for (const auto& candidate : candidates) {
        if (is_executable(candidate)) return candidate.string();
    }
    return "";
}

// Configuration is checked before the network, so a disabled runtime is not contacted. After that
// the query's outcome picks the state, with the launch times and the installed program consulted
// where there was no HTTP reply.
runtime_status runtime_manager::probe(std::string_view id) const {
    runtime_status status;
    status.id = std::string(id);
    const auto* runtime = m_config.runtime(id);
    auto label = label_of(id);
    if (!runtime) {
        status.state = runtime_state::unsupported;
        status.detail = label + " is not known to this chat service.";
        return status;
    }
    if (!runtime->enabled) {
        status.state = runtime_state::disabled;
        status.detail = label + " is turned off in the chat service's configuration.";
        return status;
    }
    auto port = std::to_string(runtime->address.port);
    auto found = ask_runtime(*runtime, m_config.timeouts.probe_ms);
    switch (found.kind) {
    case answer::listed:
        status.models = std::move(found.models);
        if (status.models.empty()) {
            status.state = runtime_state::empty;
            status.detail = label + " is running, but has no models yet.";
        } else {
            status.state = runtime_state::ready;
            status.available = true;
            status.detail = label + " is running with " + counted_models(status.models.size()) + ".";
        }
        break;
    case answer::unreadable:
        status.state = runtime_state::failed;
        status.detail = label + " answered on port " + port + ", but its model list could not be read" +
                        (found.status ? " (HTTP " + std::to_string(found.status) + ")." : ".");
        break;
    case answer::silent:
        // Right after a launch the port may accept connections before the server can answer, so
        // silence counts as starting within the grace time and as failed afterwards.
        if (launched_recently(id)) {
            status.state = runtime_state::starting;
            status.detail = label + " is starting.";
        } else {
            status.state = runtime_state::failed;
            status.detail = label + " is not answering on port " + port + ".";
        }
        break;
    case answer::refused:
        // The launch check comes first, since a runtime started moments ago refuses connections
        // until it listens and would otherwise be shown as offline.
        if (launched_recently(id)) {
            status.state = runtime_state::starting;
            status.detail = label + " is starting.";
        } else if (id == "mlx-native") {
            status.state = runtime_state::unsupported;
            status.detail = "Native MLX runs only on Macs with Apple silicon.";
        } else if (!find_executable(*runtime).empty()) {
            status.state = runtime_state::offline;
            status.detail = label + " is installed but not running.";
        } else {
            status.state = runtime_state::missing_engine;
            status.detail = label + " is not installed on this computer.";
        }
        break;
    }
    // The model is filled in if the runtime lists it now. While the runtime is down the status
    // shows no model, yet the stored choice is kept and reappears once it is listed again.
    if (auto chosen = selection(); chosen && chosen->connection == id) {
        for (const auto& m : status.models) {
            if (m.id == chosen->model) status.model = m.id;
        }
    }
    return status;
}

std::vector<runtime_status> runtime_manager::probe_all() const {
    std::vector<std::future<runtime_status>> pending;
    for (auto id : local_runtime_ids()) {
        // The explicit async policy starts a thread per probe, so the total wait is close to the
        // slowest probe instead of the sum. Collecting the futures in order keeps the registry's
        // order, whichever finishes first.
        pending.push_back(std::async(std::launch::async, [this, id] { return probe(id); }));
    }
    std::vector<runtime_status> all;
    for (auto& p : pending) all.push_back(p.get());
    return all;
}

// Replies 400 for a malformed request, 409 when the runtime or model is not available, and 500
// when the file cannot be written. The choice changes only if every step succeeds.
action_reply runtime_manager::select(const json& request) {
    if (!request.is_object() || !request.contains("connection") || !request["connection"].is_string() ||
        !is_local_runtime(request["connection"].get<std::string>())) {
        return error_reply(400, "connection must be one of mlx-native, ollama or lmstudio.");
    }
    if (!request.contains("model") || !request["model"].is_string() || request["model"].get<std::string>().empty() ||
        request["model"].get<std::string>().size() > 512) {
        return error_reply(400, "model must be a text of 1 to 512 characters.");
    }
    local_selection wanted{request["connection"].get<std::string>(), request["model"].get<std::string>()};
    auto label = label_of(wanted.connection);
    auto status = probe(wanted.connection);
    // The empty state is let through on purpose of the next check: the runtime does answer, so the
    // reply should say the model is not offered, not that the runtime is down.
    if (status.state != runtime_state::ready && status.state != runtime_state::empty) {
        return error_reply(409,
                           label + " is not running, so the model could not be checked. Start it, then choose again.");
    }
    bool listed = false;
    for (const auto& m : status.models) listed = listed || m.id == wanted.model;
    if (!listed) {
        return error_reply(409,
                           "That model is no longer offered by " + label + ". Refresh the catalog and choose again.");
    }
    // Taken after the probe, which locks the same mutex and would deadlock otherwise. It is held
    // across the file write so that two requests cannot mix their writes to the one temporary
    // file.
    std::lock_guard lock(m_mutex);
    if (auto saved = write_selection(m_selection_path, wanted); !saved) {
        return error_reply(500, "The choice could not be kept: " + saved.error().message + ".");
    }
    // Memory follows the file, so a failed save leaves the previous choice in force in both.
    m_selection = wanted;
    return {200, json{{"ok", true}, {"localSelection", {{"connection", wanted.connection}, {"model", wanted.model}}}}};
}

action_reply runtime_manager::setup(const json& request) {
    std::string action;
    if (request.is_object() && request.contains("action") && request["action"].is_string())
        action = request["action"].get<std::string>();
    if (action == "install-native" || action == "restart-native") {
        return error_reply(501,
                           "Native MLX runs only on Macs with Apple silicon, so it cannot be installed or restarted "
                           "on this computer. Ollama or LM Studio can serve local models here.");
    }
    if (action != "launch-ollama" && action != "launch-lmstudio") {
        return error_reply(400, "action must be install-native, restart-native, launch-ollama or launch-lmstudio.");
    }
    std::string id = action == "launch-ollama" ? "ollama" : "lmstudio";
    const auto* runtime = m_config.runtime(id);
    auto label = label_of(id);
    if (!runtime->enabled) return error_reply(409, label + " is turned off in the chat service's configuration.");
    // Probing first avoids starting a second server on a port that already answers, and makes a
    // repeated request succeed.
    auto now = probe(id);
    if (now.state == runtime_state::ready || now.state == runtime_state::empty) {
        return {200, json{{"ok", true}, {"detail", label + " is already running."}}};
    }
    auto executable = find_executable(*runtime);
    if (executable.empty()) {
        return error_reply(404, id == "ollama" ? "Ollama is not installed on this computer. Install it with the Ollama "
                                                 "setup guide, then press Start again."
                                               : "LM Studio's command-line tool (lms) was not found on this computer. "
                                                 "Install LM Studio and open it once, then press Start again.");
    }
    auto port = std::to_string(runtime->address.port);
    if (id == "ollama") {
        // Ollama takes its listen address from OLLAMA_HOST, so the configured host and port go in
        // through the environment. "serve" stays in the foreground, hence false: any early exit is
        // a failure.
        return launch(*runtime, {executable, "serve"}, {"OLLAMA_HOST=" + runtime->address.host + ":" + port}, false);
    }
    // The lms command takes the port as an argument and returns once it has started the server,
    // hence true: exit status 0 is the good outcome.
    return launch(*runtime, {executable, "server", "start", "--port", port}, {}, true);
}

// Spawns the program detached from this service, watches it briefly for an early exit and then
// records the launch time. exits_when_started tells whether a clean exit means success or failure.
action_reply runtime_manager::launch(const runtime_config& runtime, std::vector<std::string> args,
                                     std::vector<std::string> extra_env, bool exits_when_started) {
    auto label = label_of(runtime.id);
    auto logs = m_data_dir / "logs";
    std::error_code ec;
    fs::create_directories(logs, ec);
    auto log_path = logs / (runtime.id + ".log");
    // Appending keeps the output of earlier runs, mode 0600 limits a newly created log to its
    // owner, and close-on-exec keeps this descriptor itself out of the child.
    int log_fd = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (log_fd < 0)
        return error_reply(500, label + " could not be started: its log " + log_path.string() + " cannot be written.");

    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) {
        std::string_view entry(*e);
        // The provider keys are the service's alone; a runtime has no use for them.
        auto name = entry.substr(0, entry.find('='));
        if (name.starts_with("HALVERA_") && name.ends_with("_API_KEY")) continue;
        bool replaced = false;
        for (const auto& extra : extra_env) {
            // The prefix includes the equals sign, so "OLLAMA_HOST=" replaces that variable but
            // leaves one named OLLAMA_HOST_X alone. Dropping the inherited entry avoids having the
            // name twice.
            auto prefix = extra.substr(0, extra.find('=') + 1);
            replaced = replaced || entry.rfind(prefix, 0) == 0;
        }
        if (!replaced) env_text.emplace_back(entry);
    }
    for (auto& extra : extra_env) env_text.push_back(std::move(extra));
    // These pointers refer into args and env_text, so neither may be changed until posix_spawn has
    // returned.
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    // Output and errors both go to the log; the duplicated descriptors stay open across exec
    // although log_fd does not.
    posix_spawn_file_actions_adddup2(&files, log_fd, 1);
    posix_spawn_file_actions_adddup2(&files, log_fd, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own session, signals as a fresh process has them: the runtime outlives this service.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // Ignored signals stay ignored across exec, so these are reset in case the service ignores
    // them.
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGINT);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // Without these flags the mask and default set stored above would have no effect.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    int spawned = ::posix_spawn(&pid, argv[0], &files, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    ::close(log_fd);
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (spawned != 0) return error_reply(500, label + " could not be started: " + std::strerror(spawned) + ".");

    // Shared with the waiting thread, which can outlive this call. The value -1 means still
    // running; an exit stores its code, and death by a signal stores 128 plus its number, so
    // signal 9 gives 137.
    auto exit_status = std::make_shared<std::atomic<int>>(-1);
    std::thread([pid, exit_status] {
        int status = 0;
        // Waiting for the child also reaps it, so no zombie remains when the runtime ends while
        // the service is still up.
        if (::waitpid(pid, &status, 0) == pid)
            exit_status->store(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }).detach();
    // A runtime that cannot start usually says so within moments; waiting briefly lets that reach
    // the clinician as an error instead of an endless "starting".
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(exits_when_started ? 15000 : 600);
    // Polls every 20 milliseconds and stops at the first exit or at the deadline. Reaching the
    // deadline with -1 is no error: the process is alive and counts as starting.
    while (exit_status->load() < 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    int code = exit_status->load();
    // A positive code is a failure for either kind of command; 0 is one only for a program that
    // was meant to keep running.
    if (code > 0 || (code == 0 && !exits_when_started)) {
        return error_reply(500, label + " stopped right after starting (exit status " + std::to_string(code) +
                                    "). Its output is in " + log_path.string() + ".");
    }
    {
        std::lock_guard lock(m_mutex);
        // Recorded after the wait and on the successful path alone, so a failed launch does not
        // show as starting. A new launch restarts the grace time.
        m_launched.insert_or_assign(runtime.id, std::chrono::steady_clock::now());
    }
    return {200, json{{"ok", true}, {"detail", label + " is starting."}}};
}

} // namespace halvera::chat
