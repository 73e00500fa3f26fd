#pragma once

// Finding a document's inline scripts: the exact text between <script ...> and </script> of
// every script element that has no src attribute. That text is what the web view hashes when it
// checks the document's script-src.

#include <string>
#include <string_view>
#include <vector>

namespace embed_assets {

[[nodiscard]] std::vector<std::string_view> inline_scripts(std::string_view html);

} // namespace embed_assets
