/*
 * Builds a chat reply without a model, from fixed text and from counts taken out of the request,
 * so the same request gives the same reply. demo_reply decides by the newest user message: an
 * answer to an earlier inquiry is acknowledged, a trigger word brings a ready-made inquiry block,
 * and anything else gets a summary of what arrived. demo_pieces cuts such a reply for streaming
 * and demo_usage puts figures on it. No state is kept between calls; the helpers pass views and
 * pointers into the request's own strings, so the request must outlive them.
 */
#include "demo.hpp"

#include "registry.hpp"

#include <algorithm>
#include <cctype>
#include <set>

namespace halvera::chat {
namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    // Goes through unsigned char because std::tolower is undefined for negative values, which the
    // bytes of non-ASCII UTF-8 text can be where char is signed.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Expects both arguments in lower case. A hit inside a longer word is passed over and the search
// goes on one character further, so "questionnaire" does not count as "question" but a later
// "question" still does.
bool has_word(const std::string& lowered, std::string_view word) {
    for (auto at = lowered.find(word); at != std::string::npos; at = lowered.find(word, at + 1)) {
        bool starts = at == 0 || !std::isalnum(static_cast<unsigned char>(lowered[at - 1]));
        auto end = at + word.size();
        // A following "s" is let through so that the plural matches too: "questions" triggers like
        // "question".
        bool ends =
            end >= lowered.size() || !std::isalpha(static_cast<unsigned char>(lowered[end])) || lowered[end] == 's';
        if (starts && ends) return true;
    }
    return false;
}

// Only exactly 1 takes the singular, so 0 reads as "0 tokens".
std::string counted(std::size_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// One item stands alone, two give "a and b", three give "a, b and c"; an empty list gives an empty
// string.
std::string join_list(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += i + 1 == items.size() ? " and " : ", ";
        out += items[i];
    }
    return out;
}

// Searches from the end, and returns null when no message has the role "user". The pointer is into
// request.messages and lasts only as long as that vector is left unchanged.
const chat_message* last_user_message(const chat_request& request) {
    for (auto it = request.messages.rbegin(); it != request.messages.rend(); ++it) {
        if (it->role == "user") return &*it;
    }
    return nullptr;
}

// The persona's preamble stands in front of the clinician's words, closed by its end line and a
// blank line; the clinician's words may hold blank lines of their own.
std::string_view own_words(const chat_message& message) {
    constexpr std::string_view k_opening = "[Persona preferences";
    constexpr std::string_view k_closing = "[/Persona preferences]\n\n";
    std::string_view text = message.content;
    if (text.substr(0, k_opening.size()) != k_opening) return text;
    auto end = text.find(k_closing);
    // Without the closing mark the whole text counts as the clinician's, so nothing they wrote is
    // lost. Otherwise "[Persona preferences]...[/Persona preferences]\n\nHello" leaves "Hello",
    // and trigger words within the preamble have no effect.
    return end == std::string_view::npos ? text : text.substr(end + k_closing.size());
}

// The adjacent literals join into one line of JSON between the two fence lines, so the comma
// ending a piece belongs to the JSON and must stay when pieces are edited.
const char* k_permission_fence =
    "```parley:inquiry\n"
    R"({"kind":"permission","prompt":"May the demo add a short sample summary to this conversation?",)"
    R"("detail":"Nothing leaves this computer; this only shows how a permission request looks.",)"
    R"("accept":"Add it","decline":"Not now"})"
    "\n```";

const char* k_question_fence =
    "```parley:inquiry\n"
    R"({"kind":"set","title":"A few demo questions","questions":[)"
    R"({"kind":"single","prompt":"How soon does this need an answer?","options":[{"label":"Routine","recommended":true},{"label":"Within a day"},{"label":"Urgent"}]},)"
    R"({"kind":"multi","prompt":"What should the reply cover?","options":[{"label":"Differentials to rule out"},{"label":"Next steps"},{"label":"Red flags"}],"min":1},)"
    R"({"kind":"text","prompt":"Anything else the assistant should know?"}]})"
    "\n```";

std::string census_line(const placeholder_census& census) {
    if (census.empty()) {
        // A participant's own safe identifier is free text the service cannot tell from other words,
        // so "none" here must not claim that no name was replaced.
        return "none in numbered form ([PERSON_1] and the like); a participant's own safe identifier, where one is "
               "set, stands in for their name and is not counted here";
    }
    // Kinds with a count of zero are left out. At least one part is present here, as the empty
    // census has already returned.
    std::vector<std::string> parts;
    if (census.persons) parts.push_back(counted(census.persons, "name", "names"));
    if (census.emails) parts.push_back(counted(census.emails, "e-mail address", "e-mail addresses"));
    if (census.dates) parts.push_back(counted(census.dates, "date", "dates"));
    if (census.phones) parts.push_back(counted(census.phones, "telephone number", "telephone numbers"));
    if (census.ids) parts.push_back(counted(census.ids, "record number", "record numbers"));
    return join_list(parts);
}

std::string summary(const chat_request& request) {
    std::size_t from_user = 0, replies = 0, system = 0;
    for (const auto& m : request.messages) {
        if (m.role == "user")
            ++from_user;
        else if (m.role == "assistant")
            ++replies;
        else
            ++system;
    }
    const auto* model = find_model(request.model_id);
    std::vector<std::string> makeup;
    if (from_user) makeup.push_back(std::to_string(from_user) + " from the clinician");
    if (replies) makeup.push_back(counted(replies, "earlier reply", "earlier replies"));
    if (system) makeup.push_back(counted(system, "system message", "system messages"));
    std::string out;
    out += "**Offline demo** \u2014 no model read this. The chat service answered by itself, because no model "
           "service is set up on this computer yet.\n\n";
    out += "What reached the chat service:\n\n";
    out += "- **Messages:** " + std::to_string(request.messages.size());
    if (!makeup.empty()) out += " (" + join_list(makeup) + ")";
    out += "\n";
    out += "- **Estimated size:** about " + counted(estimate_request_tokens(request), "token", "tokens") + "\n";
    // An id the registry does not know is shown as the client sent it.
    out += "- **Requested model:** " + std::string(model ? model->name : request.model_id) + "\n";
    out += "- **Stand-ins for identifying details:** " + census_line(count_placeholders(request)) + "\n\n";
    out += "Names and identifiers are replaced on this computer before a request leaves it, so the service "
           "saw only stand-ins.\n\n";
    out += "To try a structured exchange, write **permission** or **questions**. To talk to a real model, give "
           "the chat service a model service address and key (see the README).";
    return out;
}

// Returns an empty string when the words are no answer to an inquiry; demo_reply takes that as the
// sign to carry on. Each rfind with position 0 tests the start of the text only, so the same
// marker quoted further on does not count.
std::string answer_acknowledgement(std::string_view words) {
    if (words.rfind("[permission accepted", 0) == 0) {
        return "The permission arrived as **accepted**. A real assistant would now go ahead with what it asked for.";
    }
    if (words.rfind("[permission declined", 0) == 0) {
        return "The permission arrived as **declined**. A real assistant would leave it there and carry on without it.";
    }
    if (words.rfind("[answers]", 0) == 0) {
        std::size_t answered = 0, skipped = 0;
        std::size_t start = 0;
        while (start < words.size()) {
            auto end = words.find('\n', start);
            auto line = words.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
            if (line.rfind("- ", 0) == 0)
                (line.find("\u2014 (skipped)") != std::string_view::npos ? skipped : answered)++;
            if (end == std::string_view::npos) break;
            start = end + 1;
        }
        return "Your answers arrived: " + counted(answered, "question answered", "questions answered") +
               (skipped ? ", " + std::to_string(skipped) + " skipped" : std::string()) +
               ". A real assistant would now use them in its reply.";
    }
    if (words.rfind("[inquiry dismissed", 0) == 0 || words.rfind("[the clinician set these questions aside", 0) == 0) {
        return "The questions were put aside. A real assistant would carry on without them.";
    }
    return {};
}

} // namespace

