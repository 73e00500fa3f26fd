// Halvera One: the start-up sequence, in its fixed order. Every failure ends the process through
// the core, with the same words and status on every platform.

#include "halvera/core/embedded_assets.hpp"
#include "halvera/core/startup.hpp"
#include "halvera/gtk/application.hpp"

// The table the window serves: the embedded client build. Only the window tests'
// fault-injection variant is built with a header that names another.
#ifdef HALVERA_SERVED_ASSET_HEADER
#include HALVERA_SERVED_ASSET_HEADER
#else
#define HALVERA_SERVED_ASSET_TABLE ::halvera::embedded_asset_table
#endif

int main(int argc, char** argv) {
    halvera::stderr_sink diagnostics;
    const auto fail_with = [&diagnostics](const halvera::startup_failure& failure) {
        halvera::report_startup_failure(failure, diagnostics);
        return failure.exit_status();
    };

    // 1. The application with the platform's defaults and its standard menu.
    auto created = halvera::gtk::application::create(halvera::gtk::parse_launch_arguments(argc, argv));
    if (!created) return fail_with(halvera::run_failure(created.error().message));
    halvera::gtk::application& app = *created.value();

    // 2. The two facilities, open-externally first; 3. the command handler.
    app.register_external_opener();
    app.register_native_dialogs();
    app.register_command_handler();

    // 4. The static description, on its own thread with a large stack.
    auto description = halvera::build_description_on_dedicated_thread(HALVERA_SERVED_ASSET_TABLE());
    if (!description) return fail_with(description.error());

    // 5-6. The window, then the event loop until the user quits.
    if (auto ran = app.run(description.value()); !ran) return fail_with(halvera::run_failure(ran.error().message));
    return 0;
}
