// The connection requests: the probe against live loopback ports, the kept local selection,
// the connection test and the setup actions.
#include "service_process.hpp"
#include "test_upstream.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <sys/stat.h>
#include <thread>

namespace halvera::chat::testing {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

// A loopback port that nothing listens on: bound for a moment to learn a free number, then closed.
int closed_port() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, which makes the kernel choose a free one;
    // getsockname then reads back the choice.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t length = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
    ::close(fd);
    return ntohs(addr.sin_port);
}

std::string address(int port) { return "http://127.0.0.1:" + std::to_string(port); }

void write_executable(const std::filesystem::path& path, const std::string& script) {
    write_text(path, script);
    ::chmod(path.c_str(), 0755);
}

// A request that got no answer gives null and a body that is not JSON gives a discarded value,
// because the parser is told not to throw. Neither is an object, so a test that asserts
// is_object() catches both.
json get_json(httplib::SSLClient& client, const std::string& path) {
    auto res = client.Get(path.c_str());
    if (!res) return json();
    return json::parse(res->body, nullptr, false);
}

// Status 0 means that no answer came at all, since no HTTP reply carries that number.
struct posted {
    int status = 0;
    json body;
};

posted post_json(httplib::SSLClient& client, const std::string& path, const json& body) {
    auto res = client.Post(path.c_str(), body.dump(), "application/json");
    if (!res) return {};
    return {res->status, json::parse(res->body, nullptr, false)};
}

// Each test gets a fresh directory, one live upstream playing Ollama and two ports with nobody
// behind them. The tests start the service themselves, because most of them change the setup
// first.
class connections : public ::testing::Test {
protected:
    service_setup runtimes_setup() {
        service_setup setup;
        setup.config = {{"runtimes",
                         {{"ollama", {{"baseUrl", ollama.base_url()}}},
                          {"lmstudio", {{"baseUrl", address(lmstudio_port)}}},
                          {"mlx-native", {{"baseUrl", address(mlx_port)}}}}},
                        {"timeouts", {{"probeMs", 400}}}};
        // The data directory lies inside the test's own directory, so a second service started
        // from the same setup finds what the first one stored.
        setup.data_dir = dir.path() / "data";
        return setup;
    }

    temp_dir dir;
    test_upstream ollama;
    int lmstudio_port = closed_port();
    int mlx_port = closed_port();
};

// Two models in the form of Ollama's own /api/tags list. The selection test depends on gpt-oss:20b
// being in it and phi3:mini not.
const char* k_tags = R"({"models":[
  {"name":"llama3.1:8b","size":4920753328,"details":{"format":"gguf"}},
  {"name":"gpt-oss:20b","size":13780173839,"details":{"format":"gguf"}}]})";

TEST_F(connections, the_probe_asks_the_live_ports_one_runtime_listening_two_not) {
    ollama.answer(test_upstream::status(200, k_tags));
    auto setup = runtimes_setup();
    // LM Studio's command-line tool is present but its server is not running.
    auto bin = dir.path() / "bin";
    write_executable(bin / "lms", "#!/bin/sh\nexit 0\n");
    // The directory with the test's scripts comes first, so its lms is found before one installed
    // on the machine; the system directories stay for the shell and its tools.
    setup.path_variable = bin.string() + ":/usr/bin:/bin";
    service_process service(dir.path(), setup);
    auto client = service.client();

    auto started = now_ms();
    auto probe = get_json(*client, "/api/chat?probe=1");
    // Three runtimes at the 400 ms probe limit come to 1200 ms even when asked one after another,
    // so two seconds leaves room and still catches a probe that ignores the limit.
    EXPECT_LT(now_ms() - started, 2000);
    ASSERT_TRUE(probe.is_object());
    EXPECT_EQ(probe["credentials"], (json{{"source", "server-env"}, {"connections", {{"eden", false}}}}));
    EXPECT_EQ(probe["demo"], true);
    const auto& rt = probe["runtimes"];
    EXPECT_EQ(rt["ollama"]["state"], "ready");
    EXPECT_EQ(rt["ollama"]["available"], true);
    // This size is above 4294967295, so a count cut to 32 bits would show here. The JSON library
    // compares an integer and a floating-point number by value, so either form passes.
    EXPECT_EQ(rt["ollama"]["models"][0],
              (json{{"id", "llama3.1:8b"}, {"source", "ollama"}, {"format", "gguf"}, {"bytes", 4920753328.0}}));
    EXPECT_EQ(rt["ollama"]["models"].size(), 2u);
    // A closed port alone does not settle the state: the setup test below gets missing-engine for
    // ollama while no such program is on the path, and offline once there is one. Here the lms
    // script is what makes offline the right answer.
    EXPECT_EQ(rt["lmstudio"]["state"], "offline");
    EXPECT_EQ(rt["lmstudio"]["available"], false);
    // Its port is closed just like LM Studio's, yet the answer is unsupported and not offline:
    // what the machine can run counts before what is listening.
    EXPECT_EQ(rt["mlx-native"]["state"], "unsupported");
    for (const char* id : {"ollama", "lmstudio", "mlx-native"}) {
        EXPECT_TRUE(rt[id]["detail"].is_string() && !rt[id]["detail"].get<std::string>().empty()) << id;
    }
    EXPECT_FALSE(probe.contains("localSelection"));
    // A single request shows that a readable list of the runtime's own is not followed by a second
    // lookup through the OpenAI model list.
    ASSERT_EQ(ollama.requests().size(), 1u);
    EXPECT_EQ(ollama.requests()[0].path, "/api/tags");
}

