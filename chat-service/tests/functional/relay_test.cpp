// The relay from a real OpenAI-compatible upstream on loopback to the client, over the service's
// own HTTPS socket.
#include "service_process.hpp"
#include "test_upstream.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace halvera::chat::testing {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

// The tests search replies and the log for this exact text, so it has to be long enough not to
// occur there by chance.
const std::string k_key = "sk-relay-test-4f1c8e2a9b";

// Nothing runs until a test calls start, because the tests need different configurations. The
// upstream already listens by then, so its address can be used in the arguments and its answer may
// be set before or after the start.
class relay : public ::testing::Test {
protected:
    void start(json extra = json::object(), std::vector<std::string> env = {}) {
        service_setup setup;
        setup.config = {{"upstreams", {{"eden", {{"baseUrl", upstream.base_url()}, {"key", k_key}}}}},
                        {"timeouts", {{"idleMs", 2000}}}};
        // A merge patch goes into nested objects: passing only timeouts.idleMs replaces the 2000
        // above and leaves eden's address and key in place. Plain values and arrays are replaced
        // whole, and a null would remove the entry.
        setup.config.merge_patch(extra);
        setup.environment = std::move(env);
        service = std::make_unique<service_process>(dir.path(), setup);
        client = service->client();
    }

    // Destruction runs from the bottom up, so the service has ended before its upstream and its
    // directory go away.
    temp_dir dir;
    test_upstream upstream;
    std::unique_ptr<service_process> service;
    std::unique_ptr<httplib::SSLClient> client;
};

TEST_F(relay, deltas_arrive_in_the_upstreams_order_behind_the_clinical_prompt_and_usage_is_mapped) {
    start();
    // The pieces are sent 30 ms apart. The model named here carries the suffix -002, which the
    // request does not, so the test can tell the model that answered from the one that was asked
    // for.
    upstream.answer(test_upstream::streaming({"Hel", "lo, ", "Dr ", "[PERSON_1]"}, 30ms,
                                             json{{"prompt_tokens", 812}, {"completion_tokens", 4}, {"cost", 0.0021}},
                                             "vertex/gemini-3.5-flash-002"));
    auto body = chat_body("Hello");
    // The turnId belongs to the client's own records; the exact comparison of the sent messages at
    // the end shows that it is not forwarded.
    body["messages"].push_back({{"role", "assistant"}, {"content", "Earlier reply"}, {"turnId", "turn-assistant-1"}});
    auto reply = post_chat(*client, body);

    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.content_type, "text/event-stream");
    // Four deltas and the closing done event: pieces may be neither joined nor split on their way
    // through.
    ASSERT_EQ(reply.events.size(), 5u);
    std::vector<std::string> pieces;
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(reply.events[i].name, "delta");
        pieces.push_back(reply.events[i].data["text"]);
    }
    EXPECT_EQ(pieces, (std::vector<std::string>{"Hel", "lo, ", "Dr ", "[PERSON_1]"}));
    const auto& done = reply.events[4];
    EXPECT_EQ(done.name, "done");
    EXPECT_EQ(done.data["servedModel"], "vertex/gemini-3.5-flash-002");
    EXPECT_EQ(done.data["provider"], "eden");
    EXPECT_EQ(done.data["requestId"], "req-test");
    EXPECT_EQ(done.data["credentialSource"], "server-env");
    // The upstream's names for the usage figures are replaced by the service's own, with the
    // values unchanged.
    EXPECT_EQ(done.data["usage"], (json{{"inputTokens", 812}, {"outputTokens", 4}, {"costUsd", 0.0021}}));

    auto seen = upstream.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, "/v3/chat/completions");
    EXPECT_EQ(seen[0].headers.find("Authorization")->second, "Bearer " + k_key);
    auto sent = json::parse(seen[0].body);
    EXPECT_EQ(sent["model"], "vertex/gemini-3.5-flash");
    EXPECT_EQ(sent["stream"], true);
    // One more message than the client sent, because the service puts its system prompt in front
    // of the conversation.
    ASSERT_EQ(sent["messages"].size(), 3u);
    EXPECT_EQ(sent["messages"][0]["role"], "system");
    // Searching backwards from position 0 matches only at the very start, so the test fixes the
    // opening of the prompt and leaves the rest free to change.
    EXPECT_EQ(sent["messages"][0]["content"].get<std::string>().rfind(
                  "You are a clinical assistant supporting a qualified clinician. Be concise and specific.", 0),
              0u);
    EXPECT_EQ(sent["messages"][1], (json{{"role", "user"}, {"content", "Hello"}}));
    EXPECT_EQ(sent["messages"][2], (json{{"role", "assistant"}, {"content", "Earlier reply"}}));
}

