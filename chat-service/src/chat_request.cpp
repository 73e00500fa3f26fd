/*
 * Turns the body of a chat call into a checked chat_request, or into a message that tells the
 * sender which part is wrong, and estimates how many tokens a request takes. parse_chat_request
 * goes from cheap to costly: empty body, nesting depth, JSON syntax, then the fields one by one,
 * stopping at the first problem. The estimate works on an already parsed request and builds on
 * UTF-16 length, so it needs neither a tokenizer nor the model.
 */
#include "chat_request.hpp"

#include "registry.hpp"

#include <nlohmann/json.hpp>

namespace halvera::chat {

namespace {

using json = nlohmann::json;

// The index counts from zero, so a fault in the third message is reported at "messages[2]".
std::string at(std::size_t index) { return "messages[" + std::to_string(index) + "]"; }

// Deep nesting is no use to a chat request; refusing it early keeps the parser's work bounded.
bool nesting_within(std::string_view text, int limit) {
    // Only brackets outside strings count, so {"a":"[["} has depth 1. The escape flag keeps an
    // escaped quote from ending its string too early. Mismatched or missing brackets are not
    // judged here; the JSON parser rejects those.
    int depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (char c : text) {
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '{' || c == '[') {
            // With a limit of 32, the 32nd open bracket still passes and the 33rd is refused.
            if (++depth > limit) return false;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return true;
}

} // namespace

result<chat_request> parse_chat_request(std::string_view body) {
    if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        return fail("The request body is empty; send a JSON chat request.");
    }
    if (!nesting_within(body, 32)) return fail("The request body is nested too deeply to be a chat request.");
    // The last argument turns exceptions off, so bad input comes back as a discarded value and
    // must be tested before any other use.
    auto root = json::parse(body, nullptr, false);
    if (root.is_discarded()) return fail("The request body is not valid JSON.");
    if (!root.is_object()) return fail("The request body must be a JSON object with messages, modelId and requestId.");

    chat_request request;
    auto messages = root.find("messages");
    if (messages == root.end() || !messages->is_array()) return fail("messages must be a list of messages.");
    // Checked before the reserve and the loop, so an oversized list costs no further memory or
    // work here.
    if (messages->size() > k_max_messages) {
        return fail("messages holds more than " + std::to_string(k_max_messages) + " messages.");
    }
    request.messages.reserve(messages->size());
    for (std::size_t i = 0; i < messages->size(); ++i) {
        const auto& m = (*messages)[i];
        if (!m.is_object()) return fail(at(i) + " must be an object with role and content.");
        auto role = m.find("role");
        if (role == m.end() || !role->is_string() || (*role != "system" && *role != "user" && *role != "assistant")) {
            return fail(at(i) + ".role must be \"system\", \"user\" or \"assistant\".");
        }
        auto content = m.find("content");
        if (content == m.end() || !content->is_string()) return fail(at(i) + ".content must be a text.");
        // A turnId is optional and only its type is checked; it is not carried into the request.
        // Other unknown members are ignored.
        if (auto turn = m.find("turnId"); turn != m.end() && !turn->is_string()) {
            return fail(at(i) + ".turnId must be a text when present.");
        }
        request.messages.push_back({role->get<std::string>(), content->get<std::string>()});
    }

    auto model = root.find("modelId");
    if (model == root.end() || !model->is_string()) return fail("modelId must be a text.");
    request.model_id = model->get<std::string>();
    if (!find_model(request.model_id)) {
        // The unknown id comes from the sender and may be of any length, so only its first 64
        // bytes are repeated in the message.
        return fail("modelId \"" + request.model_id.substr(0, 64) + "\" is not a model of the catalogue.");
    }

    auto id = root.find("requestId");
    // The type test must come before get_ref, which reads the string without copying it but throws
    // on any other type.
    if (id == root.end() || !id->is_string() || id->get_ref<const std::string&>().empty() ||
        id->get_ref<const std::string&>().size() > k_max_request_id) {
        return fail("requestId must be a text of 1 to " + std::to_string(k_max_request_id) + " characters.");
    }
    request.request_id = id->get<std::string>();
    return request;
}

// Counts without decoding. An "a", an "é" and an emoji take 1 + 2 + 4 = 7 bytes and give 1 + 1 + 2
// = 4 units. Continuation bytes add nothing, and malformed text is counted by the same rule rather
// than refused.
std::size_t utf16_length(std::string_view utf8) {
    std::size_t units = 0;
    for (const char byte : utf8) {
        const auto c = static_cast<unsigned char>(byte);
        if ((c & 0xC0) != 0x80) ++units; // a lead byte starts one code point
        if ((c & 0xF8) == 0xF0) ++units; // four-byte sequences need a surrogate pair
    }
    return units;
}

// One token per four units, rounded up: 5 units give (5 + 3) / 4 = 2, and empty text gives 0.
std::size_t estimate_tokens(std::string_view text) { return (utf16_length(text) + 3) / 4; }

std::size_t estimate_request_tokens(const chat_request& request) {
    std::size_t total = 0;
    // Each message adds a flat 4 on top of its text, so even an empty one counts. Two messages of
    // 5 and 8 units make (2 + 4) + (2 + 4) = 12.
    for (const auto& m : request.messages) total += estimate_tokens(m.content) + 4;
    return total;
}

} // namespace halvera::chat
