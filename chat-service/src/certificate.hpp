#pragma once
// The service's own TLS identity: a self-signed certificate for 127.0.0.1, made on first start in
// the data folder and reused afterwards, so that the host can trust exactly this certificate.
#include <halvera/result.hpp>

#include <filesystem>

namespace halvera::chat {

struct tls_files {
    std::filesystem::path certificate; // cert.pem
    std::filesystem::path private_key; // key.pem, mode 0600
    bool created = false;
};

// Reuses a valid pair from `folder` or makes a new one there.
[[nodiscard]] result<tls_files> ensure_certificate(const std::filesystem::path& folder);

} // namespace halvera::chat