TEST_F(connections, a_runtime_is_empty_failed_or_disabled_by_what_its_port_and_the_configuration_say) {
    auto setup = runtimes_setup();
    setup.config["runtimes"]["lmstudio"]["enabled"] = false;
    service_process service(dir.path(), setup);
    auto client = service.client();
    struct row {
        const char* name;
        test_upstream::handler answer;
        std::string state;
    };
    for (const auto& r : std::initializer_list<row>{
             {"no models", test_upstream::status(200, R"({"models":[]})"), "empty"},
             {"an error page", test_upstream::status(500, "<html></html>"), "failed"},
             {"a list that is not one", test_upstream::status(200, R"({"models":"many"})"), "failed"},
         }) {
        SCOPED_TRACE(r.name);
        // One service handles all three rows and only the upstream's answer changes, so a state
        // remembered from the first probe would fail the second row.
        ollama.answer(r.answer);
        auto probe = get_json(*client, "/api/chat?probe=1");
        EXPECT_EQ(probe["runtimes"]["ollama"]["state"], r.state);
        EXPECT_EQ(probe["runtimes"]["ollama"]["available"], false);
    }
    auto probe = get_json(*client, "/api/chat?probe=1");
    // Nothing listens on this port either, so getting disabled and not offline shows that the
    // configuration's switch takes precedence over the state of the port.
    EXPECT_EQ(probe["runtimes"]["lmstudio"]["state"], "disabled");
}

TEST_F(connections, an_older_runtime_without_its_own_list_is_read_through_the_openai_model_list) {
    ollama.answer([](const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/api/tags") {
            res.status = 404;
            return;
        }
        // Each path other than /api/tags gets this list. Of its three entries one has an empty id
        // and one has no id; both have to be dropped, which leaves only mistral.
        res.set_content(R"({"data":[{"id":"mistral"},{"id":""},{"nope":1}]})", "application/json");
    });
    service_process service(dir.path(), runtimes_setup());
    auto probe = get_json(*service.client(), "/api/chat?probe=1");
    // The comparison is exact: this list gives no size or format, and the service must leave those
    // fields out rather than fill them with empty values.
    EXPECT_EQ(probe["runtimes"]["ollama"]["models"], (json::array({{{"id", "mistral"}, {"source", "ollama"}}})));
}

TEST_F(connections, the_local_selection_is_checked_against_the_runtime_and_kept_across_a_restart) {
    ollama.answer(test_upstream::status(200, k_tags));
    auto setup = runtimes_setup();
    {
        // The inner scope ends this service before the next one starts on the same data directory,
        // so the selection seen after the restart can come only from what was stored on disk.
        service_process service(dir.path(), setup);
        auto client = service.client();
        // Three refusals with different causes: ollama answers but does not list the model (409),
        // eden is not a local runtime at all (400), and lmstudio is one but cannot be reached to
        // confirm the model (409).
        auto gone = post_json(*client, "/api/local-models/select", {{"connection", "ollama"}, {"model", "phi3:mini"}});
        EXPECT_EQ(gone.status, 409);
        EXPECT_NE(gone.body["error"].get<std::string>().find("no longer offered"), std::string::npos);
        auto wrong = post_json(*client, "/api/local-models/select", {{"connection", "eden"}, {"model", "x"}});
        EXPECT_EQ(wrong.status, 400);
        auto offline = post_json(*client, "/api/local-models/select", {{"connection", "lmstudio"}, {"model", "x"}});
        EXPECT_EQ(offline.status, 409);

        auto chosen =
            post_json(*client, "/api/local-models/select", {{"connection", "ollama"}, {"model", "gpt-oss:20b"}});
        EXPECT_EQ(chosen.status, 200);
        auto probe = get_json(*client, "/api/chat?probe=1");
        EXPECT_EQ(probe["localSelection"], (json{{"connection", "ollama"}, {"model", "gpt-oss:20b"}}));
        // The choice shows up twice in the probe, as localSelection and as the model of its
        // runtime, and both have to agree.
        EXPECT_EQ(probe["runtimes"]["ollama"]["model"], "gpt-oss:20b");
    }
    service_process restarted(dir.path(), setup);
    auto probe = get_json(*restarted.client(), "/api/chat?probe=1");
    EXPECT_EQ(probe["localSelection"], (json{{"connection", "ollama"}, {"model", "gpt-oss:20b"}}));
}

