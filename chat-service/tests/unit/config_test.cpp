/*
 * Checks how the configuration is put together from defaults, the JSON file and the environment,
 * and how faults in it are reported. Most tests hand parse_config() a text and an invented
 * environment from env_of(), so neither the disk nor the real environment affects them. The tests
 * further down use load_config() on real files, where permissions, missing files and folders
 * matter. Values are checked through the parsed result, faults through fragments of the message.
 */
#include "config.hpp"

#include <gtest/gtest.h>

#include <map>

namespace halvera::chat {
namespace {

// The returned function owns a copy of the map, so it stays valid after the argument is gone. A
// name that is not in the map gives nullopt, which is different from a variable set to an empty
// text.
environment env_of(std::map<std::string, std::string> values) {
    return [values](const char* name) -> std::optional<std::string> {
        auto found = values.find(name);
        if (found == values.end()) return std::nullopt;
        return found->second;
    };
}

TEST(config, without_file_or_environment_every_connection_has_its_registry_address_and_no_key) {
    auto config = parse_config("", env_of({}));
    ASSERT_TRUE(config) << config.error().message;
    EXPECT_EQ(config->port, 47821);
    EXPECT_EQ(config->allowed_origins, std::vector<std::string>{"halvera://app"});
    // The connection is present even though nothing configures it; the missing key shows only in
    // has_credential().
    const auto* eden = config->upstream("eden");
    ASSERT_NE(eden, nullptr);
    EXPECT_FALSE(eden->has_credential());
    EXPECT_EQ(eden->chat_path, "/v3/chat/completions");
    EXPECT_EQ(eden->address.scheme, "https");
    EXPECT_EQ(config->runtime("ollama")->address.port, 11434);
    EXPECT_EQ(config->runtime("lmstudio")->address.port, 1234);
    EXPECT_EQ(config->runtime("mlx-native")->address.port, 11234);
}

TEST(config, the_environment_is_applied_over_the_file) {
    // The key and the port are set in both places with different values, which shows who wins. The
    // other settings appear in one place only and must survive the merge.
    auto config = parse_config(
        R"({"port": 5000, "allowedOrigins": ["http://127.0.0.1:3005"],
          "upstreams": {"eden": {"baseUrl": "https://llm.clinic.example/gw/", "key": "from-file",
                                  "models": {"gemini_eu": "gemini-local"}}},
          "runtimes": {"ollama": {"baseUrl": "http://127.0.0.1:9999", "enabled": false}},
          "timeouts": {"idleMs": 1000, "requestMs": 2500}, "demo": {"wordDelayMs": 0}})",
        env_of({{"HALVERA_EDEN_API_KEY", "from-env"},
                {"HALVERA_CHAT_SERVICE_PORT", "6000"},
                {"HALVERA_EDEN_MODEL_SEEK_EU", "seek-local"},
                {"HALVERA_LMSTUDIO_BASE_URL", "http://127.0.0.1:4321"}}));
    ASSERT_TRUE(config) << config.error().message;
    // The file says 5000 and the environment 6000.
    EXPECT_EQ(config->port, 6000);
    // Only the last entry is checked: an origin from the file is expected at the end of the list.
    EXPECT_EQ(config->allowed_origins.back(), "http://127.0.0.1:3005");
    const auto* eden = config->upstream("eden");
    EXPECT_EQ(eden->key, "from-env");
    EXPECT_EQ(eden->address.host, "llm.clinic.example");
    // The base URL ends in "/gw/", but the prefix drops the final slash, so a path such as
    // "/v3/chat/completions" can follow it without a double slash.
    EXPECT_EQ(eden->address.prefix, "/gw");
    // Three sources for a model name: gemini_eu is renamed by the file, seek_eu by the variable
    // ending in SEEK_EU, and claude_eu by neither, so it keeps the name passed as the second
    // argument.
    EXPECT_EQ(eden->model_name("gemini_eu", "vertex/gemini-3.5-flash"), "gemini-local");
    EXPECT_EQ(eden->model_name("seek_eu", "qwen/deepseek-v4-pro"), "seek-local");
    EXPECT_EQ(eden->model_name("claude_eu", "amazon/anthropic.claude-sonnet-5"), "amazon/anthropic.claude-sonnet-5");
    EXPECT_FALSE(config->runtime("ollama")->enabled);
    // The file does not mention lmstudio, so the variable replaces the default port 1234 with
    // 4321.
    EXPECT_EQ(config->runtime("lmstudio")->address.port, 4321);
    EXPECT_EQ(config->timeouts.idle_ms, 1000);
    EXPECT_EQ(config->timeouts.request_ms, 2500);
    // Zero has to count as a given value, not as an absent one.
    EXPECT_EQ(config->demo_word_delay_ms, 0);
}

