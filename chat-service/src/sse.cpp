/*
 * Builds the frames sent to the client and takes an upstream's stream apart again. Outgoing text
 * gathers in m_pending through delta, leaves on flush, and is closed by a single done or error
 * frame. Incoming bytes go through feed, which cuts them into lines for line to sort; a blank line
 * releases the gathered data to the callback. After the last feed, finish delivers what is left.
 */
#include "sse.hpp"

namespace halvera::chat {

std::string_view to_text(error_kind kind) {
    switch (kind) {
    case error_kind::refused: return "refused";
    case error_kind::rate_limited: return "rate-limited";
    case error_kind::bad_request: return "bad-request";
    case error_kind::failed: return "failed";
    }
    return "failed";
}

std::string event_frame(std::string_view event, const nlohmann::json& data) {
    std::string frame;
    frame.reserve(32 + event.size());
    frame += "event: ";
    frame += event;
    // Indent -1 keeps the JSON on one line, and line feeds inside strings are escaped, so no text
    // can end the data line early.
    frame += "\ndata: ";
    // Invalid UTF-8 from an upstream becomes U+FFFD rather than ending the reply.
    frame += data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    frame += "\n\n";
    return frame;
}

void event_sink::delta(std::string_view text) {
    if (text.empty() || m_finished) return;
    m_pending += event_frame("delta", nlohmann::json{{"text", text}});
    ++m_deltas;
}

bool event_sink::flush() {
    if (m_broken) return false;
    if (m_pending.empty()) return true;
    std::string bytes;
    // Emptied before the write, so a failed batch is not sent again; m_broken then stops later
    // writes.
    bytes.swap(m_pending);
    if (!m_write(bytes)) m_broken = true;
    return !m_broken;
}

bool event_sink::finish(std::string frame) {
    // The first closing frame wins: an error after done is dropped, and the result tells only
    // whether the connection held.
    if (m_finished) return !m_broken;
    m_finished = true;
    m_pending += frame;
    return flush();
}

bool event_sink::done(const nlohmann::json& fields) { return finish(event_frame("done", fields)); }

bool event_sink::error(error_kind kind, std::string_view reason) {
    return finish(event_frame("error", nlohmann::json{{"kind", to_text(kind)}, {"reason", reason}}));
}

bool upstream_event_reader::feed(std::string_view bytes, const on_event& emit) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c != '\r' && c != '\n') continue;
        if (c == '\n' && m_after_cr && i == start && m_line.empty()) {
            // The LF of a CR LF pair whose CR ended the previous read.
            m_after_cr = false;
            start = i + 1;
            continue;
        }
        m_line.append(bytes.substr(start, i - start));
        line(m_line, emit);
        m_line.clear();
        m_after_cr = c == '\r';
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            ++i;
            m_after_cr = false;
        }
        start = i + 1;
    }
    if (start < bytes.size()) {
        m_after_cr = false;
        m_line.append(bytes.substr(start));
    }
    // Counted after the whole read, so events completed within it have been emitted even when this
    // returns false.
    return m_line.size() + m_data.size() <= m_max_event_bytes;
}

void upstream_event_reader::finish(const on_event& emit) {
    if (!m_line.empty()) {
        line(m_line, emit);
        m_line.clear();
    }
    if (m_has_data) line("", emit);
}

void upstream_event_reader::line(std::string_view text, const on_event& emit) {
    if (text.empty()) {
        if (m_has_data) {
            std::string data;
            data.swap(m_data);
            m_has_data = false;
            emit(data);
        }
        return;
    }
    if (text.front() == ':') return; // a comment, such as a keep-alive
    auto colon = text.find(':');
    auto field = text.substr(0, colon);
    if (field != "data") return; // event names, ids and retry hints carry nothing for a completion
    // "data:x" and "data: x" both give "x"; a line of just "data" gives an empty value, which
    // still counts as data.
    auto value = colon == std::string_view::npos ? std::string_view{} : text.substr(colon + 1);
    if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    if (m_has_data) m_data += '\n';
    m_data += value;
    m_has_data = true;
}

} // namespace halvera::chat
