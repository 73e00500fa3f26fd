#pragma once
// The real service binary, started for one test on a free port with its own folders.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace halvera::chat::testing {

class temp_dir {
public:
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

void write_text(const std::filesystem::path& path, const std::string& text);
[[nodiscard]] std::string read_text(const std::filesystem::path& path);

struct service_setup {
    nlohmann::json config = nlohmann::json::object();
    std::vector<std::string> args;        // further flags
    std::vector<std::string> environment; // "NAME=value", beside PATH and HOME
    std::string path_variable = "/usr/bin:/bin";
    std::filesystem::path data_dir; // default: <folder>/data
};

class service_process {
public:
    service_process(const std::filesystem::path& folder, service_setup setup);
    ~service_process();
    service_process(const service_process&) = delete;
    service_process& operator=(const service_process&) = delete;

    [[nodiscard]] int port() const { return m_port; }
    [[nodiscard]] const std::filesystem::path& certificate() const { return m_certificate; }
    [[nodiscard]] std::string log() const; // everything it wrote to stderr so far
    void stop();

    // A client that trusts exactly this service's certificate.
    [[nodiscard]] std::unique_ptr<httplib::SSLClient> client() const;

private:
    pid_t m_pid = -1;
    int m_port = 0;
    std::filesystem::path m_certificate;
    std::filesystem::path m_log;
};

struct sse_event {
    std::string name;
    nlohmann::json data;
};

struct stream_reply {
    int status = 0;
    std::string content_type;
    std::string raw;
    std::vector<sse_event> events;
    [[nodiscard]] std::string text() const; // every delta joined
    [[nodiscard]] const sse_event* last() const { return events.empty() ? nullptr : &events.back(); }
};

[[nodiscard]] std::vector<sse_event> parse_events(const std::string& raw);
[[nodiscard]] stream_reply post_chat(httplib::SSLClient& client, const nlohmann::json& body,
                                     httplib::Headers headers = {});
[[nodiscard]] nlohmann::json chat_body(const std::string& text, const std::string& model = "gemini_eu");

} // namespace halvera::chat::testing
