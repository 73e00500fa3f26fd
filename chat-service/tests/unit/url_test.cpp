/*
 * Checks which base addresses is_loopback accepts: localhost in either letter case and complete
 * dotted addresses starting with 127.
 */
#include "url.hpp"

#include <gtest/gtest.h>

namespace halvera::chat {
namespace {

TEST(base_url, only_loopback_addresses_count_as_this_computer) {
    struct row {
        const char* address;
        bool loopback;
    };
    // The false rows come close on purpose: host names that merely begin like an address, three
    // parts instead of four, a part above 255, and a leading zero.
    for (const auto& r : std::initializer_list<row>{
             {"http://127.0.0.1:11434", true},
             {"http://127.255.3.9", true},
             {"http://localhost:1234", true},
             {"http://LOCALHOST", true},
             {"http://127.attacker.example", false},
             {"http://127.0.0.1.attacker.example", false},
             {"http://127.0.0.1.nip.io", false},
             {"http://127.0.0", false},
             {"http://127.0.0.256", false},
             {"http://127.0.0.01", false},
             {"http://128.0.0.1", false},
             {"http://localhost.example", false},
             {"http://10.0.0.5", false},
         }) {
        SCOPED_TRACE(r.address);
        auto url = parse_base_url(r.address);
        // Every row must parse, so a false answer comes from is_loopback and not from a rejected
        // address.
        ASSERT_TRUE(url) << url.error().message;
        EXPECT_EQ(url->is_loopback(), r.loopback);
    }
}

} // namespace
} // namespace halvera::chat
