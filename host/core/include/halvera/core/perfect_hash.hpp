#pragma once

// The hash both sides of the embedded table agree on: the generator (tools/embed-assets) searches
// the displacements with it at build time, the host recomputes it on every lookup. Changing it
// means regenerating every table, which the build does anyway.
//
// Scheme (hash and displace, two levels): a key's first-level hash picks one of B buckets; the
// bucket's displacement d is the seed of the second-level hash, which picks the key's slot among
// N slots (N = number of keys, so the map is minimal). The generator places the largest buckets
// first and, for each, tries d = 1, 2, ... until every key of the bucket lands in a free slot.
// A lookup is thus two hashes, one array read and one key comparison.

#include <cstdint>
#include <string_view>

namespace halvera::perfect_hash {

// FNV-1a over the bytes, started from the seed and finished with the splitmix64 mixer so that
// nearby seeds give unrelated slot sequences.
[[nodiscard]] constexpr std::uint64_t hash(std::string_view key, std::uint64_t seed) noexcept {
    std::uint64_t h = 0xcbf29ce484222325ULL ^ (seed * 0x9e3779b97f4a7c15ULL);
    for (const char c : key) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebULL;
    h ^= h >> 31;
    return h;
}

// Seed of the first level; displacements are always >= 1, so they never repeat it.
inline constexpr std::uint64_t bucket_seed = 0;

[[nodiscard]] constexpr std::uint32_t bucket_of(std::string_view key, std::uint32_t bucket_count) noexcept {
    return static_cast<std::uint32_t>(hash(key, bucket_seed) % bucket_count);
}

[[nodiscard]] constexpr std::uint32_t slot_of(std::string_view key, std::uint32_t displacement,
                                              std::uint32_t slot_count) noexcept {
    return static_cast<std::uint32_t>(hash(key, displacement) % slot_count);
}

} // namespace halvera::perfect_hash
