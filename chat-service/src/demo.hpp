#pragma once
// The offline demo upstream: answers without any account, deterministically, and says so. Its
// reply shows what reached the service, and on request it asks a structured question.
#include "chat_request.hpp"
#include "upstream.hpp"

#include <string>
#include <vector>

namespace halvera::chat {

inline constexpr std::string_view k_demo_name = "demo";

// How many distinct stand-ins of each kind arrived, counted from the placeholders in the text.
struct placeholder_census {
    std::size_t persons = 0, emails = 0, phones = 0, ids = 0, dates = 0;
    [[nodiscard]] bool empty() const { return persons + emails + phones + ids + dates == 0; }
};
[[nodiscard]] placeholder_census count_placeholders(const chat_request& request);

[[nodiscard]] std::string demo_reply(const chat_request& request);

// The reply cut into the pieces it streams as: each word with the white space after it.
[[nodiscard]] std::vector<std::string> demo_pieces(const std::string& reply);

[[nodiscard]] usage_report demo_usage(const chat_request& request, const std::string& reply);

} // namespace halvera::chat