TEST_F(connections, the_connection_test_sends_one_tiny_synthetic_request_and_reports_the_outcome) {
    test_upstream eden;
    const std::string key = "sk-connection-test-77";
    service_setup setup;
    setup.config = {{"upstreams", {{"eden", {{"baseUrl", eden.base_url()}, {"key", key}}}}}};
    service_process service(dir.path(), setup);
    auto client = service.client();

    eden.answer(test_upstream::status(
        200,
        R"({"model":"qwen/deepseek-v4-flash","choices":[{"message":{"content":"ready"},"finish_reason":"stop"}]})"));
    auto passed = client->Post("/api/chat?test=eden");
    ASSERT_TRUE(passed);
    EXPECT_EQ(json::parse(passed->body), (json{{"ok", true}, {"model", "qwen/deepseek-v4-flash"}}));
    ASSERT_EQ(eden.requests().size(), 1u);
    auto sent = json::parse(eden.requests()[0].body);
    EXPECT_EQ(sent["messages"].size(), 1u);
    EXPECT_EQ(sent["messages"][0]["content"], "Reply with the single word: ready");
    // The upper bound keeps a connection test from asking for a full-length answer; 16 tokens are
    // ample for the single word requested.
    EXPECT_LE(sent["max_tokens"].get<int>(), 16);
    EXPECT_EQ(eden.requests()[0].headers.find("Authorization")->second, "Bearer " + key);

    // The raw string is closed and reopened around the key, so the upstream's error message quotes
    // the very key it was sent. The reply must still name the status, but the key may appear
    // neither anywhere in its body nor in the log.
    eden.answer(test_upstream::status(401, R"({"error":{"message":"invalid key )" + key + R"("}})"));
    auto refused = client->Post("/api/chat?test=eden");
    auto body = json::parse(refused->body);
    EXPECT_EQ(body["ok"], false);
    EXPECT_NE(body["reason"].get<std::string>().find("HTTP 401"), std::string::npos);
    EXPECT_EQ(refused->body.find(key), std::string::npos);

    // The two names are told apart: openai is recognised but not permitted, hence 403, while
    // nowhere is not a connection at all, hence 404.
    auto elsewhere = client->Post("/api/chat?test=openai");
    EXPECT_EQ(elsewhere->status, 403);
    EXPECT_EQ(json::parse(elsewhere->body)["ok"], false);
    EXPECT_EQ(client->Post("/api/chat?test=nowhere")->status, 404);
    EXPECT_EQ(service.log().find(key), std::string::npos);
}

TEST_F(connections, without_a_key_the_probe_says_so_and_the_test_explains_what_to_set) {
    service_process service(dir.path(), runtimes_setup());
    // The temporary client lives until the end of this statement and the result owns its response,
    // so the body can still be read on the next line.
    auto res = service.client()->Post("/api/chat?test=eden");
    auto body = json::parse(res->body);
    EXPECT_EQ(body["ok"], false);
    // The reason has to give the exact name of the variable to set, not just say that a key is
    // absent.
    EXPECT_NE(body["reason"].get<std::string>().find("HALVERA_EDEN_API_KEY"), std::string::npos);
}

