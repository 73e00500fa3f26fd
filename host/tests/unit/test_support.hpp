#pragma once

// Helpers shared by the host's C++ tests.

#include <openssl/evp.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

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
