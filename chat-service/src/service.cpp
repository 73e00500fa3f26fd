#include "service.hpp"

#include "chat_request.hpp"
#include "demo.hpp"
#include "elastic_pool.hpp"
#include "log.hpp"
#include "registry.hpp"
#include "upstream.hpp"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <openssl/ssl.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <limits>
#include <malloc.h>
#include <optional>
#include <sys/socket.h>
#include <thread>

namespace halvera::chat {
namespace {

using json = nlohmann::json;
using httplib::Request;
using httplib::Response;
using handled = httplib::Server::HandlerResponse;

void json_reply(Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void error_reply(Response& res, int status, const std::string& message) {
    json_reply(res, status, {{"error", message}});
}

bool is_json_type(const std::string& content_type) {
    auto media = content_type.substr(0, content_type.find(';'));
    while (!media.empty() && media.back() == ' ') media.pop_back();
    for (auto& c : media) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return media == "application/json";
}

// The methods whose body the library reads before it hands the request to a route.
bool carries_body(const std::string& method) {
    return method == "POST" || method == "PUT" || method == "PATCH" || method == "PRI" || method == "DELETE";
}

bool has_body(const Request& req) {
    return req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0";
}

// The declared length; none when there is no header or it is not a number. A number too long to
// hold counts as the largest there is.
std::optional<std::uint64_t> declared_length(const Request& req) {
    if (!req.has_header("Content-Length")) return std::nullopt;
    auto text = req.get_header_value("Content-Length");
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    std::uint64_t n = 0;
    auto [_, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    return ec == std::errc{} ? n : std::numeric_limits<std::uint64_t>::max();
}

constexpr std::size_t k_max_header_count = 100;
constexpr std::size_t k_max_header_bytes = 64 * 1024;

// What the client sent, without the four entries the library adds for the addresses.
bool headers_within_limits(const Request& req) {
    std::size_t count = 0;
    std::size_t bytes = 0;
    for (const auto& [name, value] : req.headers) {
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") continue;
        ++count;
        bytes += name.size() + value.size() + 4; // ": " and the line end
    }
    return count <= k_max_header_count && bytes <= k_max_header_bytes;
}

// Once this response is written, nothing more is read from the connection: the library would
// otherwise read whatever follows (a body it was never asked to read, say) as the next request.
// It keeps a connection open whatever the response's own Connection header says.
void end_connection_after(const Request& req) {
    if (!req.ssl) return;
    auto* ssl = const_cast<SSL*>(req.ssl);
    SSL_set_shutdown(ssl, SSL_get_shutdown(ssl) | SSL_RECEIVED_SHUTDOWN);
    ::shutdown(SSL_get_fd(ssl), SHUT_RDWR);
}

// The Origin header as it was sent. The library's own accessor hands a value out as a C string,
// cut at its first NUL, so "halvera://app" followed by a NUL and anything else would read as the
// app. Several Origin headers are kept together, which matches no allowed origin.
std::optional<std::string> origin_of(const Request& req) {
    auto [first, last] = req.headers.equal_range("Origin");
    if (first == last) return std::nullopt;
    std::string value = first->second;
    for (auto it = std::next(first); it != last; ++it) value += ", " + it->second;
    return value;
}

// The client's socket, for noticing its hang-up while a reply runs.
int client_socket(const Request& req) { return req.ssl ? SSL_get_fd(req.ssl) : -1; }

// Sleeps in short steps, so that a client that leaves is noticed within one of them.
bool wait_while_present(const stream_state& state, int ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!state.gone()) {
        auto left = until - std::chrono::steady_clock::now();
        if (left <= std::chrono::milliseconds(0)) return true;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(20)));
    }
    return false;
}

struct stream_count {
    std::atomic<int>& count;
    explicit stream_count(std::atomic<int>& c) : count(c) { ++count; }
    ~stream_count() {
        // Once the last reply has ended, the memory the replies used goes back to the system instead
        // of staying with the allocator's per-thread pools.
        if (--count == 0) ::malloc_trim(0);
    }
};

// How one chat reply ended, as its log line names it.
enum class reply_outcome { complete, refused, rate_limited, bad_request, failed, busy, client_gone };

std::string_view to_text(reply_outcome outcome) {
    switch (outcome) {
    case reply_outcome::complete: return "complete";
    case reply_outcome::refused: return "refused";
    case reply_outcome::rate_limited: return "rate-limited";
    case reply_outcome::bad_request: return "bad-request";
    case reply_outcome::failed: return "failed";
    case reply_outcome::busy: return "busy";
    case reply_outcome::client_gone: return "client-gone";
    }
    return "failed";
}

reply_outcome outcome_of(error_kind kind) {
    switch (kind) {
    case error_kind::refused: return reply_outcome::refused;
    case error_kind::rate_limited: return reply_outcome::rate_limited;
    case error_kind::bad_request: return reply_outcome::bad_request;
    case error_kind::failed: return reply_outcome::failed;
    }
    return reply_outcome::failed;
}

enum class route_kind { upstream, demo, refused };

struct route_choice {
    route_kind kind = route_kind::demo;
    relay_plan plan;
    std::string reason;
};

route_choice choose_route(const service_config& config, const model_info& model) {
    bool allowed_route = false;
    for (const auto& r : model.routes) {
        if (!edition_allows_upstream(r.upstream)) continue;
        allowed_route = true;
        const auto* up = config.upstream(r.upstream);
        if (!up || !up->has_credential()) continue;
        const auto* connection = find_connection(r.upstream);
        route_choice choice{route_kind::upstream, {}, {}};
        choice.plan.upstream = up;
        choice.plan.connection_id = std::string(r.upstream);
        choice.plan.label = std::string(connection->label);
        choice.plan.upstream_model = up->model_name(model.id, r.model);
        choice.plan.credentials = up->key.empty() ? credential_source::local_config : credential_source::server_env;
        return choice;
    }
    if (!allowed_route) {
        return {route_kind::refused,
                {},
                std::string(model.name) +
                    " is not offered in this edition of Halvera. Choose one of its clinical models."};
    }
    return {route_kind::demo, {}, {}};
}

bool demo_in_use(const service_config& config) {
    for (auto id : edition_offered_models()) {
        if (choose_route(config, *find_model(id)).kind == route_kind::demo) return true;
    }
    return false;
}

} // namespace

