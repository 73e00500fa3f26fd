/*
 * Checks ensure_certificate() against real files in a temporary folder: what a new pair looks
 * like, and when an existing pair is kept or replaced. The second test calls it three times on one
 * folder, so each call meets what the previous one left there.
 */
#include "certificate.hpp"

#include "service_process.hpp"

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <fstream>
#include <sys/stat.h>

namespace halvera::chat {
namespace {

using testing::temp_dir;

TEST(certificate, the_first_start_makes_a_certificate_for_127_0_0_1_with_a_private_key) {
    temp_dir dir;
    // Two nested levels that the test does not create itself, so the call has to make them.
    auto folder = dir.path() / "halvera-one" / "chat-service";
    auto files = ensure_certificate(folder);
    ASSERT_TRUE(files) << files.error().message;
    EXPECT_TRUE(files->created);
    EXPECT_EQ(files->certificate, folder / "cert.pem");
    EXPECT_EQ(files->private_key, folder / "key.pem");

    struct stat info {};
    ASSERT_EQ(::stat(files->private_key.c_str(), &info), 0);
    // The mask drops the file type bits; what remains must be read and write for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    FILE* in = std::fopen(files->certificate.c_str(), "rb");
    X509* cert = PEM_read_X509(in, nullptr, nullptr, nullptr);
    std::fclose(in);
    ASSERT_NE(cert, nullptr);
    // OpenSSL returns 1 for a match and 0 for none. The two checks after it show that another
    // address and the name "localhost" are not covered.
    EXPECT_EQ(X509_check_ip_asc(cert, "127.0.0.1", 0), 1);
    EXPECT_EQ(X509_check_ip_asc(cert, "10.0.0.1", 0), 0);
    EXPECT_EQ(X509_check_host(cert, "localhost", 0, 0, nullptr), 0);
    EXPECT_EQ(X509_check_ca(cert), 0); // it cannot vouch for any other certificate
    X509_free(cert);
}

TEST(certificate, a_later_start_reuses_the_pair_and_a_broken_pair_is_replaced) {
    temp_dir dir;
    auto first = ensure_certificate(dir.path());
    ASSERT_TRUE(first);
    auto original = testing::read_text(first->certificate);

    auto second = ensure_certificate(dir.path());
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->created);
    EXPECT_EQ(testing::read_text(second->certificate), original);

    // Only the key is damaged, yet the certificate must change too, since a certificate is of use
    // only with its own key.
    testing::write_text(dir.path() / "key.pem", "not a key");
    auto third = ensure_certificate(dir.path());
    ASSERT_TRUE(third);
    EXPECT_TRUE(third->created);
    EXPECT_NE(testing::read_text(third->certificate), original);
}

} // namespace
} // namespace halvera::chat
