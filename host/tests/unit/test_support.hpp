#pragma once

// Helpers shared by the host's C++ tests.

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "halvera/core/asset_table.hpp"

namespace halvera::testing {

// The policy source for a script: "'sha256-" + Base64(SHA-256(text)) + "'", computed here
// independently of the generator.
inline std::string sha256_source(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr);
    unsigned char base64[128];
    const int length = EVP_EncodeBlock(base64, digest, static_cast<int>(size));
    return "'sha256-" + std::string(reinterpret_cast<char*>(base64), static_cast<std::size_t>(length)) + "'";
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

// Every regular file below the folder is in the table under "/" + its relative path and expands
// to its exact bytes, and the table holds nothing else.
inline void expect_table_holds_exactly(const asset_table& table, const std::filesystem::path& folder) {
    std::size_t files = 0;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
        if (!item.is_regular_file()) continue;
        ++files;
        const std::string key = "/" + std::filesystem::relative(item.path(), folder).generic_string();
        const asset_entry* entry = table.find(key);
        ASSERT_NE(entry, nullptr) << key << " is in the folder but not in the table";
        EXPECT_EQ(entry->key, key);
        const auto expanded = expand(*entry);
        ASSERT_TRUE(expanded.has_value()) << key;
        EXPECT_TRUE(*expanded == read_file(item.path().string())) << key << " differs from the folder";
    }
    EXPECT_EQ(table.size(), files);
}

// The sources of one directive of a policy header, or an empty list with found = false.
struct directive_sources {
    bool found = false;
    std::vector<std::string> sources;
};

inline directive_sources sources_of(std::string_view policy, std::string_view name) {
    directive_sources result;
    std::size_t start = 0;
    while (start <= policy.size()) {
        std::size_t end = policy.find(';', start);
        if (end == std::string_view::npos) end = policy.size();
        std::istringstream words{std::string(policy.substr(start, end - start))};
        std::string first;
        if (words >> first && first == name) {
            result.found = true;
            for (std::string word; words >> word;) result.sources.push_back(word);
            return result;
        }
        start = end + 1;
    }
    return result;
}

} // namespace halvera::testing
