/*
 * Holds the table of commands and the handlers its rows point to. A handler passes the decoded
 * arguments to a core function or a dialog service and turns the outcome into null, a boolean, a
 * path or an error text for done. It uses its service pointer unchecked, so is_available must have
 * accepted the row's service first. The secret, log and open handlers answer before they return;
 * the pickers and dialogs answer through a callback.
 */
#include "command_table.hpp"

#include <optional>
#include <utility>

#include "halvera/core/commands.hpp"

namespace halvera::commands {
namespace {

using json = nlohmann::json;

void answer_keychain(const command_reply& done, const result<void, keychain_error>& outcome) {
    if (outcome) {
        done(json(nullptr));
    } else {
        done(unexpected{outcome.error().text()});
    }
}

// A missing item is a normal answer, false. A keychain failure, or a password that is not valid
// UTF-8, is an error.
void run_secret_has(const command_services& services, arguments& args, const command_reply& done) {
    const result<bool, keychain_error> has = secret_has(*services.secrets, args[0]);
    if (has) {
        done(json(*has));
    } else {
        done(unexpected{has.error().text()});
    }
}

void run_secret_set(const command_services& services, arguments& args, const command_reply& done) {
    answer_keychain(done, secret_set(*services.secrets, args[0], args[1]));
}

// Deleting an item that does not exist also answers null, because secret_delete counts no_entry as
// success.
void run_secret_delete(const command_services& services, arguments& args, const command_reply& done) {
    answer_keychain(done, secret_delete(*services.secrets, args[0]));
}

// The sink reports no outcome, so the page gets null whether or not the line could be written.
void run_log_error(const command_services& services, arguments& args, const command_reply& done) {
    log_error(*services.errors, args[0]);
    done(json(nullptr));
}

// With the kind as a template argument, each instantiation is a plain function that fits the
// handler pointer.
template <pick_kind kind>
void run_choose(const command_services& services, arguments&, const command_reply& done) {
    // The callback holds its own copy of done because the panel closes after this function has
    // returned. A cancelled panel and a picked item that is not a local path both answer null.
    choose_path(*services.pickers, kind,
                [done](std::optional<std::string> path) { done(path ? json(std::move(*path)) : json(nullptr)); });
}

// An address refused by the core's check and a failure of the opener reach the page the same way,
// as an error text.
void run_open_externally(const command_services& services, arguments& args, const command_reply& done) {
    const result<void> opened = open_externally(*services.opener, args[0]);
    if (opened) {
        done(json(nullptr));
    } else {
        done(unexpected{opened.error().message});
    }
}

void run_message(const command_services& services, arguments& args, const command_reply& done) {
    // The arguments were decoded for this call alone, so the text can be moved out of them.
    services.dialogs->show_message(std::move(args[0]), [done] { done(json(nullptr)); });
}

void run_confirm(const command_services& services, arguments& args, const command_reply& done) {
    services.dialogs->ask_confirmation(std::move(args[0]), [done](bool confirmed) { done(json(confirmed)); });
}

// The order of the rows is the order of the default grant, and the order of the keys fixes the
// argument index: for secret_set, args[0] is the id and args[1] the value. Names must be unique,
// since find stops at the first match. A further row needs the array size raised with it.
constexpr std::array<command_spec, 9> rows = {{
    {"secret_has", service::secrets, access::by_grant, {"id"}, run_secret_has},
    {"secret_set", service::secrets, access::by_grant, {"id", "value"}, run_secret_set},
    {"secret_delete", service::secrets, access::by_grant, {"id"}, run_secret_delete},
    {"log_error", service::errors, access::by_grant, {"message"}, run_log_error},
    {"choose_agent_executable", service::pickers, access::by_grant, {}, run_choose<pick_kind::file>},
    {"choose_working_folder", service::pickers, access::by_grant, {}, run_choose<pick_kind::folder>},
    {open_externally_request, service::opener, access::facility, {"url"}, run_open_externally},
    {message_request, service::dialogs, access::facility, {"message"}, run_message},
    {confirm_request, service::dialogs, access::facility, {"message"}, run_confirm},
}};

} // namespace

// The rows have static storage, so this span and the pointers from find stay valid for the whole
// run.
std::span<const command_spec> table() noexcept { return rows; }

const command_spec* find(std::string_view name) noexcept {
    for (const command_spec& row : rows) {
        if (row.name == name) return &row;
    }
    return nullptr;
}

bool is_available(const command_services& services, service needed) noexcept {
    switch (needed) {
    case service::secrets: return services.secrets != nullptr;
    case service::pickers: return services.pickers != nullptr;
    case service::errors: return services.errors != nullptr;
    case service::opener: return services.opener != nullptr;
    case service::dialogs: return services.dialogs != nullptr;
    }
    // Reached only by a value outside the enumeration, which counts as unavailable.
    return false;
}

} // namespace halvera::commands
