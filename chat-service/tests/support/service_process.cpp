/*
 * Launches the service binary as a child process, learns its port, and gives tests the means to
 * talk to it and read its replies. The constructor writes the config, spawns the child with stdout
 * on a pipe and stderr in a log file, and returns only once the child has printed its listening
 * address. After that, client() connects to that port using the certificate in the data folder,
 * and post_chat collects a streamed reply and passes it to parse_events. The destructor ends the
 * child, so the folder given must outlive the object.
 */
#include "service_process.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace halvera::chat::testing {

namespace fs = std::filesystem;

temp_dir::temp_dir() {
    std::string pattern = (fs::temp_directory_path() / "halvera-chat-test-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so the path is known only after the call.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

temp_dir::~temp_dir() {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of a destructor.
    fs::remove_all(m_path, ec);
}

void write_text(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A file that cannot be opened gives an empty string, not an error.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

service_process::service_process(const fs::path& folder, service_setup setup) {
    auto config_path = folder / "config.json";
    write_text(config_path, setup.config.dump(2));
    auto data_dir = setup.data_dir.empty() ? folder / "data" : setup.data_dir;
    m_certificate = data_dir / "cert.pem";
    m_log = folder / ("service-" + std::to_string(::getpid()) + "-" + std::to_string(std::rand()) + ".log");

    // Port 0 lets the system pick a free port, so services can run side by side; the real number
    // is read from stdout below.
    std::vector<std::string> args = {
        HALVERA_CHAT_SERVICE_BINARY, "--port", "0", "--data-dir", data_dir.string(), "--config", config_path.string()};
    for (auto& a : setup.args) args.push_back(a);
    // The child gets only these variables and those in the setup, nothing inherited from the
    // test's own environment.
    std::vector<std::string> env = {"PATH=" + setup.path_variable, "HOME=" + folder.string()};
    for (auto& e : setup.environment) env.push_back(e);

    int out[2];
    // With O_CLOEXEC the child keeps only the copies made by dup2. The parent closes its own write
    // end after the spawn, so a child that exits early shows up as end of file instead of a silent
    // wait.
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    int err = ::open(m_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, out[1], 1);
    posix_spawn_file_actions_adddup2(&files, err, 2);
    // These arrays point into the strings of args and env, which must stay unchanged until
    // posix_spawn returns.
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    int spawned = ::posix_spawn(&m_pid, argv[0], &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    ::close(out[1]);
    ::close(err);
    if (spawned != 0) throw std::runtime_error("cannot start the service");

    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        // The short poll returns to the loop condition, so a child that prints nothing cannot hold
        // the test past the 10 s deadline.
        if (::poll(&p, 1, 100) <= 0) continue;
        char c;
        if (::read(out[0], &c, 1) != 1) break;
        if (c != '\n') {
            line += c;
            continue;
        }
        const std::string prefix = "listening on https://127.0.0.1:";
        if (line.rfind(prefix, 0) == 0) {
            m_port = std::stoi(line.substr(prefix.size()));
            break;
        }
        line.clear();
    }
    ::close(out[0]);
    // The port is still 0 after a timeout or an early exit. The child must be stopped here because
    // a destructor does not run when its constructor throws.
    if (m_port == 0) {
        stop();
        throw std::runtime_error("the service did not start: " + read_text(m_log));
    }
}

service_process::~service_process() { stop(); }

// Allows 200 waits of 25 ms, about 5 s, for an orderly exit before killing the child. Setting
// m_pid to -1 makes a repeated call, such as the destructor's, do nothing and never signal a
// reused process id.
void service_process::stop() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
}

std::string service_process::log() const { return read_text(m_log); }

std::unique_ptr<httplib::SSLClient> service_process::client() const {
    auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", m_port);
    client->set_ca_cert_path(m_certificate.c_str());
    client->enable_server_certificate_verification(true);
    client->set_read_timeout(20, 0);
    client->set_connection_timeout(5, 0);
    return client;
}

// Only frames closed by an empty line count, so an event cut off at the end of the stream is left
// out. Several data lines are joined with nothing between them.
std::vector<sse_event> parse_events(const std::string& raw) {
    std::vector<sse_event> events;
    std::size_t start = 0;
    while (true) {
        auto end = raw.find("\n\n", start);
        if (end == std::string::npos) break;
        std::string frame = raw.substr(start, end - start);
        start = end + 2;
        sse_event event;
        std::string data;
        std::stringstream lines(frame);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.rfind("event: ", 0) == 0) event.name = line.substr(7);
            if (line.rfind("data: ", 0) == 0) data += line.substr(6);
        }
        // Without exceptions, bad or missing JSON becomes a discarded value, which text() skips
        // because it is not an object.
        event.data = nlohmann::json::parse(data, nullptr, false);
        events.push_back(std::move(event));
    }
    return events;
}

std::string stream_reply::text() const {
    std::string out;
    for (const auto& e : events) {
        if (e.name == "delta" && e.data.is_object()) out += e.data.value("text", "");
    }
    return out;
}

stream_reply post_chat(httplib::SSLClient& client, const nlohmann::json& body, httplib::Headers headers) {
    stream_reply reply;
    httplib::Request req;
    req.method = "POST";
    req.path = "/api/chat";
    req.headers = std::move(headers);
    req.headers.emplace("Content-Type", "application/json");
    req.body = body.dump();
    req.response_handler = [&](const httplib::Response& res) {
        reply.status = res.status;
        reply.content_type = res.get_header_value("Content-Type");
        return true;
    };
    req.content_receiver = [&](const char* data, size_t n, uint64_t, uint64_t) {
        reply.raw.append(data, n);
        return true;
    };
    // The outcome is ignored because some tests expect a broken ending; the handlers have already
    // stored what arrived. If no response came at all, status stays 0.
    auto result = client.send(req);
    (void)result;
    reply.events = parse_events(reply.raw);
    return reply;
}

nlohmann::json chat_body(const std::string& text, const std::string& model) {
    // The extra pair of braces makes messages an array holding one object; without it the value
    // would be the object itself.
    return {{"messages", {{{"role", "user"}, {"content", text}, {"turnId", "turn-local-1"}}}},
            {"modelId", model},
            {"requestId", "req-test"}};
}

} // namespace halvera::chat::testing