TEST_F(relay, the_configuration_names_the_upstream_model_and_a_path_prefix) {
    upstream.answer(test_upstream::streaming({"ok"}, 0ms));
    // The prefix ends in a slash and the path begins with one, yet the request has to arrive at
    // /clinic/v1/chat/completions with a single slash between them. The patch adds to the eden
    // entry, so the key set by start stays.
    start({{"upstreams",
            {{"eden",
              {{"baseUrl", upstream.base_url() + "/clinic/"},
               {"path", "/v1/chat/completions"},
               {"models", {{"seek_eu", "llama3.1:8b"}}}}}}}});
    auto reply = post_chat(*client, chat_body("Hi", "seek_eu"));
    ASSERT_NE(reply.last(), nullptr);
    EXPECT_EQ(reply.last()->name, "done");
    auto seen = upstream.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, "/clinic/v1/chat/completions");
    EXPECT_EQ(json::parse(seen[0].body)["model"], "llama3.1:8b");
}

TEST_F(relay, a_key_from_the_environment_wins_over_the_file) {
    upstream.answer(test_upstream::streaming({"ok"}, 0ms));
    // start still writes k_key into the configuration, so both sources hold a key and the
    // Authorization header shows which one was used.
    start(json::object(), {"HALVERA_EDEN_API_KEY=sk-from-environment"});
    auto reply = post_chat(*client, chat_body("Hi"));
    ASSERT_EQ(upstream.requests().size(), 1u);
    EXPECT_EQ(upstream.requests()[0].headers.find("Authorization")->second, "Bearer sk-from-environment");
}

