/*
 * Provides the key and certificate for the service's HTTPS address, reusing the pair in the data
 * folder while it is still good and otherwise making a new one. ensure_certificate first has
 * still_usable judge the stored files; if they fail, it generates a key, has make_certificate
 * build and sign a certificate around it, and stores both through write_file. The key goes to disk
 * before the certificate. If the second write does not happen, the two files no longer match, and
 * the next start notices that and replaces both.
 */
#include "certificate.hpp"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace halvera::chat {
namespace {

namespace fs = std::filesystem;

// These deleters tie OpenSSL objects and C files to unique_ptr, so that the early returns below
// release them. unique_ptr does not call a deleter for null.
struct x509_free {
    void operator()(X509* p) const { X509_free(p); }
};
struct pkey_free {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct file_close {
    void operator()(FILE* p) const { std::fclose(p); }
};
using x509_ptr = std::unique_ptr<X509, x509_free>;
using pkey_ptr = std::unique_ptr<EVP_PKEY, pkey_free>;
using file_ptr = std::unique_ptr<FILE, file_close>;

constexpr int k_valid_days = 397; // the longest validity browsers accept for a server certificate
// Counted in seconds: 14 days are 1209600. Renewal happens only when ensure_certificate runs, so
// the margin keeps a service started today from running into expiry within two weeks.
constexpr long k_renew_before = 14L * 24 * 3600;

// A missing file and one without a readable PEM certificate both give null, and the caller treats
// them alike: the pair is made anew.
x509_ptr read_certificate(const fs::path& path) {
    file_ptr file(std::fopen(path.c_str(), "rb"));
    if (!file) return nullptr;
    return x509_ptr(PEM_read_X509(file.get(), nullptr, nullptr, nullptr));
}

pkey_ptr read_key(const fs::path& path) {
    file_ptr file(std::fopen(path.c_str(), "rb"));
    if (!file) return nullptr;
    return pkey_ptr(PEM_read_PrivateKey(file.get(), nullptr, nullptr, nullptr));
}

bool still_usable(const fs::path& cert_path, const fs::path& key_path) {
    auto cert = read_certificate(cert_path);
    auto key = read_key(key_path);
    if (!cert || !key) return false;
    // Both files may be readable and still not belong together, for instance when a new key was
    // stored but its certificate was not.
    if (X509_check_private_key(cert.get(), key.get()) != 1) return false;
    if (X509_check_ip_asc(cert.get(), "127.0.0.1", 0) != 1) return false;
    // A certificate valid for 397 days is replaced from day 383 on, when 14 days or fewer remain.
    // The comparison returns 0 for a date it can't read, which counts as not usable.
    std::time_t soon = std::time(nullptr) + k_renew_before;
    return X509_cmp_time(X509_get0_notAfter(cert.get()), &soon) > 0;
}

bool add_extension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate is given as both issuer and subject because it signs itself. The key
    // identifier "hash" is computed from the subject's public key, so that key must be set before
    // extensions are added.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) return false;
    // The certificate takes a copy of the extension, so this one is freed whether or not adding it
    // worked.
    bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

result<x509_ptr> make_certificate(EVP_PKEY* key) {
    x509_ptr cert(X509_new());
    if (!cert) return fail("out of memory");
    // Versions count from zero, so 2 means version 3, the one that allows extensions.
    X509_set_version(cert.get(), 2);
    BIGNUM* serial = BN_new();
    // At most 127 random bits keep the serial positive and make it differ between successive
    // certificates, which otherwise carry the same names.
    BN_rand(serial, 127, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY);
    BN_to_ASN1_INTEGER(serial, X509_get_serialNumber(cert.get()));
    BN_free(serial);
    // Starting five minutes in the past lets a client whose clock runs slightly behind accept the
    // certificate at once.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -300);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), static_cast<long>(k_valid_days) * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Halvera One"), -1, -1,
                               0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(cert.get(), name);
    // A server certificate for this one address and nothing else: it can sign no other certificate.
    bool ok = add_extension(cert.get(), NID_basic_constraints, "critical,CA:FALSE") &&
              add_extension(cert.get(), NID_key_usage, "critical,digitalSignature") &&
              add_extension(cert.get(), NID_ext_key_usage, "serverAuth") &&
              add_extension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1") &&
              add_extension(cert.get(), NID_subject_key_identifier, "hash");
    if (!ok) return fail("could not describe the certificate");
    // Signing comes last because the signature covers every field set above; a later change would
    // make it invalid.
    if (X509_sign(cert.get(), key, EVP_sha256()) == 0) return fail("could not sign the certificate");
    return cert;
}

// Writes beside the target and renames, so that a reader never sees half a file.
template <typename Write>
result<void> write_file(const fs::path& path, mode_t mode, Write&& write) {
    // The new file lies in the target's own folder, "cert.pem.new" beside "cert.pem", because a
    // rename replaces a file in one step only within one file system.
    auto temporary = path;
    temporary += ".new";
    ::unlink(temporary.c_str());
    // O_EXCL insists on creating the file, so a leftover from an interrupted run has to be removed
    // first. The mode applies from creation, so the key is never briefly readable by others.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return fail("cannot write " + temporary.string() + ": " + std::strerror(errno));
    ::fchmod(fd, mode);
    // From here the stream owns the descriptor and closes it; a separate close is right only when
    // fdopen fails.
    file_ptr file(::fdopen(fd, "wb"));
    if (!file) {
        ::close(fd);
        return fail("cannot write " + temporary.string());
    }
    // The order matters: fflush hands the buffered bytes to the kernel, and fsync then puts them
    // on disk. Renaming before that could leave an empty file under the final name after a crash.
    bool ok = write(file.get()) && std::fflush(file.get()) == 0 && ::fsync(fd) == 0;
    file.reset();
    // On failure the temporary file is removed and the previous target stays as it was.
    if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return fail("cannot write " + path.string() + ": " + std::strerror(errno));
    }
    return {};
}

} // namespace

result<tls_files> ensure_certificate(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return fail("cannot create the data folder " + folder.string() + ": " + ec.message());
    ::chmod(folder.c_str(), 0700);

    tls_files files{folder / "cert.pem", folder / "key.pem", false};
    if (still_usable(files.certificate, files.private_key)) {
        ::chmod(files.private_key.c_str(), 0600);
        return files;
    }

    pkey_ptr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    if (!key) return fail("could not make a key pair for the certificate");
    HALVERA_TRY_ASSIGN(auto cert, make_certificate(key.get()));

    HALVERA_TRY(write_file(files.private_key, 0600, [&](FILE* out) {
        return PEM_write_PrivateKey(out, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    }));
    HALVERA_TRY(write_file(files.certificate, 0644, [&](FILE* out) { return PEM_write_X509(out, cert.get()) == 1; }));
    files.created = true;
    return files;
}

} // namespace halvera::chat