class https_server : public httplib::SSLServer {
public:
    https_server(const tls_files& tls, connection_gate& gate)
        : httplib::SSLServer(tls.certificate.c_str(), tls.private_key.c_str()) {
        if (is_valid()) gate.watch(ssl_context());
    }
    // The library listens with a queue of five pending connections; a burst of replies opening at
    // once needs more, or the kernel drops their first attempts and each waits a second to retry.
    void widen_listen_queue(int backlog) { ::listen(svr_sock_, backlog); }
};

namespace {
// Connections waiting on their clients may hold this many workers (more only briefly, until the
// gate closes those that have waited longest); the rest are kept for requests that have arrived.
constexpr std::size_t k_waiting_workers = 64;
// How long a connection is kept for the app's next request. There is no limit on how many
// requests it carries: every new connection costs the app a TLS handshake.
constexpr int k_keep_alive_seconds = 30;
} // namespace

result<std::unique_ptr<chat_service>> chat_service::create(service_config config, service_options options) {
    HALVERA_TRY_ASSIGN(auto tls, ensure_certificate(options.data_dir));
    std::optional<script_book> script;
    if (options.script) {
        HALVERA_TRY_ASSIGN(auto book, script_book::load(*options.script));
        script.emplace(std::move(book));
    }
    return std::unique_ptr<chat_service>(
        new chat_service(std::move(config), std::move(options), std::move(tls), std::move(script)));
}

chat_service::chat_service(service_config config, service_options options, tls_files tls,
                           std::optional<script_book> script)
    : m_config(std::move(config)), m_options(std::move(options)), m_tls(std::move(tls)), m_script(std::move(script)),
      m_runtimes(m_config, m_options.data_dir),
      m_gate(gate_limits{std::chrono::milliseconds(m_config.timeouts.request_ms),
                         std::chrono::seconds(k_keep_alive_seconds), k_waiting_workers, std::chrono::seconds(1)}) {
    m_server = std::make_unique<https_server>(m_tls, m_gate);
    install_routes();
}

chat_service::~chat_service() {
    stop();
    m_server.reset();
}

bool chat_service::origin_allowed(const std::string& origin) const {
    for (const auto& allowed : m_config.allowed_origins) {
        if (allowed == origin) return true;
    }
    return false;
}

bool chat_service::origin_refused(const Request& req) const {
    auto origin = origin_of(req);
    return origin && !origin_allowed(*origin);
}

void chat_service::refuse_origin(const Request& req, Response& res) const {
    // A page in the user's browser must not be able to spend the service's credentials.
    log_line("refused a request from origin \"" + log_value(origin_of(req).value_or("")) + "\"");
    error_reply(res, 403, "This chat service answers only the Halvera app.");
}