TEST_F(relay, upstream_failures_reach_the_client_as_the_right_kind_without_the_key) {
    start();
    struct failure_case {
        const char* name;
        test_upstream::handler answer;
        std::string kind;
        std::vector<std::string> reason_holds;
    };
    // The two special 400 cases show that the status alone does not decide the kind: a
    // conversation over the context length stays bad-request with a reason of its own, while the
    // content filter's code turns it into refused. The 401 answer quotes the key in its message,
    // to check that the reason does not carry it on. The last body is 9 MiB of spaces, one more
    // than the 8 MiB accepted.
    std::vector<failure_case> cases = {
        {"429 with a retry hint",
         test_upstream::status(429, R"({"error":{"message":"slow down"}})", {{"Retry-After", "7"}}),
         "rate-limited",
         {"HTTP 429", "Wait 7 seconds"}},
        {"400 with a message",
         test_upstream::status(400,
                               R"({"error":{"message":"max_tokens is too large","type":"invalid_request_error"}})"),
         "bad-request",
         {"HTTP 400", "max_tokens is too large"}},
        {"400 for a long conversation",
         test_upstream::status(
             400,
             R"({"error":{"message":"This model's maximum context length is 8192 tokens","code":"context_length_exceeded"}})"),
         "bad-request",
         {"too long"}},
        {"400 from the content filter",
         test_upstream::status(400, R"({"error":{"message":"flagged","code":"content_filter"}})"),
         "refused",
         {"declined"}},
        {"401 quoting the key",
         test_upstream::status(401, R"({"error":{"message":"Incorrect API key provided: )" + k_key + R"("}})"),
         "failed",
         {"did not accept the chat service's key", "HTTP 401"}},
        {"500 without a body", test_upstream::status(500, ""), "failed", {"HTTP 500", "Try again"}},
        {"an error inside the stream",
         [](const httplib::Request&, httplib::Response& res) {
             // Both parts arrive with status 200, so the failure can be recognised only by the
             // error object inside the second event.
             res.set_content(completion_chunk("Part") + "data: {\"error\":{\"message\":\"upstream overloaded\"}}\n\n",
                             "text/event-stream");
         },
         "failed",
         {"upstream overloaded"}},
        {"a stream that breaks off",
         [](const httplib::Request&, httplib::Response& res) {
             // Returning false from the provider makes the upstream's server drop the connection
             // without the closing chunk, which the service must not take for a normal end.
             res.set_chunked_content_provider("text/event-stream", [](size_t, httplib::DataSink& sink) {
                 auto chunk = completion_chunk("Part");
                 sink.write(chunk.data(), chunk.size());
                 return false;
             });
         },
         "failed",
         {"broke off"}},
        {"a whole answer over the size cap",
         test_upstream::status(200, std::string(9 * 1024 * 1024, ' ')),
         "failed",
         {"larger than the chat service accepts (8 MiB)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        upstream.answer(c.answer);
        auto reply = post_chat(*client, chat_body("Hello"));
        // The client gets 200 even when the upstream failed: the failure travels as the last event
        // of the stream, and its kind and reason are found there.
        EXPECT_EQ(reply.status, 200);
        ASSERT_NE(reply.last(), nullptr);
        EXPECT_EQ(reply.last()->name, "error");
        EXPECT_EQ(reply.last()->data["kind"], c.kind);
        auto reason = reply.last()->data["reason"].get<std::string>();
        for (const auto& part : c.reason_holds) EXPECT_NE(reason.find(part), std::string::npos) << reason;
        // The raw bytes are searched and not just the reason, so the key cannot slip through in
        // another field.
        EXPECT_EQ(reply.raw.find(k_key), std::string::npos);
    }
    // Checked once after the loop, so it covers what all the cases together have written to the
    // log.
    EXPECT_EQ(service->log().find(k_key), std::string::npos);
}

TEST_F(relay, an_event_that_cannot_be_read_ends_the_reply_as_unreadable_with_the_text_before_it) {
    start();
    // The first event contains the byte 0xFF, which never occurs in UTF-8. The second is proper
    // text, but 1e999 is too large for a double. Both must end the reply in the same way.
    for (const std::string event :
         {"{\"choices\":[{\"delta\":{\"content\":\"lost \xff\"}}]}",
          R"({"choices":[{"delta":{"content":"lost"}}],"usage":{"completion_tokens":1e999}})"}) {
        SCOPED_TRACE(event);
        // The event is captured by value because the handler is kept by the upstream and runs on
        // another thread than this loop.
        upstream.answer([event](const httplib::Request&, httplib::Response& res) {
            res.set_content(completion_chunk("Before ") + "data: " + event + "\n\n" + completion_chunk("after") +
                                "data: [DONE]\n\n",
                            "text/event-stream");
        });
        auto reply = post_chat(*client, chat_body("Hello"));
        // In the second event the word lost could have been picked out, but an event counts as a
        // whole or not at all. The intact event after it is not delivered either.
        EXPECT_EQ(reply.text(), "Before ");
        ASSERT_NE(reply.last(), nullptr);
        EXPECT_EQ(reply.last()->name, "error");
        EXPECT_EQ(reply.last()->data["kind"], "failed");
        EXPECT_NE(reply.last()->data["reason"].get<std::string>().find("could not be read as a chat reply"),
                  std::string::npos);
    }
}

TEST_F(relay, an_upstream_that_answers_without_streaming_still_gives_one_reply) {
    start();
    // One JSON object instead of a stream, with the text under message where a stream has it under
    // delta.
    upstream.answer(test_upstream::status(
        200,
        R"({"model":"m-1","choices":[{"message":{"role":"assistant","content":"Whole answer"},"finish_reason":"stop"}],"usage":{"prompt_tokens":5,"completion_tokens":2}})"));
    auto reply = post_chat(*client, chat_body("Hello"));
    EXPECT_EQ(reply.text(), "Whole answer");
    ASSERT_NE(reply.last(), nullptr);
    EXPECT_EQ(reply.last()->name, "done");
    EXPECT_EQ(reply.last()->data["servedModel"], "m-1");
    // The upstream named no cost, and the exact comparison requires costUsd to be left out, not
    // reported as 0.
    EXPECT_EQ(reply.last()->data["usage"], (json{{"inputTokens", 5}, {"outputTokens", 2}}));
}

TEST_F(relay, an_upstream_that_falls_silent_is_cut_by_the_time_limit) {
    start({{"timeouts", {{"idleMs", 400}}}});
    struct silence {
        const char* name;
        bool sends_a_chunk_first;
        std::string filler; // sent every 20 ms after the chunk: keeps the connection busy, says nothing
    };
    // The last two rows keep bytes flowing every 20 ms, so a plain read timeout on the socket
    // would never fire. The limit has to be measured from the last piece of text.
    for (auto s : {silence{"after one chunk", true, ""}, silence{"before any answer", false, ""},
                   silence{"behind keep-alive comments", true, ": keep-alive\n\n"},
                   silence{"behind events without text", true, "data: {\"choices\":[{\"delta\":{}}]}\n\n"}}) {
        SCOPED_TRACE(s.name);
        // s is copied into both lambdas because the server calls the inner one only after the
        // handler has returned, when the handler's own variables are gone.
        upstream.answer([this, s](const httplib::Request&, httplib::Response& res) {
            if (!s.sends_a_chunk_first) {
                // Up to 100 waits of 20 ms make two seconds of silence, five times the limit of
                // 400 ms. Watching stopping() lets the upstream shut down without sitting out the
                // rest.
                for (int i = 0; i < 100 && !upstream.stopping(); ++i) std::this_thread::sleep_for(20ms);
            }
            res.set_chunked_content_provider("text/event-stream", [this, s](size_t, httplib::DataSink& sink) {
                auto chunk = completion_chunk("Partial");
                sink.write(chunk.data(), chunk.size());
                for (int i = 0; i < 100 && !upstream.stopping(); ++i) {
                    std::this_thread::sleep_for(20ms);
                    // A failed write means the service has closed its side, so there is no one
                    // left to send filler to.
                    if (!s.filler.empty() && !sink.write(s.filler.data(), s.filler.size())) return false;
                }
                return false;
            });
        });
        auto started = now_ms();
        auto reply = post_chat(*client, chat_body("Hello"));
        auto took = now_ms() - started;
        ASSERT_NE(reply.last(), nullptr);
        EXPECT_EQ(reply.last()->name, "error");
        EXPECT_EQ(reply.last()->data["kind"], "failed");
        EXPECT_NE(reply.last()->data["reason"].get<std::string>().find("stopped responding"), std::string::npos);
        // The text that came before the silence stays with the client; the error event follows it
        // and does not replace it.
        EXPECT_EQ(reply.text(), s.sends_a_chunk_first ? "Partial" : "");
        // 1800 ms is below both the two seconds after which the upstream gives up by itself and
        // the fixture's usual idle limit of 2000 ms, so passing means that the 400 ms setting made
        // the cut.
        EXPECT_LT(took, 1800);
    }
}

TEST_F(relay, a_client_that_goes_away_cuts_the_upstream_request_at_once) {
    // With an idle limit of 30 seconds a timeout cannot be what ends the upstream request within
    // this test.
    start({{"timeouts", {{"idleMs", 30000}}}});
    upstream.answer([this](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/event-stream", [this](size_t, httplib::DataSink& sink) {
            auto chunk = completion_chunk("First");
            sink.write(chunk.data(), chunk.size());
            // Keep-alive comments reach the service but give it nothing to write to its client, so
            // only watching the client's socket can notice that it left.
            const std::string ping = ": keep-alive\n\n";
            // At most 500 rounds of 10 ms, about five seconds, so the handler ends even if the
            // service never lets go.
            for (int i = 0; i < 500 && !upstream.stopping(); ++i) {
                std::this_thread::sleep_for(10ms);
                if (!sink.write(ping.data(), ping.size())) {
                    // The time is stored before the flag is raised, because the test reads the
                    // time as soon as it sees the flag.
                    upstream.dropped_at_ms = now_ms();
                    upstream.connection_dropped = true;
                    return false;
                }
            }
            return false;
        });
    });

    long long left_at = 0;
    std::string raw;
    httplib::Request req;
    req.method = "POST";
    req.path = "/api/chat";
    req.headers = {{"Content-Type", "application/json"}};
    req.body = chat_body("Hello").dump();
    // The text is collected first, since First may arrive split over two calls. Returning false
    // makes the client abandon the request, and the time is taken just before that.
    req.content_receiver = [&](const char* data, size_t n, uint64_t, uint64_t) {
        raw.append(data, n);
        if (raw.find("First") == std::string::npos) return true;
        left_at = now_ms();
        return false;
    };
    (void)client->send(req);
    // If this is still 0, the client never saw the text and so never left in the middle of a
    // reply; the measurement below would mean nothing.
    ASSERT_NE(left_at, 0);
    // Waits up to 1.5 seconds for the upstream to notice, longer than the 700 ms allowed, so a
    // slow cut is reported with its time and not as no cut at all.
    for (int i = 0; i < 150 && !upstream.connection_dropped; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(upstream.connection_dropped);
    EXPECT_LT(upstream.dropped_at_ms - left_at, 700);
}

TEST_F(relay, a_model_this_edition_does_not_offer_is_refused_without_asking_an_upstream) {
    start();
    upstream.answer(test_upstream::streaming({"never"}, 0ms));
    for (const char* model : {"openai_chat", "local_chat"}) {
        SCOPED_TRACE(model);
        auto reply = post_chat(*client, chat_body("Hello", model));
        ASSERT_NE(reply.last(), nullptr);
        EXPECT_EQ(reply.last()->name, "error");
        EXPECT_EQ(reply.last()->data["kind"], "refused");
    }
    // An empty conversation fails in a different way from a model that is not offered: the model
    // is valid here, and the kind is bad-request, not refused.
    auto empty = post_chat(*client, json{{"messages", json::array()}, {"modelId", "seek_eu"}, {"requestId", "req-1"}});
    ASSERT_NE(empty.last(), nullptr);
    EXPECT_EQ(empty.last()->data["kind"], "bad-request");
    // Covers all three requests above: each was answered by the service itself.
    EXPECT_TRUE(upstream.requests().empty());
}

} // namespace
} // namespace halvera::chat::testing

