/*
 * Turns a JSON script into a list of canned replies and picks one for a chat request. Parsing
 * checks the fields it reads and names the faulty spot in its message, so a mistake in a script
 * shows up on loading rather than mid-conversation. Picking looks for a reply whose match text
 * occurs in the last message, then falls back to the unmatched replies in order. The position in
 * that order is the state that changes between requests, and a mutex guards it.
 */
#include "script.hpp"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <fstream>
#include <sstream>

namespace halvera::chat {
namespace {

using json = nlohmann::json;

result<std::string> decode_base64(const std::string& text) {
    // EVP_DecodeBlock writes three bytes for every four characters, so the buffer is sized for
    // that plus one spare group.
    std::string out((text.size() / 4 + 1) * 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0 || text.size() % 4 != 0) return fail("is not valid base64");
    std::size_t length = static_cast<std::size_t>(n);
    // The returned count includes the zero bytes that stand for padding, so one is taken off per
    // trailing "=". "TQ==" gives 3, and two signs bring it down to the single byte "M".
    if (!text.empty() && text.back() == '=') --length;
    if (text.size() > 1 && text[text.size() - 2] == '=') --length;
    out.resize(length);
    return out;
}

// Absent fields keep the defaults of scripted_reply; a present field of the wrong type fails the
// reply with its path, such as "replies[1].status must be an HTTP status".
result<scripted_reply> read_reply(const json& item, std::size_t index) {
    auto where = "replies[" + std::to_string(index) + "]";
    if (!item.is_object()) return fail(where + " must be an object");
    scripted_reply reply;
    if (item.contains("match")) {
        if (!item["match"].is_string()) return fail(where + ".match must be a text");
        reply.match = item["match"].get<std::string>();
    }
    if (item.contains("status")) {
        if (!item["status"].is_number_integer() || item["status"] < 100 || item["status"] > 599) {
            return fail(where + ".status must be an HTTP status");
        }
        reply.status = item["status"].get<int>();
    }
    if (item.contains("contentType")) {
        if (!item["contentType"].is_string()) return fail(where + ".contentType must be a text");
        reply.content_type = item["contentType"].get<std::string>();
    }
    if (item.contains("headers")) {
        if (!item["headers"].is_object()) return fail(where + ".headers must be an object");
        for (const auto& [name, value] : item["headers"].items()) {
            if (!value.is_string()) return fail(where + ".headers." + name + " must be a text");
            reply.headers.emplace_back(name, value.get<std::string>());
        }
    }
    if (item.contains("body")) {
        if (!item["body"].is_string()) return fail(where + ".body must be a text");
        reply.body = item["body"].get<std::string>();
    }
    if (item.contains("chunks")) {
        if (!item["chunks"].is_array()) return fail(where + ".chunks must be a list");
        std::size_t i = 0;
        for (const auto& chunk : item["chunks"]) {
            auto at = where + ".chunks[" + std::to_string(i++) + "]";
            scripted_chunk c;
            if (chunk.is_string()) {
                c.bytes = chunk.get<std::string>();
            } else if (chunk.is_object()) {
                // "text" wins when both keys hold a text; "base64" allows bytes that JSON text
                // cannot carry, such as half of a UTF-8 character.
                if (chunk.contains("text") && chunk["text"].is_string()) {
                    c.bytes = chunk["text"].get<std::string>();
                } else if (chunk.contains("base64") && chunk["base64"].is_string()) {
                    auto bytes = decode_base64(chunk["base64"].get<std::string>());
                    if (!bytes) return fail(at + ".base64 " + bytes.error().message);
                    c.bytes = *bytes;
                } else {
                    return fail(at + " needs \"text\" or \"base64\"");
                }
                if (chunk.contains("delayMs")) {
                    // Accepts 0 to 600000, which is up to ten minutes. A chunk with a positive
                    // delay is kept below even when it has no bytes, so its pause is not lost.
                    if (!chunk["delayMs"].is_number_integer() || chunk["delayMs"] < 0 || chunk["delayMs"] > 600000) {
                        return fail(at + ".delayMs must be a whole number of milliseconds");
                    }
                    c.delay_ms = chunk["delayMs"].get<int>();
                }
            } else {
                return fail(at + " must be a text or an object");
            }
            // An empty chunk would end a chunked body early; it carries nothing anyway.
            if (!c.bytes.empty() || c.delay_ms > 0) reply.chunks.push_back(std::move(c));
        }
    }
    if (item.contains("end")) {
        auto end = item["end"].is_string() ? item["end"].get<std::string>() : "";
        if (end == "finish")
            reply.end = scripted_end::finish;
        else if (end == "close")
            reply.end = scripted_end::close;
        else if (end == "stall")
            reply.end = scripted_end::stall;
        else
            return fail(where + ".end must be \"finish\", \"close\" or \"stall\"");
    }
    if (item.contains("stallMs")) {
        if (!item["stallMs"].is_number_integer() || item["stallMs"] < 0)
            return fail(where + ".stallMs must be a whole number");
        reply.stall_ms = item["stallMs"].get<int>();
    }
    return reply;
}

} // namespace

result<script_book> script_book::parse(std::string_view json_text) {
    // With exceptions off, bad JSON comes back as a discarded value and turns into an ordinary
    // failure.
    auto root = json::parse(json_text, nullptr, false);
    if (root.is_discarded()) return fail("the script is not valid JSON");
    if (!root.is_object() || !root.contains("replies") || !root["replies"].is_array() || root["replies"].empty()) {
        return fail("the script needs a non-empty list \"replies\"");
    }
    script_book book;
    // Counts from zero, as the positions in error messages do.
    std::size_t i = 0;
    for (const auto& item : root["replies"]) {
        HALVERA_TRY_ASSIGN(auto reply, read_reply(item, i++));
        book.m_replies.push_back(std::move(reply));
    }
    return book;
}

result<script_book> script_book::load(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot read the script " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    auto book = parse(text.str());
    // Puts the path in front, since parse knows only the text and cannot say which file was wrong.
    if (!book) return fail(path.string() + ": " + book.error().message);
    return book;
}

// The pointer refers into m_replies and is valid as long as the book and that list stay unchanged.
// It is null when no match fits and the script has no unmatched reply.
const scripted_reply* script_book::next(const chat_request& request) {
    const std::string empty;
    const auto& last = request.messages.empty() ? empty : request.messages.back().content;
    for (const auto& reply : m_replies) {
        // The first fitting reply in script order wins. It can be served again and again, and it
        // does not advance the position of the unmatched replies.
        if (reply.match && last.find(*reply.match) != std::string::npos) return &reply;
    }
    std::lock_guard lock(m_mutex);
    const scripted_reply* chosen = nullptr;
    std::size_t seen = 0;
    for (const auto& reply : m_replies) {
        if (reply.match) continue;
        // Set before the position test, so running past the end leaves the last unmatched reply
        // chosen. With unmatched replies A and B, successive calls give A, B, B and so on.
        chosen = &reply;
        if (seen++ == m_next) break;
    }
    if (chosen) ++m_next;
    return chosen;
}

} // namespace halvera::chat
