#pragma once

// The parts of the start-up sequence that are the same on every platform: building the
// description on a thread with a large stack, and how each failure ends the process.
//
// main.cpp, in order: create the platform application (with its standard menu), register the
// open-externally facility, then the native dialogs, then the command handler; then
// build_description_on_dedicated_thread(); then build and run the application. Any failure:
// report_startup_failure() and return startup_failure::exit_status().

#include <cstddef>
#include <functional>
#include <string>

#include "halvera/core/application.hpp"
#include "halvera/core/asset_table.hpp"
#include "halvera/result.hpp"
#include "halvera/core/services.hpp"

namespace halvera {

inline constexpr std::size_t description_stack_size = std::size_t{8} * 1024 * 1024;

enum class startup_stage {
    thread_creation, // the description thread could not be created
    description,     // building the description failed
    run,             // building or running the application failed
};

struct startup_failure {
    startup_stage stage = startup_stage::run;
    std::string detail;

    // "unable to create thread with 8MiB stack", "failed to create the application description: ...",
    // "error while running Ostrand One: ...".
    [[nodiscard]] std::string message() const;
    // Every start-up failure ends the process with status 101.
    [[nodiscard]] int exit_status() const noexcept { return 101; }
};

[[nodiscard]] inline startup_failure run_failure(std::string error_text) {
    return startup_failure{startup_stage::run, std::move(error_text)};
}

// Runs work on a new thread with the given stack size and joins it.
[[nodiscard]] result<void, startup_failure> run_on_dedicated_thread(std::size_t stack_size,
                                                                    const std::function<void()>& work);

[[nodiscard]] result<application_description, startup_failure>
build_description_on_dedicated_thread(const asset_table& assets, std::size_t stack_size = description_stack_size);

// Writes message() and a line break.
void report_startup_failure(const startup_failure& failure, error_sink& sink);

} // namespace halvera
