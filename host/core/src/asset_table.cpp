/*
 * Finds embedded assets by key and expands their Brotli streams. A lookup hands out a pointer into
 * the table's own entries, and expand turns such an entry into a fresh string on every call,
 * keeping nothing between calls.
 */
#include "halvera/core/asset_table.hpp"

#include <brotli/decode.h>

#include "halvera/core/perfect_hash.hpp"

namespace halvera {

const asset_entry* asset_table::find(std::string_view key) const noexcept {
    // Both counts are divisors in the hash functions, so an empty table has to be answered before
    // hashing.
    if (entries.empty() || displacements.empty()) return nullptr;
    const auto bucket_count = static_cast<std::uint32_t>(displacements.size());
    const auto slot_count = static_cast<std::uint32_t>(entries.size());
    const std::uint32_t displacement = displacements[perfect_hash::bucket_of(key, bucket_count)];
    const asset_entry& candidate = entries[perfect_hash::slot_of(key, displacement, slot_count)];
    // Every key hashes to some slot; only the comparison tells a stored key from a stranger.
    return candidate.key == key ? &candidate : nullptr;
}

std::span<const std::string_view> asset_table::document_script_hashes(std::string_view key) const noexcept {
    for (const document_hashes& document : documents) {
        if (document.key == key) return document.hashes;
    }
    return {};
}

result<std::string> expand(const asset_entry& entry) {
    std::string out(entry.expanded_size, '\0');
    // Goes in as the buffer's capacity and comes out as the number of bytes written. A stream
    // longer than the recorded size fails in the decoder; a shorter one decodes successfully and
    // is caught only by the size comparison below.
    std::size_t decoded_size = out.size();
    const BrotliDecoderResult status = BrotliDecoderDecompress(
        entry.compressed.size(), entry.compressed.data(), &decoded_size, reinterpret_cast<std::uint8_t*>(out.data()));
    if (status != BROTLI_DECODER_RESULT_SUCCESS) {
        return fail("embedded asset " + std::string(entry.key) + " is not a valid Brotli stream");
    }
    if (decoded_size != entry.expanded_size) {
        return fail("embedded asset " + std::string(entry.key) + " expanded to " + std::to_string(decoded_size) +
                    " bytes instead of " + std::to_string(entry.expanded_size));
    }
    return out;
}

} // namespace halvera
