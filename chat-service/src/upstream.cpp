/*
 * Relays a conversation to a chat-completions upstream as one POST and passes the reply on while
 * it arrives. In relay_chat, the header handler picks how the body is read, and the body handler
 * either feeds stream events through read_completion_event into the sink or collects bytes. Once
 * the transfer is over, the completion state, the HTTP status and the transport error together
 * decide between a done and an error frame, unless the client has left. test_connection shares the
 * client setup, the reply reader and the failure texts, but has no sink.
 */
#include "upstream.hpp"

#include "registry.hpp"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sys/socket.h>

namespace halvera::chat {
namespace {

using json = nlohmann::json;
using clock_type = std::chrono::steady_clock;

// Bounds a reply that is not an event stream; too_large prints it in MiB, so the text follows a
// change made here. Event streams are bounded per event by upstream_event_reader instead.
constexpr std::size_t k_max_whole_body = 8 * 1024 * 1024;
constexpr std::size_t k_max_error_body = 64 * 1024;

// Yields nothing for a missing field, a number sent as a string or a non-finite value, so callers
// keep whatever they had before.
std::optional<double> finite_number(const json& object, std::string_view name) {
    auto found = object.find(std::string(name));
    if (found == object.end() || !found->is_number()) return std::nullopt;
    double value = found->get<double>();
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::string lower(std::string text) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes above 0x7F would be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A quotable, single-line piece of an upstream's message.
std::string snippet(std::string_view text, const std::string& key) {
    std::string out;
    for (const char byte : text) {
        // Compared as unsigned, since with a signed char each byte of a multi-byte UTF-8 character
        // would be below 0x20 and turn into a space.
        const auto c = static_cast<unsigned char>(byte);
        out += c < 0x20 || c == 0x7f ? ' ' : static_cast<char>(c);
    }
    // The key has to go before the text is shortened: a cut through the middle of it would leave a
    // piece that scrub no longer matches.
    out = scrub(std::move(out), key);
    constexpr std::size_t k_limit = 180;
    if (out.size() > k_limit) {
        // out[cut] is the first byte dropped. If it continues a UTF-8 character, the cut moves
        // back to that character's first byte: a three-byte character at 179 to 181 moves the cut
        // from 180 to 179, so it is dropped whole.
        std::size_t cut = k_limit;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
        out = out.substr(0, cut) + "\u2026";
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

struct error_details {
    std::string message;
    std::string code;
};

// Accepts an object or a string, either bare or under "error". Anything else, including a body
// that is not JSON, gives empty details, and callers then fall back to texts without a quote.
error_details read_error_body(std::string_view body) {
    error_details details;
    auto root = json::parse(body, nullptr, false);
    if (root.is_discarded()) return details;
    const json* error = &root;
    if (root.is_object() && root.contains("error")) error = &root["error"];
    if (error->is_string()) {
        details.message = error->get<std::string>();
        return details;
    }
    if (!error->is_object()) return details;
    for (const char* name : {"message", "detail", "msg"}) {
        if (auto m = error->find(name); m != error->end() && m->is_string()) {
            details.message = m->get<std::string>();
            break;
        }
    }
    // Only a non-empty string ends the search, so {"code": 400, "type": "Invalid_Request"} gives
    // "invalid_request". The code is lowercased here because means_refusal and
    // means_context_overflow search it in lower case.
    for (const char* name : {"code", "type"}) {
        if (auto c = error->find(name); c != error->end() && c->is_string()) {
            details.code = lower(c->get<std::string>());
            if (!details.code.empty()) break;
        }
    }
    return details;
}

bool means_refusal(const error_details& details) {
    return details.code.find("content_filter") != std::string::npos ||
           details.code.find("content_policy") != std::string::npos ||
           details.code.find("moderation") != std::string::npos;
}

// The message keeps its capitals for quoting, so a lowercase copy is searched. Wording is checked
// as well as the code because an upstream may send no usable code.
bool means_context_overflow(const error_details& details) {
    auto message = lower(details.message);
    return details.code.find("context_length") != std::string::npos ||
           message.find("context length") != std::string::npos ||
           message.find("maximum context") != std::string::npos || message.find("too many tokens") != std::string::npos;
}

std::string status_part(int status, const std::string& quoted) {
    auto part = "HTTP " + std::to_string(status);
    if (!quoted.empty()) part += ": " + quoted;
    return part;
}

// Rounds to the nearest second but never below one: 1499 gives "1 second", 1500 gives "2 seconds",
// and 200 still gives "1 second".
std::string seconds_text(int ms) {
    auto seconds = std::max(1, (ms + 500) / 1000);
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

// Errors from setting up the connection are named first, whatever waited_out says. For the rest
// the error code alone does not tell silence from a broken connection, so the caller's own time
// measurement decides.
upstream_failure transport_failure(httplib::Error error, std::string_view label, bool waited_out, int idle_ms) {
    using httplib::Error;
    std::string who(label);
    switch (error) {
    case Error::Connection:
    case Error::ConnectionTimeout:
    case Error::BindIPAddress:
        return {error_kind::failed,
                "Halvera could not reach " + who + ". Check this computer's network connection, then try again."};
    case Error::SSLServerVerification:
        return {error_kind::failed,
                who + " answered with a certificate this computer does not trust, so nothing was sent. "
                      "The person who set up Halvera needs to check the service address."};
    case Error::SSLConnection:
    case Error::SSLLoadingCerts:
        return {error_kind::failed, "A secure connection to " + who + " could not be set up. Try again in a moment."};
    default: break;
    }
    if (waited_out) {
        return {error_kind::failed, who + " stopped responding: nothing arrived for " + seconds_text(idle_ms) +
                                        ". Try again, or choose another model."};
    }
    return {error_kind::failed, "The connection to " + who + " broke off before the reply was finished. Try again."};
}

std::string unreadable(std::string_view label) {
    return "The answer from " + std::string(label) +
           " could not be read as a chat reply. Try again, or choose another model.";
}

std::string too_large(std::string_view label) {
    return "The answer from " + std::string(label) + " was larger than the chat service accepts (" +
           std::to_string(k_max_whole_body / (1024 * 1024)) + " MiB). Try again, or choose another model.";
}

// Fields that are absent leave earlier values standing, so usage may be spread over several
// events. Of the cost names, the first one holding a number wins.
void fill_usage(const json& object, usage_report& usage) {
    if (auto n = finite_number(object, "prompt_tokens")) usage.input_tokens = n;
    if (auto n = finite_number(object, "completion_tokens")) usage.output_tokens = n;
    for (const char* name : {"cost", "cost_usd", "total_cost"}) {
        if (auto n = finite_number(object, name)) {
            usage.cost_usd = n;
            break;
        }
    }
}

} // namespace

namespace {
// Token counts are whole numbers and read better written as such.
json number(double value) {
    // Below 9e15 a double holds whole numbers exactly and the cast fits a long long; the range
    // check must come before the cast, which is undefined for values out of range. 12.0 becomes
    // 12, while 0.0042 stays as it is.
    if (std::trunc(value) == value && std::fabs(value) < 9e15) return static_cast<long long>(value);
    return value;
}
} // namespace

std::string_view to_text(credential_source source) {
    return source == credential_source::local_config ? "local-config" : "server-env";
}

// A figure the upstream never reported is left out rather than written as 0, so a reader can tell
// unknown from free.
json usage_report::to_json() const {
    json out = json::object();
    if (input_tokens) out["inputTokens"] = number(*input_tokens);
    if (output_tokens) out["outputTokens"] = number(*output_tokens);
    if (cost_usd) out["costUsd"] = number(*cost_usd);
    return out;
}

std::string scrub(std::string text, const std::string& secret) {
    // An empty secret would match at every position, and the loop below would insert "[key]"
    // without end. Upstreams configured without a key reach this.
    if (secret.empty()) return text;
    for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at)) {
        text.replace(at, secret.size(), "[key]");
    }
    return text;
}

void read_completion_event(std::string_view data, completion_state& state, std::string& text) {
    // The marker is not JSON, so it must be recognised before parsing, or each normal ending would
    // be marked unreadable.
    if (data == "[DONE]") {
        state.done_marker = true;
        return;
    }
    auto chunk = json::parse(data, nullptr, false);
    if (chunk.is_discarded()) {
        state.unreadable = true;
        return;
    }
    if (!chunk.is_object()) return;
    // An "error" of null counts as no error. A real one ends the reading of this chunk, so text
    // beside it is not taken.
    if (auto error = chunk.find("error"); error != chunk.end() && !error->is_null()) {
        auto details = read_error_body(chunk.dump(-1, ' ', false, json::error_handler_t::replace));
        state.stream_error = details.message.empty() ? "the model service reported an error" : details.message;
        state.stream_error_refusal = means_refusal(details);
        return;
    }
    // A later chunk replaces the name, but an empty one does not wipe out a name already seen.
    if (auto model = chunk.find("model");
        model != chunk.end() && model->is_string() && !model->get_ref<const std::string&>().empty()) {
        state.served_model = model->get<std::string>();
    }
    if (auto usage = chunk.find("usage"); usage != chunk.end() && usage->is_object()) fill_usage(*usage, state.usage);
    // Unlike fill_usage, this loop does not stop at the first hit, and it runs after it. With
    // {"usage": {"cost": 0.02}, "cost": 0.01, "cost_usd": 0.03} the value goes from 0.02 to 0.01
    // and ends at 0.03.
    for (const char* name : {"cost", "cost_usd"}) {
        if (auto n = finite_number(chunk, name)) state.usage.cost_usd = n;
    }
    auto choices = chunk.find("choices");
    // The chunk that carries the usage of a stream can have an empty choices list, which is why
    // usage and cost are read above this return.
    if (choices == chunk.end() || !choices->is_array() || choices->empty()) return;
    const auto& choice = (*choices)[0];
    if (!choice.is_object()) return;
    // Streamed chunks put their text under "delta", whole replies under "message"; trying both
    // lets one function serve both forms.
    for (const char* part : {"delta", "message"}) {
        auto holder = choice.find(part);
        if (holder == choice.end() || !holder->is_object()) continue;
        // Reasoning text some models stream beside the answer is not part of the reply.
        if (auto content = holder->find("content"); content != holder->end() && content->is_string()) {
            text += content->get_ref<const std::string&>();
        }
        // Only the size is kept. relay_chat compares it before and after a read to see that a
        // model which is still reasoning has made progress.
        for (const char* name : {"reasoning_content", "reasoning"}) {
            if (auto r = holder->find(name); r != holder->end() && r->is_string()) {
                state.reasoning_bytes += r->get_ref<const std::string&>().size();
            }
        }
    }
    // Streams send null here until the last chunk, so only a string is taken; an empty
    // finish_reason in the state means that no ending was announced.
    if (auto reason = choice.find("finish_reason"); reason != choice.end() && reason->is_string()) {
        state.finish_reason = reason->get<std::string>();
    }
}

// The order of the checks decides the text: key, credit and rate limits are settled by status
// alone, before any of the upstream's message is quoted. A redirect also lands in the last return,
// since the client does not follow it.
upstream_failure describe_http_failure(int status, std::string_view body, std::string_view label,
                                       const std::string& key, std::string_view retry_after) {
    std::string who(label);
    auto details = read_error_body(body);
    if (status == 401 || status == 403) {
        // Whatever the upstream says about a rejected key may quote part of it; none of it is passed on.
        return {error_kind::failed,
                who + " did not accept the chat service's key (HTTP " + std::to_string(status) +
                    "). The person who set up Halvera on this computer needs to check the key in the chat "
                    "service's configuration."};
    }
    if (status == 402) {
        return {error_kind::failed, who + " turned the request down because the account has no credit left (HTTP 402). "
                                          "The person who manages the account needs to top it up."};
    }
    if (status == 429) {
        // Used when Retry-After is missing, is a date or has more than four digits. The length
        // limit keeps the arithmetic within int: "9999" becomes 9999000 ms. "30" gives "Wait 30
        // seconds", and "0" gives "Wait 1 second".
        std::string wait = "Wait a minute";
        if (!retry_after.empty() && retry_after.size() <= 4 &&
            std::all_of(retry_after.begin(), retry_after.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            wait = "Wait " + seconds_text(std::stoi(std::string(retry_after)) * 1000);
        }
        return {error_kind::rate_limited,
                who + " is limiting requests right now (HTTP 429). " + wait + ", then try again."};
    }
    auto quoted = snippet(details.message, key);
    if (status >= 400 && status < 500) {
        // Tested before the individual statuses, so a content filter code is reported as a refusal
        // even when it comes with a 404 or 413.
        if (means_refusal(details)) {
            return {error_kind::refused, "The model declined to answer this request (" + status_part(status, quoted) +
                                             "). Rephrase the question, or choose another model."};
        }
        if (status == 404) {
            // A model name or an address the upstream does not know: nothing the clinician's words change.
            return {error_kind::bad_request,
                    who + " does not know the model or the address it was asked for (" + status_part(status, quoted) +
                        "). The person who set up Halvera needs to check the "
                        "model names and the service address in the chat service's configuration."};
        }
        if (status == 413 || means_context_overflow(details)) {
            return {error_kind::bad_request,
                    "The conversation is too long for this model (" + status_part(status, quoted) +
                        "). Start a new conversation, or move earlier messages into recovery."};
        }
        return {error_kind::bad_request, who + " could not accept this request (" + status_part(status, quoted) +
                                             "). Try a shorter message, or choose another model."};
    }
    return {error_kind::failed,
            who + " had a problem answering (" + status_part(status, quoted) + "). Try again in a moment."};
}

// Each time limit is split into whole seconds and microseconds: 2500 ms becomes 2 and 500000. The
// read limit applies to each wait for data, not to the whole reply, so a long stream may outlast
// it.
std::unique_ptr<httplib::Client> make_http_client(const base_url& address, const std::string& ca_file, int connect_ms,
                                                  int read_ms) {
    auto client = std::make_unique<httplib::Client>(address.origin());
    client->set_connection_timeout(connect_ms / 1000, (connect_ms % 1000) * 1000);
    client->set_read_timeout(read_ms / 1000, (read_ms % 1000) * 1000);
    client->set_write_timeout(10, 0);
    client->set_tcp_nodelay(true);
    client->set_keep_alive(false);
    client->set_follow_location(false);
    // Goes with the "Accept-Encoding: identity" header that both callers send: the bytes reach the
    // event reader and the JSON parser as they arrived.
    client->set_decompress(false);
    if (address.scheme == "https") {
        client->enable_server_certificate_verification(true);
        if (!ca_file.empty()) client->set_ca_cert_path(ca_file);
    }
    return client;
}

// Blocks until the reply is over. plan.upstream must be set, as its default null is dereferenced
// at once. Failures are written to the sink here as well as returned, so a caller must not report
// them to the client again.
relay_outcome relay_chat(const relay_plan& plan, const chat_request& request, const timeouts& limits, event_sink& sink,
                         stream_state& state) {
    const auto& up = *plan.upstream;
    json messages = json::array();
    messages.push_back({{"role", "system"}, {"content", clinical_system_prompt()}});
    for (const auto& m : request.messages) messages.push_back({{"role", m.role}, {"content", m.content}});
    json body = {{"model", plan.upstream_model}, {"messages", std::move(messages)}, {"stream", true}};
    if (up.stream_usage) body["stream_options"] = {{"include_usage", true}};

    auto client = make_http_client(up.address, up.ca_file, limits.connect_ms, limits.idle_ms);
    // A client that left before the upstream socket existed: the new socket is shut at once.
    client->set_socket_options([&state](socket_t sock) {
        // Setting a callback replaces the library's own default socket options, so they are
        // applied here by hand.
        httplib::default_socket_options(sock);
        if (state.gone()) ::shutdown(sock, SHUT_RDWR);
    });
    state.attach(client.get());
    // Declared after client and therefore destroyed before it: on each way out, state is detached
    // while the client it was given still exists.
    struct detach_on_exit {
        stream_state& s;
        ~detach_on_exit() { s.detach(); }
    } detach{state};

    // waiting means no response headers came; stream is a 2xx event stream, whole a 2xx body of
    // another type, failure a status outside 2xx. The body handler and the final switch both
    // depend on this choice.
    enum class mode { waiting, stream, whole, failure };
    mode m = mode::waiting;
    int status = 0;
    std::string retry_after;
    std::string collected;
    bool overflow = false;
    upstream_event_reader reader;
    completion_state completion;
    auto last_arrival = clock_type::now();
    // Keep-alive comments and empty events arrive without a word of the reply; only text (or the
    // model's reasoning) counts against the idle limit, or such an upstream could hold a reply open
    // for ever.
    auto last_progress = last_arrival;
    bool stalled = false;

    httplib::Request req;
    req.method = "POST";
    req.path = up.address.prefix + up.chat_path;
    req.headers = {{"Content-Type", "application/json"},
                   {"Accept", "text/event-stream"},
                   {"Accept-Encoding", "identity"},
                   {"User-Agent", "halvera-chat-service/0.1.0"}};
    if (!up.key.empty()) req.headers.emplace("Authorization", "Bearer " + up.key);
    req.body = body.dump(-1, ' ', false, json::error_handler_t::replace);

    // Runs when the headers are in and before any body bytes, so m is settled when the content
    // receiver is first called. Returning false cancels the request.
    req.response_handler = [&](const httplib::Response& r) {
        status = r.status;
        retry_after = r.get_header_value("Retry-After");
        last_arrival = last_progress = clock_type::now();
        if (status < 200 || status > 299)
            m = mode::failure;
        else if (lower(r.get_header_value("Content-Type")).find("text/event-stream") != std::string::npos)
            m = mode::stream;
        else
            m = mode::whole;
        return !state.gone();
    };
    // Called for each piece of the body. Returning false makes the transport report a cancelled
    // request even when the reply is complete, so the code after send looks at the flags set here
    // before it trusts the error value.
    req.content_receiver = [&](const char* data, size_t length, uint64_t, uint64_t) {
        if (state.gone()) return false;
        last_arrival = clock_type::now();
        if (m == mode::stream) {
            std::string text;
            auto reasoning_before = completion.reasoning_bytes;
            // Nothing after an unreadable event is passed on: the reply would go on with a hole in it.
            bool fits = reader.feed(std::string_view(data, length), [&](std::string_view event) {
                if (!completion.unreadable) read_completion_event(event, completion, text);
            });
            // Leaves before the delta call, so text found in the same read is not passed on.
            if (!fits) {
                overflow = true;
                return false;
            }
            sink.delta(text);
            // Sends what this one read produced. With nothing pending flush returns true, so reads
            // holding only keep-alives pass; false means the client's connection is broken, and
            // fetching more would be pointless.
            if (!sink.flush()) return false;
            if (completion.done_marker || completion.stream_error || completion.unreadable) return false;
            // With an idle_ms of 60000 and a keep-alive every 15 seconds, the socket's read
            // timeout never fires, but the keep-alive that arrives 60 seconds after the last text
            // or reasoning sets stalled and ends the request.
            if (!text.empty() || completion.reasoning_bytes != reasoning_before) {
                last_progress = last_arrival;
            } else if (last_arrival - last_progress >= std::chrono::milliseconds(limits.idle_ms)) {
                stalled = true;
                return false;
            }
            return true;
        }
        auto cap = m == mode::failure ? k_max_error_body : k_max_whole_body;
        // A piece that would pass the cap is not stored. For an error status reading goes on
        // without it, so the status can still be explained; a whole reply is given up, because cut
        // JSON could not be parsed.
        if (collected.size() + length > cap) {
            if (m == mode::failure) return true; // the start of an error body says all there is to say
            overflow = true;
            return false;
        }
        collected.append(data, length);
        return true;
    };

    auto result = client->send(req);
    auto error = result.error();
    // The 50 ms of slack lets a timeout that fires slightly early still count as silence: with
    // idle_ms 30000, 29950 ms are enough. stalled is needed as well, because keep-alives keep
    // last_arrival recent.
    bool waited_out = stalled || clock_type::now() - last_arrival >=
                                     std::chrono::milliseconds(limits.idle_ms) - std::chrono::milliseconds(50);
    // Comes before everything else: cancelling for a departed client also looks like a transport
    // error, and there is nobody left to send a frame to.
    if (state.gone() || sink.broken()) return {relay_end::client_gone, error_kind::failed, {}};

    auto finish_done = [&]() -> relay_outcome {
        // Applies even when part of the answer has been sent: the client then gets an error frame
        // after those deltas instead of done.
        if (completion.finish_reason == "content_filter") {
            sink.error(error_kind::refused,
                       "The model stopped answering because its content filter objected. Rephrase the "
                       "question, or choose another model.");
            return {relay_end::failed, error_kind::refused, {}};
        }
        json done = {{"servedModel", completion.served_model.empty() ? plan.upstream_model : completion.served_model},
                     {"provider", plan.connection_id},
                     {"requestId", request.request_id},
                     {"credentialSource", to_text(plan.credentials)}};
        if (!completion.usage.empty()) done["usage"] = completion.usage.to_json();
        sink.done(done);
        return {relay_end::complete, error_kind::failed, {}};
    };
    // A status of 0 means no headers arrived, so the log detail names the transport error alone.
    // The detail goes into the outcome only; the client sees the reason.
    auto finish_error = [&](const upstream_failure& f) -> relay_outcome {
        sink.error(f.kind, f.reason);
        return {relay_end::failed, f.kind,
                status ? "upstream status " + std::to_string(status) + ", transport " + httplib::to_string(error)
                       : "transport " + httplib::to_string(error)};
    };

    switch (m) {
    case mode::waiting: return finish_error(transport_failure(error, plan.label, waited_out, limits.idle_ms));
    // The transport error is not consulted: once a status is known, it explains more than a body
    // that broke off.
    case mode::failure: return finish_error(describe_http_failure(status, collected, plan.label, up.key, retry_after));
    case mode::whole: {
        // Reading stops at the cap, which the transport reports as a cancelled request.
        if (overflow) return finish_error({error_kind::failed, too_large(plan.label)});
        // Must precede the parsing, or a body cut short by a lost connection would be reported as
        // unreadable rather than as a broken connection.
        if (error != httplib::Error::Success)
            return finish_error(transport_failure(error, plan.label, waited_out, limits.idle_ms));
        std::string text;
        read_completion_event(collected, completion, text);
        if (completion.stream_error) {
            return finish_error(
                {completion.stream_error_refusal ? error_kind::refused : error_kind::failed,
                 plan.label + " reported a problem: " + snippet(*completion.stream_error, up.key) + ". Try again."});
        }
        // Also catches a body that is not JSON, which leaves both empty. An empty text with a
        // finish reason is accepted as a finished reply.
        if (text.empty() && completion.finish_reason.empty())
            return finish_error({error_kind::failed, unreadable(plan.label)});
        // Only queued here; the closing frame's flush sends the text and the ending in one write.
        sink.delta(text);
        return finish_done();
    }
    case mode::stream: break;
    }

    // Only a clean end makes the leftover line complete, for example a last "data: [DONE]" without
    // a line feed. After a break it may be half an event, and parsing it would turn a connection
    // failure into an unreadable answer.
    if (error == httplib::Error::Success) {
        std::string text;
        reader.finish([&](std::string_view event) { read_completion_event(event, completion, text); });
        sink.delta(text);
    }
    // Checked before the finished case, so an error object is reported even if a finish reason
    // came earlier. Deltas already sent stay with the client.
    if (completion.stream_error) {
        return finish_error({completion.stream_error_refusal ? error_kind::refused : error_kind::failed,
                             plan.label + " reported a problem mid-reply: " +
                                 snippet(*completion.stream_error, up.key) + ". Try again."});
    }
    if (overflow || completion.unreadable) return finish_error({error_kind::failed, unreadable(plan.label)});
    // A finish reason with a clean end of the body counts as finished even without "[DONE]".
    if (completion.done_marker || (!completion.finish_reason.empty() && error == httplib::Error::Success)) {
        return finish_done();
    }
    // Reached when the stream broke off, stalled, or ended cleanly with neither "[DONE]" nor a
    // finish reason; the last case gets the "broke off" text.
    return finish_error(transport_failure(error, plan.label, waited_out, limits.idle_ms));
}

test_outcome test_connection(const upstream_config& up, std::string_view label, std::string_view model,
                             const timeouts& limits) {
    std::string who(label);
    json body = {{"model", model},
                 {"messages", json::array({{{"role", "user"}, {"content", "Reply with the single word: ready"}}})},
                 {"max_tokens", 8},
                 {"stream", false}};
    auto client = make_http_client(up.address, up.ca_file, limits.connect_ms, limits.test_ms);
    httplib::Headers headers{
        {"Accept", "application/json"}, {"Accept-Encoding", "identity"}, {"User-Agent", "halvera-chat-service/0.1.0"}};
    if (!up.key.empty()) headers.emplace("Authorization", "Bearer " + up.key);
    auto started = clock_type::now();
    auto result = client->Post((up.address.prefix + up.chat_path).c_str(), headers, body.dump(), "application/json");
    // The result is empty only when no response was obtained; an HTTP error status still counts as
    // a result and is handled below.
    if (!result) {
        bool waited_out =
            clock_type::now() - started >= std::chrono::milliseconds(limits.test_ms) - std::chrono::milliseconds(50);
        // Looked at before transport_failure, so a connection attempt that used up the test time
        // is also reported as no answer. That is why waited_out is passed as false further down.
        if (waited_out)
            return {false, "", who + " did not answer the test within " + seconds_text(limits.test_ms) + "."};
        auto f = transport_failure(result.error(), label, false, limits.test_ms);
        return {false, "", f.reason};
    }
    if (result->status < 200 || result->status > 299) {
        auto f = describe_http_failure(result->status, result->body.substr(0, k_max_error_body), label, up.key,
                                       result->get_header_value("Retry-After"));
        return {false, "", f.reason};
    }
    completion_state completion;
    std::string text;
    // The unstreamed body is read by the same function as stream events, which finds the text
    // under "message".
    read_completion_event(result->body, completion, text);
    if (completion.stream_error)
        return {false, "", who + " reported a problem: " + snippet(*completion.stream_error, up.key)};
    // With max_tokens at 8 a model may stop before it writes any text; a finish reason such as
    // "length" is then enough to show that the address and the model work.
    if (text.empty() && completion.finish_reason.empty()) {
        return {false, "", who + " answered, but not with a chat reply. Check the service address and path."};
    }
    return {true, completion.served_model.empty() ? std::string(model) : completion.served_model, ""};
}

} // namespace halvera::chat