TEST_F(connections, setup_actions_do_what_they_say_or_fail_with_an_honest_reason) {
    auto bin = dir.path() / "bin";
    auto record = dir.path() / "ollama-started";
    auto setup = runtimes_setup();
    // Ollama's port is closed, so the service has to start it; the stand-in records how it was
    // started and stays running like the real server would.
    int ollama_port = closed_port();
    setup.config["runtimes"]["ollama"]["baseUrl"] = address(ollama_port);
    setup.path_variable = bin.string() + ":/usr/bin:/bin";
    // The service itself receives this key in its environment. The check on the recorded
    // environment further down proves that it is not passed on to the runtime.
    setup.environment = {"HALVERA_EDEN_API_KEY=sk-not-for-runtimes"};
    service_process service(dir.path(), setup);
    auto client = service.client();

    auto native = post_json(*client, "/api/local-runtimes/setup", {{"action", "install-native"}});
    // An action the service knows but cannot carry out on this machine gives 501; one it does not
    // know, such as format-disk, gives 400.
    EXPECT_EQ(native.status, 501);
    EXPECT_NE(native.body["error"].get<std::string>().find("Apple silicon"), std::string::npos);
    EXPECT_EQ(post_json(*client, "/api/local-runtimes/setup", {{"action", "format-disk"}}).status, 400);

    // Asks for a new probe on each call. The running service has to go from missing-engine to
    // offline to starting as the program in bin changes, so what it saw at its start must not be
    // reused. The return type is deduced as a value, which copies the state out before the
    // temporary probe is destroyed.
    auto runtime_state = [&] { return get_json(*client, "/api/chat?probe=1")["runtimes"]["ollama"]["state"]; };
    EXPECT_EQ(runtime_state(), "missing-engine");
    auto missing = post_json(*client, "/api/local-runtimes/setup", {{"action", "launch-ollama"}});
    EXPECT_EQ(missing.status, 404);
    EXPECT_NE(missing.body["error"].get<std::string>().find("not installed"), std::string::npos);
    auto no_lms = post_json(*client, "/api/local-runtimes/setup", {{"action", "launch-lmstudio"}});
    EXPECT_EQ(no_lms.status, 404);

    // This version ends at once with status 3. A launch that only checked whether the program
    // could be started would report success here.
    write_executable(bin / "ollama", "#!/bin/sh\nexit 3\n");
    EXPECT_EQ(runtime_state(), "offline");
    auto crashed = post_json(*client, "/api/local-runtimes/setup", {{"action", "launch-ollama"}});
    EXPECT_EQ(crashed.status, 500);
    EXPECT_NE(crashed.body["error"].get<std::string>().find("exit status 3"), std::string::npos);

    write_executable(bin / "ollama",
                     "#!/bin/sh\necho \"$$ $1 $OLLAMA_HOST $(env)\" > " + record.string() + "\nexec sleep 30\n");
    auto launched = post_json(*client, "/api/local-runtimes/setup", {{"action", "launch-ollama"}});
    EXPECT_EQ(launched.status, 200) << launched.body.dump();
    auto started = read_text(record);
    // The last line reads the process id with stoi, which throws on an empty text, so the test has
    // to stop here if nothing was recorded.
    ASSERT_FALSE(started.empty());
    EXPECT_NE(started.find(" serve 127.0.0.1:" + std::to_string(ollama_port)), std::string::npos) << started;
    EXPECT_EQ(started.find("sk-not-for-runtimes"), std::string::npos) << "the runtime was handed a provider key";
    // The script runs but never opens the port, so the service has to tell a runtime it has just
    // launched from one that is offline.
    EXPECT_EQ(runtime_state(), "starting");
    ::kill(std::stoi(started), SIGTERM);
}

TEST_F(connections, a_fresh_machine_chats_with_the_offline_demo_named_as_such) {
    service_setup setup;
    // With neither an upstream nor a runtime configured, the demo is what is left to answer; a
    // delay of 0 between words keeps the test short.
    setup.config = {{"demo", {{"wordDelayMs", 0}}}};
    service_process service(dir.path(), setup);
    auto reply = post_chat(*service.client(), chat_body("Is [PERSON_1] due a review on [DATE_1]?"));
    ASSERT_NE(reply.last(), nullptr);
    EXPECT_EQ(reply.last()->name, "done");
    EXPECT_EQ(reply.last()->data["servedModel"], "demo");
    EXPECT_EQ(reply.last()->data["provider"], "demo");
    EXPECT_EQ(reply.last()->data["requestId"], "req-test");
    // More than twenty events show that the demo sends its text piece by piece, as a real model
    // would, and not in one block.
    EXPECT_GT(reply.events.size(), 20u);
    // The reply counts the two placeholders of the question by kind, but must not repeat the
    // placeholder itself.
    EXPECT_NE(reply.text().find("1 name and 1 date"), std::string::npos) << reply.text();
    EXPECT_EQ(reply.text().find("[PERSON_1]"), std::string::npos);
}

} // namespace
} // namespace halvera::chat::testing
