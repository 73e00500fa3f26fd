#pragma once
// The chat request as the client sends it, checked field by field before anything else happens.
#include <halvera/result.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace halvera::chat {

struct chat_message {
    std::string role; // "system", "user" or "assistant"
    std::string content;
};

struct chat_request {
    std::vector<chat_message> messages;
    std::string model_id;
    std::string request_id;
};

inline constexpr std::size_t k_max_messages = 4000;
inline constexpr std::size_t k_max_request_id = 128;

// The error text is the reason the 400 answer carries.
[[nodiscard]] result<chat_request> parse_chat_request(std::string_view body);

// The client's own estimate: UTF-16 code units divided by 4, rounded up, plus 4 per message.
[[nodiscard]] std::size_t utf16_length(std::string_view utf8);
[[nodiscard]] std::size_t estimate_tokens(std::string_view text);
[[nodiscard]] std::size_t estimate_request_tokens(const chat_request& request);

} // namespace halvera::chat