bool chat_service::admit_posted(const Request& req, Response& res) const {
    bool body_optional = req.path == "/api/chat" && req.has_param("test");
    if ((!body_optional || has_body(req)) && !is_json_type(req.get_header_value("Content-Type"))) {
        error_reply(res, 415, "Send the request body as application/json.");
        return false;
    }
    return true;
}

result<int> chat_service::bind(int port) {
    if (!m_server->is_valid())
        return fail("the TLS certificate in " + m_options.data_dir.string() + " could not be loaded");
    int backlog = m_config.limits.max_streams + 32;
    if (port == 0) {
        int bound = m_server->bind_to_any_port("127.0.0.1");
        if (bound < 0) return fail("no free port on 127.0.0.1");
        m_server->widen_listen_queue(backlog);
        return bound;
    }
    if (!m_server->bind_to_port("127.0.0.1", port)) {
        return fail("port " + std::to_string(port) + " on 127.0.0.1 is in use; is another chat service running?");
    }
    m_server->widen_listen_queue(backlog);
    return port;
}

void chat_service::run() { m_server->listen_after_bind(); }

void chat_service::stop() {
    m_watch.abort_all();
    if (m_server) m_server->stop();
}

void chat_service::install_routes() {
    auto& svr = *m_server;
    // Room for every allowed stream, the short requests beside them and the connections still
    // sending their requests.
    auto threads = static_cast<std::size_t>(m_config.limits.max_streams) + 32 + k_waiting_workers;
    svr.new_task_queue = [threads] { return new elastic_pool(threads, 4, std::chrono::seconds(10)); };
    svr.set_tcp_nodelay(true);
    // Address reuse for quick restarts, but never a port shared with a second running service.
    svr.set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    svr.set_read_timeout(15, 0);
    svr.set_write_timeout(30, 0);
    svr.set_keep_alive_timeout(k_keep_alive_seconds);
    svr.set_keep_alive_max_count(std::numeric_limits<std::size_t>::max());
    svr.set_payload_max_length(m_config.limits.max_body_bytes);

    svr.set_pre_routing_handler([this](const Request& req, Response& res) {
        return refused_on_its_head(req, res) ? handled::Handled : handled::Unhandled;
    });

    svr.Options(".*", [](const Request& req, Response& res) {
        res.status = 204;
        res.set_header("Allow", "GET, POST, OPTIONS");
        if (!req.has_header("Origin")) return;
        res.set_header("Access-Control-Allow-Methods", "GET, POST");
        res.set_header("Access-Control-Allow-Headers", "content-type, accept, x-halvera-experience, authorization");
        res.set_header("Access-Control-Max-Age", "600");
        if (req.get_header_value("Access-Control-Request-Private-Network") == "true") {
            res.set_header("Access-Control-Allow-Private-Network", "true");
        }
    });

    svr.Get("/api/chat", [this](const Request& req, Response& res) {
        if (req.get_param_value("probe") == "1") return handle_probe(req, res);
        error_reply(res, 400, "Ask for the connection probe with ?probe=1, or POST a chat request.");
    });

    svr.Post("/api/chat", [this](const Request& req, Response& res) {
        m_gate.request_read(req.ssl);
        if (!admit_posted(req, res)) return;
        if (req.has_param("test")) return handle_test(req, res);
        handle_chat(req, res);
    });

    svr.Post("/api/local-models/select", [this](const Request& req, Response& res) {
        m_gate.request_read(req.ssl);
        if (!admit_posted(req, res)) return;
        auto body = json::parse(req.body, nullptr, false);
        if (body.is_discarded()) return error_reply(res, 400, "The request body is not valid JSON.");
        auto reply = m_runtimes.select(body);
        json_reply(res, reply.status, reply.body);
    });

    svr.Post("/api/local-runtimes/setup", [this](const Request& req, Response& res) {
        m_gate.request_read(req.ssl);
        if (!admit_posted(req, res)) return;
        auto body = json::parse(req.body, nullptr, false);
        if (body.is_discarded()) return error_reply(res, 400, "The request body is not valid JSON.");
        auto reply = m_runtimes.setup(body);
        if (reply.status != 200) log_line("setup failed: " + log_value(reply.body.value("error", std::string()), 1000));
        json_reply(res, reply.status, reply.body);
    });

    svr.set_error_handler([this](const Request&, Response& res) {
        if (!res.body.empty()) return;
        std::string reason;
        switch (res.status) {
        case 404: reason = "There is nothing at this address."; break;
        case 405: reason = "This address does not take that method."; break;
        case 413:
            reason = "The request is larger than the chat service accepts (" +
                     std::to_string(m_config.limits.max_body_bytes / 1024) + " KiB).";
            break;
        case 431:
            reason = "The request's headers are more than the chat service accepts (" +
                     std::to_string(k_max_header_count) + " headers, " + std::to_string(k_max_header_bytes / 1024) +
                     " KiB in all).";
            break;
        case 400: reason = "The request could not be read."; break;
        default: reason = "The request could not be handled (HTTP " + std::to_string(res.status) + ")."; break;
        }
        error_reply(res, res.status, reason);
    });

    svr.set_exception_handler([](const Request& req, Response& res, std::exception_ptr) {
        log_line("internal error while answering " + log_value(req.method, 16) + " " + log_value(req.path));
        error_reply(res, 500, "The chat service met an internal error.");
    });

    // Called once each response has been written.
    svr.set_logger([this](const Request& req, const Response& res) {
        if (res.get_header_value("Connection") == "close")
            end_connection_after(req);
        else
            m_gate.reply_sent(req.ssl);
        if (req.path == "/api/chat" && req.method == "POST" && !req.has_param("test"))
            return; // logged with its outcome
        log_line(log_value(req.method, 16) + " " + log_value(req.path) + " " + std::to_string(res.status));
    });
}

