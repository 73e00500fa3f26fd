#pragma once

// The embedded front end: every file of the client build, Brotli-compressed, in read-only data,
// with the script hashes the security policy needs. Tables are generated at build time by
// tools/embed-assets; this is the shape they share.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "halvera/result.hpp"

namespace halvera {

struct asset_entry {
    std::string_view key;                     // absolute path in the private origin: "/index.html"
    std::span<const std::uint8_t> compressed; // Brotli stream
    std::size_t expanded_size = 0;
};

// A document's own script hashes: those of its inline scripts.
struct document_hashes {
    std::string_view key;
    std::span<const std::string_view> hashes; // each "'sha256-<base64>'"
};

struct asset_table {
    // Slot i holds the entry whose perfect-hash slot is i (see perfect_hash.hpp).
    std::span<const asset_entry> entries;
    std::span<const std::uint32_t> displacements; // one per bucket
    // One hash per embedded script file, in key order.
    std::span<const std::string_view> global_script_hashes;
    std::span<const document_hashes> documents;

    // The entry stored under key ("/index.html"), or nullptr.
    [[nodiscard]] const asset_entry* find(std::string_view key) const noexcept;

    // The inline-script hashes of a document; empty when it has none.
    [[nodiscard]] std::span<const std::string_view> document_script_hashes(std::string_view key) const noexcept;

    [[nodiscard]] std::size_t size() const noexcept { return entries.size(); }
};

// Expands an entry's Brotli bytes. Fails when the stream is corrupt or its length differs from
// the recorded expanded size.
[[nodiscard]] result<std::string> expand(const asset_entry& entry);

} // namespace halvera
