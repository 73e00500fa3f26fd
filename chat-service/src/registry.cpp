/*
 * Holds the fixed tables of connections, models and edition limits, and answers lookups in them by
 * id. The tables refer to each other by id strings alone: a model's routes name connections, and
 * the edition lists name connections and models. Nothing changes after initialisation, so the
 * spans, pointers and references handed out stay valid while the program runs and can be read from
 * several threads without a lock.
 */
#include "registry.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace halvera::chat {
namespace {

// Base address and request path are separate fields. The local rows use plain HTTP on the loopback
// address without authentication; the cloud rows use HTTPS with a bearer token.
constexpr std::array<connection_info, 7> k_connections{{
    {"openai", "OpenAI", connection_kind::cloud, auth_kind::bearer, "https://api.openai.com", "/v1/chat/completions"},
    {"openrouter", "OpenRouter", connection_kind::cloud, auth_kind::bearer, "https://openrouter.ai",
     "/api/v1/chat/completions"},
    {"deepseek", "DeepSeek", connection_kind::cloud, auth_kind::bearer, "https://api.deepseek.com",
     "/chat/completions"},
    {"eden", "Eden AI", connection_kind::cloud, auth_kind::bearer, "https://api.edenai.run", "/v3/chat/completions"},
    {"mlx-native", "Native MLX", connection_kind::local, auth_kind::none, "http://127.0.0.1:11234",
     "/v1/chat/completions"},
    {"ollama", "Ollama", connection_kind::local, auth_kind::none, "http://127.0.0.1:11434", "/v1/chat/completions"},
    {"lmstudio", "LM Studio", connection_kind::local, auth_kind::none, "http://127.0.0.1:1234", "/v1/chat/completions"},
}};

// Built on the first call, which C++ makes safe even when threads race to it. Each route pairs a
// connection id with the name the model has there: "seek_eu" is "qwen/deepseek-v4-pro" at "eden"
// but "deepseek-reasoner" at "deepseek".
const std::vector<model_info>& catalogue() {
    static const std::vector<model_info> k_models{
        {"seek_eu_lite", "DeepSeek V4 Flash", {{"eden", "qwen/deepseek-v4-flash"}, {"deepseek", "deepseek-chat"}}},
        {"gemini_eu", "Gemini 3.5 Flash", {{"eden", "vertex/gemini-3.5-flash"}}},
        {"seek_eu", "DeepSeek V4 Pro", {{"eden", "qwen/deepseek-v4-pro"}, {"deepseek", "deepseek-reasoner"}}},
        {"claude_eu", "Claude Sonnet 5", {{"eden", "amazon/anthropic.claude-sonnet-5"}}},
        {"openai_chat", "GPT-4.1", {{"openai", "gpt-4.1"}, {"openrouter", "openai/gpt-4.1"}}},
        {"local_chat",
         "Local model",
         {{"mlx-native", "halvera-local"}, {"ollama", "gpt-oss:20b"}, {"lmstudio", "openai/gpt-oss-20b"}}},
    };
    return k_models;
}

// Repeats the ids of the local rows in k_connections, so a new local runtime has to be added in
// both places.
constexpr std::array<std::string_view, 3> k_local_runtimes{"mlx-native", "ollama", "lmstudio"};
constexpr std::array<std::string_view, 1> k_allowed_upstreams{"eden"};
// Each of these has an "eden" route in the catalogue, the one upstream allowed above. A model
// without such a route, like "openai_chat", would be offered with no permitted cloud upstream.
constexpr std::array<std::string_view, 4> k_offered_models{"seek_eu_lite", "gemini_eu", "seek_eu", "claude_eu"};

} // namespace

std::span<const connection_info> connections() { return k_connections; }

// Matches the id exactly, including case, and returns null for an unknown one.
const connection_info* find_connection(std::string_view id) {
    for (const auto& c : k_connections) {
        if (c.id == id) return &c;
    }
    return nullptr;
}

std::span<const model_info> models() { return catalogue(); }

const model_info* find_model(std::string_view id) {
    for (const auto& m : catalogue()) {
        if (m.id == id) return &m;
    }
    return nullptr;
}

std::span<const std::string_view> local_runtime_ids() { return k_local_runtimes; }

bool is_local_runtime(std::string_view id) {
    return std::find(k_local_runtimes.begin(), k_local_runtimes.end(), id) != k_local_runtimes.end();
}

std::span<const std::string_view> edition_allowed_upstreams() { return k_allowed_upstreams; }
std::span<const std::string_view> edition_offered_models() { return k_offered_models; }

// Covers the cloud list only: a local runtime such as "ollama" gives false here and is recognised
// by is_local_runtime instead.
bool edition_allows_upstream(std::string_view id) {
    return std::find(k_allowed_upstreams.begin(), k_allowed_upstreams.end(), id) != k_allowed_upstreams.end();
}

// The adjacent literals join into one string, so each piece but the last ends in a space to keep
// words apart.
const std::string& clinical_system_prompt() {
    static const std::string k_prompt =
        "You are a clinical assistant supporting a qualified clinician. "
        "Be concise and specific. Prefer structured answers \u2014 short headings, lists, tables \u2014 "
        "over prose. "
        "State uncertainty plainly, and say when a question needs information you have not been given. "
        "You do not diagnose and you do not prescribe. Offer considerations, differentials to rule out, "
        "and drafting help; the clinician decides. Flag anything time-critical explicitly. "
        "Never invent citations, doses, or guideline numbers. If you are not certain of a figure, say so.";
    return k_prompt;
}

// Turns an id into the form used in environment variable names: "mlx-native" becomes "MLX_NATIVE".
// Ids that differ only in case, or in "-" against "_", would give the same stem.
std::string environment_stem(std::string_view id) {
    std::string out;
    for (char c : id) {
        // The cast to unsigned char matters because toupper is undefined for negative values other
        // than EOF.
        out += c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

} // namespace halvera::chat