placeholder_census count_placeholders(const chat_request& request) {
    // Same order as the counts array below: index k picks both the label and its counter, so a new
    // kind must be added at the same place in both.
    static constexpr std::string_view k_labels[] = {"PERSON", "EMAIL", "PHONE", "ID", "DATE"};
    std::set<std::string_view> seen;
    placeholder_census census;
    std::size_t* counts[] = {&census.persons, &census.emails, &census.phones, &census.ids, &census.dates};
    for (const auto& m : request.messages) {
        std::string_view text = m.content;
        for (auto open = text.find('['); open != std::string_view::npos; open = text.find('[', open + 1)) {
            for (std::size_t k = 0; k < std::size(k_labels); ++k) {
                auto label = k_labels[k];
                auto at = open + 1;
                // The length test comes before the look at the underscore, so a text that ends
                // right after the label is not read past its end.
                if (text.compare(at, label.size(), label) != 0 || at + label.size() >= text.size() ||
                    text[at + label.size()] != '_') {
                    continue;
                }
                auto digits = at + label.size() + 1;
                auto end = digits;
                while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
                // Needs at least one digit, no leading zero and a closing bracket straight after:
                // "[PERSON_12]" counts, "[PERSON_]", "[PERSON_01]" and "[PERSON_1a]" do not.
                if (end == digits || text[digits] == '0' || end >= text.size() || text[end] != ']') continue;
                if (seen.insert(text.substr(open, end - open + 1)).second) ++*counts[k];
            }
        }
    }
    return census;
}

std::string demo_reply(const chat_request& request) {
    const auto* last = last_user_message(request);
    if (!last) return summary(request);
    auto words = own_words(*last);
    // Must come before the trigger words: "[permission accepted" itself contains "permission", and
    // would otherwise bring the same request up again instead of an acknowledgement.
    if (auto ack = answer_acknowledgement(words); !ack.empty()) return ack;
    auto lowered = lower(words);
    // Tested first, so a message with both trigger words gets the permission request.
    if (has_word(lowered, "permission")) {
        return "Here is how a permission request looks. Choose an answer below; it comes back to the assistant as a "
               "turn of its own.\n\n" +
               std::string(k_permission_fence);
    }
    if (has_word(lowered, "question")) {
        return "Here is how a set of questions looks. Answer them one at a time below, or put them down.\n\n" +
               std::string(k_question_fence);
    }
    return summary(request);
}

// Joined in order, the pieces give back the reply exactly. "Hi  there\nyou" becomes "Hi  ",
// "there\n" and "you"; white space at the very start forms a piece of its own, and an empty reply
// gives no pieces.
std::vector<std::string> demo_pieces(const std::string& reply) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start < reply.size()) {
        auto word_end = reply.find_first_of(" \n", start);
        if (word_end == std::string::npos) {
            pieces.push_back(reply.substr(start));
            break;
        }
        auto next = reply.find_first_not_of(" \n", word_end);
        if (next == std::string::npos) next = reply.size();
        pieces.push_back(reply.substr(start, next - start));
        start = next;
    }
    return pieces;
}

usage_report demo_usage(const chat_request& request, const std::string& reply) {
    usage_report usage;
    // The same estimate that the summary shows as the request's size, so the two figures agree.
    usage.input_tokens = static_cast<double>(estimate_request_tokens(request));
    usage.output_tokens = static_cast<double>(estimate_tokens(reply));
    usage.cost_usd = 0.0;
    return usage;
}

} // namespace halvera::chat