bool chat_service::refused_on_its_head(const Request& req, Response& res) {
    // A refusal is answered before any body is read, and the connection is closed after it: the
    // unread body must never be read as a request of its own (one that carries no Origin at all).
    auto refuse = [&](int status) {
        if (res.status < 0) res.status = status; // the error handler writes the reason
        res.set_header("Connection", "close");
        return true;
    };
    if (!headers_within_limits(req)) return refuse(431);
    // The library holds the size limit only against a declared length; a body sent in chunks
    // would be read whole, however large. No client of this service sends one (and no browser
    // can over HTTP/1.1), so refusing it before it is read leaves nothing a page could use.
    if (carries_body(req.method) && req.has_header("Transfer-Encoding")) {
        error_reply(res, 411,
                    "Send the request body with a Content-Length header; bodies sent in chunks are not accepted.");
        return refuse(411);
    }
    auto length = carries_body(req.method) ? declared_length(req) : std::nullopt;
    // The library would read a body over the limit to its end before answering.
    if (length && *length > m_config.limits.max_body_bytes) return refuse(413);
    if (origin_refused(req)) {
        refuse_origin(req, res);
        return refuse(403);
    }
    if (auto origin = origin_of(req)) {
        res.set_header("Access-Control-Allow-Origin", *origin);
        res.set_header("Vary", "Origin");
    }
    m_gate.head_read(req.ssl, length.value_or(0) > 0);
    return false;
}

void chat_service::handle_probe(const Request&, Response& res) {
    json connections = json::object();
    for (auto id : edition_allowed_upstreams()) {
        const auto* up = m_config.upstream(id);
        connections[std::string(id)] = up && up->has_credential();
    }
    json runtimes = json::object();
    for (const auto& status : m_runtimes.probe_all()) runtimes[status.id] = status.to_json();
    json body = {{"credentials", {{"source", "server-env"}, {"connections", std::move(connections)}}},
                 {"runtimes", std::move(runtimes)},
                 {"demo", demo_in_use(m_config)}};
    if (auto selection = m_runtimes.selection()) {
        body["localSelection"] = {{"connection", selection->connection}, {"model", selection->model}};
    }
    res.set_header("Cache-Control", "no-store");
    json_reply(res, 200, body);
}

void chat_service::handle_test(const Request& req, Response& res) {
    auto id = req.get_param_value("test");
    const auto* connection = find_connection(id);
    if (!connection) return json_reply(res, 404, {{"ok", false}, {"reason", "There is no connection of that name."}});
    std::string label(connection->label);
    if (!edition_allows_upstream(id)) {
        return json_reply(res, 403, {{"ok", false}, {"reason", label + " is not used by this edition of Halvera."}});
    }
    const auto* up = m_config.upstream(id);
    if (!up || !up->has_credential()) {
        return json_reply(
            res, 200,
            {{"ok", false},
             {"reason", "No key for " + label + " is set up in the chat service (HALVERA_" + environment_stem(id) +
                            "_API_KEY or its configuration file). Until then, "
                            "replies come from the offline demo."}});
    }
    // The first offered model routed through this connection is the one tried.
    std::string model;
    for (auto model_id : edition_offered_models()) {
        const auto* m = find_model(model_id);
        for (const auto& r : m->routes) {
            if (r.upstream == id && model.empty()) model = up->model_name(m->id, r.model);
        }
    }
    auto outcome = test_connection(*up, label, model, m_config.timeouts);
    log_line("connection test " + std::string(id) + (outcome.ok ? " passed" : " failed"));
    json body = {{"ok", outcome.ok}};
    if (outcome.ok)
        body["model"] = outcome.model;
    else
        body["reason"] = outcome.reason;
    json_reply(res, 200, body);
}

