// Any bytes as the arguments of a bridge call (and as a whole page message): the bridge must
// answer every call exactly once, with valid JSON or an error text, and never throw.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "halvera/core/command_bridge.hpp"
#include "service_fakes.hpp"

namespace {

// The last name stands for a command the bridge does not know, so that path is exercised too.
constexpr std::string_view names[] = {
    "secret_has",
    "secret_set",
    "secret_delete",
    "log_error",
    "choose_agent_executable",
    "choose_working_folder",
    "facility:open-externally",
    "facility:message",
    "facility:confirm",
    "unknown",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte chooses the command, so empty input has nothing to run.
    if (size == 0) return 0;
    halvera::testing::fake_secret_store secrets;
    halvera::testing::fake_picker pickers;
    halvera::testing::recording_sink errors;
    halvera::testing::recording_opener opener;
    halvera::testing::fake_dialogs dialogs;
    const halvera::command_bridge bridge({&secrets, &pickers, &errors, &opener, &dialogs});
    const halvera::call_source page{"main", true, "halvera://app"};

    // With ten names, a first byte of 23 gives index 3, "log_error"; the remaining bytes are the
    // arguments.
    const std::string_view command = names[data[0] % std::size(names)];
    const std::string_view args(reinterpret_cast<const char*>(data + 1), size - 1);

    int answers = 0;
    const auto check = [&](halvera::result<std::string, std::string> reply) {
        ++answers;
        // With exceptions off, bad JSON comes back as a discarded value. Error replies are counted
        // but not parsed.
        if (reply && nlohmann::json::parse(*reply, nullptr, false).is_discarded()) std::abort();
    };
    bridge.invoke_text(page, command, args, check);
    // The fakes may hold an answer back, so pending ones are finished before the count is checked.
    // Using the input as the picked path sends arbitrary bytes towards the JSON reply.
    if (pickers.pending)
        pickers.close(halvera::picked_item{halvera::picked_item::location::local_path, std::string(args)});
    // The slot is emptied before its callback runs, so the second half cannot find and call it
    // again.
    if (dialogs.pending_message) std::exchange(dialogs.pending_message, nullptr)();
    if (dialogs.pending_confirmation) std::exchange(dialogs.pending_confirmation, nullptr)(true);
    // Catches a lost answer as well as a repeated one.
    if (answers != 1) std::abort();

    // Second half: the same bytes as a whole message, with the count restarted. Pending work now
    // ends the other way, with no item picked and the confirmation refused.
    answers = 0;
    bridge.handle_message(page, args, check);
    if (pickers.pending) pickers.close(std::nullopt);
    if (dialogs.pending_message) std::exchange(dialogs.pending_message, nullptr)();
    if (dialogs.pending_confirmation) std::exchange(dialogs.pending_confirmation, nullptr)(false);
    if (answers != 1) std::abort();
    return 0;
}
