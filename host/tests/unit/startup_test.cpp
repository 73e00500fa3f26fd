// The start-up pieces of the core: the description, its dedicated thread, and how each
// failure ends the process.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include "fixture_tables.hpp"
#include "halvera/core/startup.hpp"
#include "service_fakes.hpp"

namespace {

using halvera::startup_failure;
using halvera::startup_stage;

TEST(Startup, each_failure_has_its_message_and_ends_the_process_with_status_101) {
    // The thread row shows that its message is fixed text and leaves out the system's detail,
    // while the other two append theirs after a colon.
    const std::vector<std::pair<startup_failure, std::string>> cases = {
        {{startup_stage::thread_creation, "Resource temporarily unavailable"},
         "unable to create thread with 8MiB stack"},
        {{startup_stage::description, "no entry document"},
         "failed to create the application description: no entry document"},
        {halvera::run_failure("the display could not be opened"),
         "error while running Ostrand One: the display could not be opened"},
    };
    for (const auto& [failure, message] : cases) {
        EXPECT_EQ(failure.message(), message);
        EXPECT_EQ(failure.exit_status(), 101);
        // A new sink for each row, so written holds the output of this failure alone.
        halvera::testing::recording_sink sink;
        halvera::report_startup_failure(failure, sink);
        EXPECT_EQ(sink.written, message + "\n"); // one line
    }
}

TEST(Startup, the_description_is_built_on_a_thread_with_at_least_an_8_mib_stack) {
    // Starts at 0 so that the size check fails if the callable never runs.
    std::size_t stack = 0;
    pthread_t builder{};
    // The callable writes to locals of this test, which are read straight after the call. The test
    // therefore relies on the call returning only once the thread has finished.
    const auto ran = halvera::run_on_dedicated_thread(halvera::description_stack_size, [&] {
        builder = pthread_self();
        pthread_attr_t attributes;
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, &stack);
        pthread_attr_destroy(&attributes);
    });
    ASSERT_TRUE(ran.has_value());
    // A lower bound, because the system may give a thread more stack than was asked for.
    EXPECT_GE(stack, std::size_t{8} * 1024 * 1024);
    // Shows that the callable did not simply run on the calling thread.
    EXPECT_FALSE(pthread_equal(builder, pthread_self()));
}

// A stack of 2^62 bytes cannot be mapped, so creating the thread fails. The message still says
// 8MiB because it does not depend on the size requested.
TEST(Startup, a_thread_that_cannot_be_created_is_a_thread_creation_failure) {
    const auto ran =
        halvera::build_description_on_dedicated_thread(halvera::fixture::site_table(), std::size_t{1} << 62);
    ASSERT_FALSE(ran.has_value());
    EXPECT_EQ(ran.error().stage, startup_stage::thread_creation);
    EXPECT_EQ(ran.error().message(), "unable to create thread with 8MiB stack");
}

TEST(Startup, a_table_without_entry_document_fails_the_description) {
    const auto built = halvera::build_description_on_dedicated_thread(halvera::fixture::no_entry_table());
    ASSERT_FALSE(built.has_value());
    // The stage shows that the thread did start and the work on it failed, which the same call
    // would otherwise report alike.
    EXPECT_EQ(built.error().stage, startup_stage::description);
    EXPECT_THAT(built.error().message(), ::testing::StartsWith("failed to create the application description: "));
}

TEST(Startup, the_description_holds_identity_window_policy_table_and_grant) {
    const auto built = halvera::build_description_on_dedicated_thread(halvera::fixture::site_table());
    ASSERT_TRUE(built.has_value());
    // A reference into built, valid only because the ASSERT above stopped the test on failure.
    const halvera::application_description& d = *built;
    EXPECT_EQ(d.identity.product_name, "Halvera One");
    EXPECT_EQ(d.identity.version, "0.1.0");
    EXPECT_EQ(d.identity.bundle_identifier, "com.brightkeel.halveraone");
    EXPECT_EQ(d.window.label, "main");
    EXPECT_EQ(d.window.title, "Halvera One");
    EXPECT_EQ(d.window.inner_size.width, 1280);
    EXPECT_EQ(d.window.inner_size.height, 860);
    EXPECT_EQ(d.window.minimum_inner_size.width, 880);
    EXPECT_EQ(d.window.minimum_inner_size.height, 600);
    EXPECT_EQ(d.window.start_address, "halvera://app/");
    EXPECT_EQ(d.window.background.red, 247);
    EXPECT_EQ(d.window.background.green, 247);
    EXPECT_EQ(d.window.background.blue, 247);
    EXPECT_EQ(d.window.background.alpha, 255);
    EXPECT_EQ(d.window.file_drops, halvera::file_drop_handling::page);
    EXPECT_EQ(d.security_policy, halvera::configured_security_policy);
    // Compares addresses: the description points at the generated table and holds no copy, so the
    // table must outlive it.
    EXPECT_EQ(d.assets, &halvera::fixture::site_table());
    EXPECT_EQ(d.grant.window_label, "main");
    // Only the number is checked, so granting or withdrawing a command means changing it here.
    EXPECT_EQ(d.grant.commands.size(), 6u);
}

} // namespace
