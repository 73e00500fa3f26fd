#pragma once
// Both directions of server-sent events: the frames this service sends to the client, and the
// reader for an upstream's OpenAI-style event stream.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace halvera::chat {

// The kinds of an "error" event, as the client reads them.
enum class error_kind { refused, rate_limited, bad_request, failed };
[[nodiscard]] std::string_view to_text(error_kind kind);

// "event: <name>\ndata: <json on one line>\n\n"
[[nodiscard]] std::string event_frame(std::string_view event, const nlohmann::json& data);

// Collects the frames of one reply and hands them to the connection in as few writes as the
// upstream's own chunking allows: every delta found in one upstream read leaves in one write.
class event_sink {
public:
    using writer = std::function<bool(std::string_view bytes)>;
    explicit event_sink(writer write) : m_write(std::move(write)) {}

    void delta(std::string_view text);
    bool flush();
    bool done(const nlohmann::json& fields);
    bool error(error_kind kind, std::string_view reason);

    [[nodiscard]] bool broken() const { return m_broken; }
    [[nodiscard]] std::size_t deltas() const { return m_deltas; }

private:
    bool finish(std::string frame);

    writer m_write;
    std::string m_pending;
    std::size_t m_deltas = 0;
    bool m_broken = false;
    bool m_finished = false;
};

// Splits an upstream event stream into events and hands over each event's data (its data lines
// joined by line feeds). Lines may end in CR LF, LF or a lone CR, split anywhere across reads.
class upstream_event_reader {
public:
    using on_event = std::function<void(std::string_view data)>;
    explicit upstream_event_reader(std::size_t max_event_bytes = 4 * 1024 * 1024)
        : m_max_event_bytes(max_event_bytes) {}

    // False when one event outgrows the limit; the stream is then unusable.
    bool feed(std::string_view bytes, const on_event& emit);
    // An upstream that ends without the closing blank line still delivers its last event.
    void finish(const on_event& emit);

private:
    void line(std::string_view text, const on_event& emit);

    std::string m_line;
    std::string m_data;
    bool m_has_data = false;
    bool m_after_cr = false;
    std::size_t m_max_event_bytes;
};

} // namespace halvera::chat