void chat_service::handle_chat(const Request& req, Response& res) {
    auto parsed = parse_chat_request(req.body);
    if (!parsed) return error_reply(res, 400, parsed.error().message);
    auto request = std::make_shared<chat_request>(std::move(*parsed));
    int fd = client_socket(req);
    res.set_header("Cache-Control", "no-store");
    res.set_header("X-Accel-Buffering", "no");

    if (m_script) return answer_from_script(*request, fd, res);

    res.set_chunked_content_provider("text/event-stream", [this, request, fd](size_t, httplib::DataSink& sink) {
        auto started = std::chrono::steady_clock::now();
        auto state = std::make_shared<stream_state>();
        disconnect_watch::registration watching(m_watch, fd, state);
        stream_count counting(m_active_streams);
        event_sink events([&sink](std::string_view bytes) { return sink.write(bytes.data(), bytes.size()); });

        std::string via = "none";
        auto outcome = reply_outcome::complete;
        std::string detail;
        const auto& model = *find_model(request->model_id);
        auto route = choose_route(m_config, model);
        if (m_active_streams.load() > m_config.limits.max_streams) {
            events.error(error_kind::failed,
                         "The chat service is answering too many replies at once. Try again in a moment.");
            outcome = reply_outcome::busy;
        } else if (route.kind == route_kind::refused) {
            events.error(error_kind::refused, route.reason);
            outcome = reply_outcome::refused;
        } else if (request->messages.empty()) {
            events.error(error_kind::bad_request,
                         "There was nothing to send: the conversation holds no message the assistant can read.");
            outcome = reply_outcome::bad_request;
        } else if (route.kind == route_kind::demo) {
            via = "demo";
            auto reply = demo_reply(*request);
            for (const auto& piece : demo_pieces(reply)) {
                events.delta(piece);
                if (!events.flush() || !wait_while_present(*state, m_config.demo_word_delay_ms)) {
                    outcome = reply_outcome::client_gone;
                    break;
                }
            }
            if (outcome == reply_outcome::complete) {
                json done = {
                    {"servedModel", k_demo_name}, {"provider", k_demo_name}, {"requestId", request->request_id}};
                done["usage"] = demo_usage(*request, reply).to_json();
                events.done(done);
            }
        } else {
            via = route.plan.connection_id;
            auto relayed = relay_chat(route.plan, *request, m_config.timeouts, events, *state);
            switch (relayed.end) {
            case relay_end::complete: break;
            case relay_end::client_gone: outcome = reply_outcome::client_gone; break;
            case relay_end::failed:
                outcome = outcome_of(relayed.kind);
                detail = " (" + relayed.detail + ")";
                break;
            }
        }
        if (events.broken() || state->gone()) outcome = reply_outcome::client_gone;
        auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
        log_line("chat " + log_value(request->request_id, 64) + " model=" + request->model_id + " via=" + via +
                 " outcome=" + std::string(to_text(outcome)) + detail + " deltas=" + std::to_string(events.deltas()) +
                 " ms=" + std::to_string(ms));
        if (outcome == reply_outcome::client_gone) return false;
        sink.done();
        return true;
    });
}

void chat_service::answer_from_script(const chat_request& request, int fd, Response& res) {
    const auto* reply = m_script->next(request);
    if (!reply) return error_reply(res, 500, "The script has no reply for this request.");
    log_line("chat " + log_value(request.request_id, 64) + " answered from the script (status " +
             std::to_string(reply->status) + ")");
    res.status = reply->status;
    for (const auto& [name, value] : reply->headers) res.set_header(name, value);
    if (reply->status == 204 || reply->status == 304) return;
    if (reply->body) return res.set_content(*reply->body, reply->content_type);
    res.set_chunked_content_provider(reply->content_type, [this, reply, fd](size_t, httplib::DataSink& sink) {
        auto state = std::make_shared<stream_state>();
        disconnect_watch::registration watching(m_watch, fd, state);
        for (const auto& chunk : reply->chunks) {
            if (!wait_while_present(*state, chunk.delay_ms)) return false;
            if (!chunk.bytes.empty() && !sink.write(chunk.bytes.data(), chunk.bytes.size())) return false;
        }
        switch (reply->end) {
        case scripted_end::finish: sink.done(); return true;
        case scripted_end::close: return false;
        case scripted_end::stall: wait_while_present(*state, reply->stall_ms); return false;
        }
        return false;
    });
}

} // namespace halvera::chat
