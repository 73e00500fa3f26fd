#pragma once
// Scripted mode for tests: each chat request is answered from a script that names the status,
// the raw bytes to send with their delays, and how the reply ends.
#include "chat_request.hpp"
#include <halvera/result.hpp>

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace halvera::chat {

struct scripted_chunk {
    std::string bytes;
    int delay_ms = 0; // waited before the chunk is sent
};

enum class scripted_end {
    finish, // the body ends cleanly after the last chunk
    close,  // the connection is dropped without ending the body
    stall,  // nothing more is sent until the client leaves (or stall_ms passes, then close)
};

struct scripted_reply {
    std::optional<std::string> match; // chosen when the last message contains this text
    int status = 200;
    std::string content_type = "text/event-stream";
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::string> body; // sent whole instead of chunks
    std::vector<scripted_chunk> chunks;
    scripted_end end = scripted_end::finish;
    int stall_ms = 600000;
};

class script_book {
public:
    [[nodiscard]] static result<script_book> parse(std::string_view json_text);
    [[nodiscard]] static result<script_book> load(const std::filesystem::path& path);

    script_book(const script_book& other) : m_replies(other.m_replies), m_next(other.m_next) {}
    script_book(script_book&& other) noexcept : m_replies(std::move(other.m_replies)), m_next(other.m_next) {}

    // Entries with `match` are tried first; the others are used in order, the last one repeating.
    [[nodiscard]] const scripted_reply* next(const chat_request& request);

private:
    script_book() = default;
    std::vector<scripted_reply> m_replies;
    std::size_t m_next = 0;
    std::mutex m_mutex;
};

} // namespace halvera::chat
