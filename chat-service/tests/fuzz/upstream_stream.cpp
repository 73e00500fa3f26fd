// Any bytes from an upstream, cut at a point the input chooses: read as events and completion
// chunks without a crash, and the same events whichever way the bytes were cut.
#include "sse.hpp"
#include "upstream.hpp"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::size_t cut = size > 1 ? data[0] % (bytes.size() + 1) : 0;

    auto read_all = [](std::initializer_list<std::string_view> pieces) {
        halvera::chat::upstream_event_reader reader;
        std::vector<std::string> events;
        auto keep = [&](std::string_view event) { events.emplace_back(event); };
        for (auto piece : pieces) reader.feed(piece, keep);
        reader.finish(keep);
        return events;
    };
    auto whole = read_all({bytes});
    auto split = read_all({bytes.substr(0, cut), bytes.substr(cut)});
    if (whole != split) std::abort();

    halvera::chat::completion_state state;
    std::string text;
    for (const auto& event : whole) halvera::chat::read_completion_event(event, state, text);
    (void)halvera::chat::describe_http_failure(400, bytes, "Eden AI", "sk-x", "");
    return 0;
}
