// Any bytes as a chat request body: answered with a request or a reason, never a crash.
#include "chat_request.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto parsed = halvera::chat::parse_chat_request(std::string_view(reinterpret_cast<const char*>(data), size));
    if (parsed) (void)halvera::chat::estimate_request_tokens(*parsed);
    return 0;
}
