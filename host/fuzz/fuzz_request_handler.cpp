// Any bytes as a request path: the handler must answer every one (the fixture has an entry
// document) except a path naming a file the table lacks, with a content type, a policy exactly
// for documents, and valid UTF-8 in documents.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fixture_tables.hpp"
#include "halvera/core/request_handler.hpp"
#include "halvera/core/utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const halvera::request_handler handler(
        halvera::fixture::site_table(),
        {std::string(halvera::configured_security_policy), [] { return std::uint64_t{42}; }, [](std::string_view) {}});
    const std::string_view path(reinterpret_cast<const char*>(data), size);

    if (!halvera::is_valid_utf8(halvera::to_utf8_lossy(path))) std::abort();

    const auto served = handler.serve(path);
    if (!served) {
        const halvera::path_resolution resolved = halvera::resolve_request_path(halvera::fixture::site_table(), path);
        if (resolved.entry != nullptr || !halvera::names_a_file(resolved.key)) std::abort();
        return 0;
    }
    if (served->status != 200 || served->content_type.empty()) std::abort();
    if (halvera::fixture::site_table().find(served->key) == nullptr) std::abort();
    const bool document = served->key.ends_with(".html");
    if (document != served->content_security_policy.has_value()) std::abort();
    if (document && !halvera::is_valid_utf8(served->body)) std::abort();
    return 0;
}
