/*
 * Runs work on a thread with a chosen stack size, waits for it, and reports how it went. The
 * application description is built this way: the thread fills a local of the waiting caller, which
 * reads it after the join. Failures carry a stage, which picks the wording of the line finally
 * written to the sink.
 */
#include "halvera/core/startup.hpp"

#include <pthread.h>

#include <cstring>
#include <optional>

namespace halvera {
namespace {

void* run_work(void* work) {
    // Nothing may unwind out of a thread entry point: a throwing builder ends as a failure.
    try {
        (*static_cast<const std::function<void()>*>(work))();
    } catch (...) {
        // Any non-null pointer would do as the failure mark; this one is the address of the
        // caller's function, so it cannot be null.
        return work;
    }
    return nullptr;
}

} // namespace

std::string startup_failure::message() const {
    switch (stage) {
    case startup_stage::thread_creation: return "unable to create thread with 8MiB stack";
    case startup_stage::description: return "failed to create the application description: " + detail;
    case startup_stage::run: return "error while running Ostrand One: " + detail;
    }
    return detail;
}

result<void, startup_failure> run_on_dedicated_thread(std::size_t stack_size, const std::function<void()>& work) {
    const auto creation_failed = [](int code) {
        // The pthread calls return their error code rather than setting errno, so the code is
        // passed in.
        return unexpected{startup_failure{startup_stage::thread_creation, std::strerror(code)}};
    };
    pthread_attr_t attributes;
    if (const int code = pthread_attr_init(&attributes); code != 0) return creation_failed(code);
    if (const int code = pthread_attr_setstacksize(&attributes, stack_size); code != 0) {
        pthread_attr_destroy(&attributes);
        return creation_failed(code);
    }
    pthread_t thread{};
    // Passing the address of work is enough: the join below keeps the caller's function alive
    // until the thread is done with it. The cast only satisfies the void* parameter, and run_work
    // restores the const.
    const int code = pthread_create(&thread, &attributes, run_work, const_cast<std::function<void()>*>(&work));
    pthread_attr_destroy(&attributes);
    if (code != 0) return creation_failed(code);

    void* outcome = nullptr;
    pthread_join(thread, &outcome);
    if (outcome != nullptr) {
        return unexpected{
            startup_failure{startup_stage::description, "the description thread ended with an exception"}};
    }
    return {};
}

result<application_description, startup_failure> build_description_on_dedicated_thread(const asset_table& assets,
                                                                                       std::size_t stack_size) {
    std::optional<result<application_description>> built;
    // Success here means the lambda ran to its end, so built holds a result and may be
    // dereferenced below. That result can still be an error returned by the builder, which is
    // checked separately.
    HALVERA_TRY(run_on_dedicated_thread(stack_size, [&] { built.emplace(build_application_description(assets)); }));
    if (!built->has_value()) {
        return unexpected{startup_failure{startup_stage::description, std::move(*built).error().message}};
    }
    return std::move(*built).value();
}

void report_startup_failure(const startup_failure& failure, error_sink& sink) { sink.write(failure.message() + "\n"); }

} // namespace halvera