TEST(config, an_upstream_without_a_key_counts_as_set_up_only_when_it_is_declared_keyless) {
    // The address is plain http on loopback, which is accepted here because no key would travel
    // over it.
    auto config =
        parse_config(R"({"upstreams":{"eden":{"baseUrl":"http://127.0.0.1:11434","auth":"none"}}})", env_of({}));
    ASSERT_TRUE(config) << config.error().message;
    EXPECT_TRUE(config->upstream("eden")->has_credential());
}

TEST(config, faults_are_reported_with_the_setting_they_concern_and_never_with_a_key) {
    // One faulty input: the file text, the environment, and a fragment the error message must
    // contain.
    struct bad {
        std::string file;
        std::map<std::string, std::string> env;
        std::string holds;
    };
    // Each row has a single fault, so the expected fragment can only come from that one. In the
    // last row the host begins with "127." but is a name, not a loopback address, so a test on the
    // prefix alone would let the key through.
    for (const auto& b : std::initializer_list<bad>{
             {"{", {}, "not valid JSON"},
             {R"({"port":"47821"})", {}, "\"port\""},
             {R"({"upstreams":{"eden":{"baseUrl":"ftp://x"}}})", {}, "upstreams.eden.baseUrl"},
             {R"({"upstreams":{"eden":{"baseUrl":"https://user:pw@x"}}})", {}, "user name"},
             {R"({"upstreams":{"ollama":{}}})", {}, "not a cloud connection"},
             {R"({"upstreams":{"eden":{"models":{"gpt-9":"x"}}}})", {}, "not a model of the catalogue"},
             {R"({"timeouts":{"idleMs":5}})", {}, "timeouts.idleMs"},
             {R"({"runtimes":{"ollama":{"executable":"ollama"}}})", {}, "absolute path"},
             {"", {{"HALVERA_CHAT_SERVICE_PORT", "http"}}, "HALVERA_CHAT_SERVICE_PORT"},
             // A key must not cross the network in plain text.
             {R"({"upstreams":{"eden":{"baseUrl":"http://llm.example.org","key":"sk-secret-1"}}})", {}, "plain http"},
             {R"({"upstreams":{"eden":{"baseUrl":"http://127.attacker.example","key":"sk-secret-1"}}})",
              {},
              "plain http"},
         }) {
        SCOPED_TRACE(b.file);
        auto config = parse_config(b.file, env_of(b.env));
        ASSERT_FALSE(config);
        EXPECT_NE(config.error().message.find(b.holds), std::string::npos) << config.error().message;
        // Runs for every row but matters for the two that carry this key: the message may name the
        // setting, not its value.
        EXPECT_EQ(config.error().message.find("sk-secret-1"), std::string::npos);
    }
}

TEST(config, an_unknown_setting_is_a_warning_not_a_failure) {
    auto config = parse_config(R"({"upstreams":{"eden":{"kee":"typo"}}})", env_of({}));
    ASSERT_TRUE(config);
    // An assertion rather than an expectation, because the next line indexes the list.
    ASSERT_EQ(config->warnings.size(), 1u);
    EXPECT_NE(config->warnings[0].find("upstreams.eden.kee"), std::string::npos);
}

// An XDG variable replaces the whole base folder: "/cfg" stands in for "/home/a/.config", and the
// part from "halvera-one" on stays the same.
TEST(config, folders_follow_the_xdg_variables_and_fall_back_to_home) {
    EXPECT_EQ(default_config_path(env_of({{"HOME", "/home/a"}})), "/home/a/.config/halvera-one/chat-service.json");
    EXPECT_EQ(default_config_path(env_of({{"HOME", "/home/a"}, {"XDG_CONFIG_HOME", "/cfg"}})),
              "/cfg/halvera-one/chat-service.json");
    EXPECT_EQ(default_data_dir(env_of({{"HOME", "/home/a"}})), "/home/a/.local/share/halvera-one/chat-service");
    EXPECT_EQ(default_data_dir(env_of({{"HOME", "/home/a"}, {"XDG_DATA_HOME", "/d"}})), "/d/halvera-one/chat-service");
}

} // namespace
} // namespace halvera::chat

#include "service_process.hpp"

#include <sys/stat.h>

namespace halvera::chat {
namespace {

// env_of() is reachable here because the unnamed namespace is the same one throughout a
// translation unit.
TEST(config, a_key_in_a_file_others_can_read_is_warned_about_without_naming_the_key) {
    testing::temp_dir dir;
    auto path = dir.path() / "chat-service.json";
    // The mode is set explicitly after writing, so the result does not depend on the umask of
    // whoever runs the tests.
    testing::write_text(path, R"({"upstreams":{"eden":{"key":"sk-shared-file"}}})");
    ::chmod(path.c_str(), 0644);
    auto open = load_config(path, true, env_of({}));
    ASSERT_TRUE(open) << open.error().message;
    ASSERT_EQ(open->warnings.size(), 1u);
    EXPECT_NE(open->warnings[0].find("chmod 600"), std::string::npos);
    EXPECT_EQ(open->warnings[0].find("sk-shared-file"), std::string::npos);

    ::chmod(path.c_str(), 0600);
    // The content is unchanged and only the mode differs, so the warning must have come from the
    // permissions.
    auto closed = load_config(path, true, env_of({}));
    ASSERT_TRUE(closed);
    EXPECT_TRUE(closed->warnings.empty());
    // The second argument decides about a missing file: with true it is an error, with false the
    // configuration loads without one.
    EXPECT_FALSE(load_config(dir.path() / "missing.json", true, env_of({})));
    EXPECT_TRUE(load_config(dir.path() / "missing.json", false, env_of({})));
}

TEST(config, a_folder_named_as_the_configuration_file_is_refused_instead_of_read_as_empty) {
    testing::temp_dir dir;
    // Unlike a missing file, a folder is an error in both modes.
    for (bool named : {true, false}) {
        SCOPED_TRACE(named ? "named with --config" : "at the default place");
        auto config = load_config(dir.path(), named, env_of({}));
        ASSERT_FALSE(config);
        EXPECT_NE(config.error().message.find("is a folder"), std::string::npos) << config.error().message;
    }
}

} // namespace
} // namespace halvera::chat