#include "certificate.hpp"

namespace halvera::chat::testing {
namespace {

TEST(relay_over_https, an_https_upstream_is_used_only_when_its_certificate_is_trusted) {
    temp_dir dir;
    // The certificate is made for this run and lies in the test's own directory, so nothing on the
    // machine vouches for it unless the configuration names the file.
    auto upstream_tls = ensure_certificate(dir.path() / "upstream-tls");
    ASSERT_TRUE(upstream_tls) << upstream_tls.error().message;
    test_upstream upstream(upstream_tls->certificate.string(), upstream_tls->private_key.string());
    upstream.answer(test_upstream::streaming({"over TLS"}, std::chrono::milliseconds(0)));

    struct trust_case {
        const char* name;
        std::string ca_file;
        bool reaches_the_upstream;
    };
    for (const auto& c :
         {trust_case{"the clinic's own certificate named as trusted", upstream_tls->certificate.string(), true},
          trust_case{"a certificate nobody vouches for", "", false}}) {
        SCOPED_TRACE(c.name);
        service_setup setup;
        setup.config = {{"upstreams", {{"eden", {{"baseUrl", upstream.base_url()}, {"key", "sk-tls-test"}}}}}};
        // In the second row the entry is left out entirely, not set to an empty path, so the
        // service falls back on its default certificates.
        if (!c.ca_file.empty()) setup.config["upstreams"]["eden"]["caFile"] = c.ca_file;
        // Both rows share one upstream, whose list of requests keeps growing, so each row compares
        // with the count at its own start.
        auto before = upstream.requests().size();
        // The row's name doubles as the directory name, so the two services keep their files
        // apart; a name added here has to be unique and valid as a file name.
        service_process service(dir.path() / c.name, setup);
        auto reply = post_chat(*service.client(), chat_body("Hello"));
        ASSERT_NE(reply.last(), nullptr);
        if (c.reaches_the_upstream) {
            EXPECT_EQ(reply.last()->name, "done");
            EXPECT_EQ(reply.text(), "over TLS");
            EXPECT_EQ(upstream.requests().size(), before + 1);
        } else {
            EXPECT_EQ(reply.last()->name, "error");
            EXPECT_NE(reply.last()->data["reason"].get<std::string>().find("does not trust"), std::string::npos);
            // The key was never sent to a server whose identity could not be checked.
            EXPECT_EQ(upstream.requests().size(), before);
        }
    }
}

} // namespace
} // namespace halvera::chat::testing
