// The development server as the browser suites start it: a real process on a free loopback
// port, real HTTP over a socket, stopped with SIGTERM.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <regex>
#include <string>
#include <thread>

#include "halvera/core/embedded_assets.hpp"
#include "halvera/core/request_handler.hpp"

extern char** environ;

namespace {

struct http_response {
    int status = 0;
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
};

// `stalled`: the server starts with a stop signal already waiting for it and with its standard
// output full, so that it is held up just before it prints its line while the signal is taken.
enum class start { normal, stalled };

class devserver {
public:
    explicit devserver(start how = start::normal) {
        int out[2];
        if (::pipe(out) != 0) return;
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        if (how == start::stalled) {
            fill_pipe(out[1]);
            // Blocked from the first instruction on, the signal waits instead of killing it.
            sigset_t blocked;
            sigemptyset(&blocked);
            sigaddset(&blocked, SIGTERM);
            posix_spawnattr_setsigmask(&attributes, &blocked);
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        char* argv[] = {const_cast<char*>(HALVERA_DEVSERVER), const_cast<char*>("--port"), const_cast<char*>("0"),
                        nullptr};
        if (posix_spawn(&m_pid, HALVERA_DEVSERVER, &actions, &attributes, argv, environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        if (how == start::stalled && m_pid > 0) ::kill(m_pid, SIGTERM);
        ::close(out[1]);
        m_stdout = out[0];
    }
    ~devserver() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_stdout >= 0) ::close(m_stdout);
    }

    // The first stdout line, within five seconds.
    std::string first_line() {
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd ready{m_stdout, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0) continue;
            char c = 0;
            if (::read(m_stdout, &c, 1) != 1) break;
            if (c == '\n') return line;
            line += c;
        }
        return line;
    }

    // SIGTERM, then the exit status (or -1 if it did not exit normally within five seconds).
    int stop() {
        ::kill(m_pid, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

private:
    // Fills the pipe (with no line breaks) so that the next write to it blocks until it is read.
    static void fill_pipe(int fd) {
        ::fcntl(fd, F_SETPIPE_SZ, 4096);
        const int flags = ::fcntl(fd, F_GETFL);
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
        const std::string filler(4096, 'x');
        while (::write(fd, filler.data(), filler.size()) > 0) {}
        ::fcntl(fd, F_SETFL, flags);
    }

    pid_t m_pid = -1;
    int m_stdout = -1;
};

http_response get(int port, const std::string& target) {
    http_response response;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return response;
    }
    const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    (void)::send(fd, request.data(), request.size(), 0);
    std::string raw;
    char buffer[65536];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) raw.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);

    const auto head_end = raw.find("\r\n\r\n");
    if (head_end == std::string::npos) return response;
    std::istringstream head(raw.substr(0, head_end));
    std::string line;
    std::getline(head, line);
    response.status = std::stoi(line.substr(9, 3));
    while (std::getline(head, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        response.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
    }
    response.body = raw.substr(head_end + 4);
    return response;
}

TEST(Devserver, serves_the_embedded_table_with_the_hosts_policy_and_stops_cleanly_on_sigterm) {
    devserver server;
    const std::string line = server.first_line();
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, std::regex("listening on http://127\\.0\\.0\\.1:(\\d+)"))) << line;
    const int port = std::stoi(match[1].str());

    const halvera::request_handler handler(halvera::embedded_asset_table());
    const auto expected = handler.serve("/");
    ASSERT_TRUE(expected.has_value());

    for (const std::string target : {"/", "/support/abc?from=reload", "/mode/"}) {
        http_response response = get(port, target);
        EXPECT_EQ(response.status, 200) << target;
        EXPECT_EQ(response.headers["content-type"], "text/html") << target;
        EXPECT_EQ(response.headers["content-security-policy"], *expected->content_security_policy) << target;
        EXPECT_EQ(response.body, expected->body) << target;
    }

    // The raw target reaches the handler, which decodes it exactly once.
    for (const halvera::asset_entry& entry : halvera::embedded_asset_table().entries) {
        const std::string key(entry.key);
        if (key.size() < 4 || key.substr(key.size() - 4) != ".css") continue;
        const std::string encoded = "/%61" + key.substr(2); // "%61" is the "a" of "/assets"
        ASSERT_EQ(key.substr(0, 2), "/a");
        http_response response = get(port, encoded);
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.headers["content-type"], "text/css");
        EXPECT_EQ(response.headers.count("content-security-policy"), 0u);
        EXPECT_EQ(get(port, "/%2561" + key.substr(2)).status, 404); // not decoded twice
        break;
    }

    EXPECT_EQ(server.stop(), 0);
}

TEST(Devserver, a_stop_signal_that_arrives_while_it_is_still_starting_ends_it_once_it_listens) {
    // A stop taken before the accept loop runs must not be lost: a harness that gives up on a
    // server right after starting it would otherwise wait for it forever.
    devserver server(start::stalled);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::string output = server.first_line(); // drains the filler, then the line
    EXPECT_THAT(output, ::testing::HasSubstr("listening on http://127.0.0.1:"));
    EXPECT_EQ(server.stop(), 0);
}

} // namespace
