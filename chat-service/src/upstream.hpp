#pragma once
// Talking to an OpenAI-compatible chat-completions upstream: the streamed relay of one reply,
// the small connection test, and the texts that tell a clinician what went wrong.
#include "chat_request.hpp"
#include "config.hpp"
#include "disconnect_watch.hpp"
#include "sse.hpp"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace httplib {
class Client;
}

namespace halvera::chat {

struct usage_report {
    std::optional<double> input_tokens;
    std::optional<double> output_tokens;
    std::optional<double> cost_usd;

    [[nodiscard]] bool empty() const { return !input_tokens && !output_tokens && !cost_usd; }
    [[nodiscard]] nlohmann::json to_json() const;
};

// What an upstream has said so far about one completion.
struct completion_state {
    std::string served_model;
    usage_report usage;
    std::string finish_reason;
    bool done_marker = false;
    std::optional<std::string> stream_error; // an error object sent inside the stream
    bool stream_error_refusal = false;
    // An event that is not JSON (invalid UTF-8, a number out of range): whatever text it held is lost.
    bool unreadable = false;
    // Reasoning text streamed beside the answer: not part of the reply, but a sign the model works.
    std::size_t reasoning_bytes = 0;
};

// Reads one event of a streamed completion, or a whole completion answered without streaming;
// reply text found in it is appended to `text`.
void read_completion_event(std::string_view data, completion_state& state, std::string& text);

struct upstream_failure {
    error_kind kind;
    std::string reason;
};

// An upstream's answer outside 2xx, as the clinician is told it. The upstream's own message is
// quoted only where it helps and never with the key in it.
[[nodiscard]] upstream_failure describe_http_failure(int status, std::string_view body, std::string_view label,
                                                     const std::string& key, std::string_view retry_after);

// Removes every occurrence of `secret` from `text`.
[[nodiscard]] std::string scrub(std::string text, const std::string& secret);

// Whose credentials reached the upstream, as the "done" event names it.
enum class credential_source { server_env, local_config };
[[nodiscard]] std::string_view to_text(credential_source source);

struct relay_plan {
    const upstream_config* upstream = nullptr;
    std::string connection_id;
    std::string label;
    std::string upstream_model;
    credential_source credentials = credential_source::server_env;
};

enum class relay_end { complete, failed, client_gone };

struct relay_outcome {
    relay_end end = relay_end::failed;
    error_kind kind = error_kind::failed; // what the client was told, when the reply failed
    std::string detail;                   // for the log: what the transport reported
};

[[nodiscard]] relay_outcome relay_chat(const relay_plan& plan, const chat_request& request, const timeouts& limits,
                                       event_sink& sink, stream_state& state);

struct test_outcome {
    bool ok = false;
    std::string model;
    std::string reason;
};

// Sends one tiny synthetic request; no conversation ever goes into it.
[[nodiscard]] test_outcome test_connection(const upstream_config& upstream, std::string_view label,
                                           std::string_view model, const timeouts& limits);

[[nodiscard]] std::unique_ptr<httplib::Client> make_http_client(const base_url& address, const std::string& ca_file,
                                                                int connect_ms, int read_ms);

} // namespace halvera::chat
