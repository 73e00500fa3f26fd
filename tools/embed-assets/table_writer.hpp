#pragma once

// The generated C++ of one table: the compressed bytes as constant arrays, the perfect-hash
// slots and displacements, and the script hash lists.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace embed_assets {

struct packed_file {
    std::string key;        // "/assets/x.js"
    std::string compressed; // Brotli stream
    std::size_t expanded_size = 0;
};

struct packed_document {
    std::string key;
    std::vector<std::string> hashes;
};

struct table_layout {
    std::vector<std::uint32_t> slot_to_file;  // slot i holds files[slot_to_file[i]]
    std::vector<std::uint32_t> displacements; // one per bucket
};

// Places every key; nullopt when no displacement up to the search limit works (which would take
// keys that collide on all 64 bits for every seed tried).
[[nodiscard]] std::optional<table_layout> place_keys(const std::vector<std::string>& keys);

// symbol: the qualified name of the accessor to define, e.g. "halvera::embedded_asset_table".
[[nodiscard]] std::string write_table(const std::vector<packed_file>& files, const table_layout& layout,
                                      const std::vector<std::string>& global_hashes,
                                      const std::vector<packed_document>& documents, const std::string& symbol,
                                      const std::string& source_description);

} // namespace embed_assets
