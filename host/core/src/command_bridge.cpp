/*
 * Answers the page's calls. handle_message and invoke_text turn JSON text into a call and wrap the
 * reply so that results go back as text; both lead to invoke, which checks the caller, the
 * command's existence, the grant and the arguments, in that order. The first check that fails
 * answers with its error and ends the call. Once they have passed, the handler from the command
 * table takes over and gives the answer itself, possibly later.
 */
#include "halvera/core/command_bridge.hpp"

#include <algorithm>

#include "command_table.hpp"
#include "halvera/private_origin.hpp"

namespace halvera {
namespace {

using json = nlohmann::json;

// The decoder's reason for a value that is not a string, worded as the page's other host
// errors are: what was found, then what was expected.
std::string not_a_string_reason(const json& value) {
    // Only booleans and numbers are spelled out, so the strict dump() used here never meets text
    // with invalid UTF-8, on which it would throw.
    const std::string found = [&]() -> std::string {
        switch (value.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "boolean `" + value.dump() + "`";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned: return "integer `" + value.dump() + "`";
        case json::value_t::number_float: return "floating point `" + value.dump() + "`";
        case json::value_t::array: return "sequence";
        case json::value_t::object: return "map";
        case json::value_t::binary: return "byte array";
        default: return "value";
        }
    }();
    // For the number 42 this gives "invalid type: integer `42`, expected a string".
    return "invalid type: " + found + ", expected a string";
}

// A required string argument, or the bridge's error text for it.
result<std::string, std::string> string_argument(std::string_view command, const json& args, std::string_view key) {
    const auto found = args.find(key);
    if (found == args.end()) {
        return unexpected{"command " + std::string(command) + " missing required key " + std::string(key)};
    }
    // A key that is present with the value null is not missing: it gets this far and is reported
    // as "invalid type: null, expected a string".
    if (!found->is_string()) {
        return unexpected{"invalid args `" + std::string(key) + "` for command `" + std::string(command) +
                          "`: " + not_a_string_reason(*found)};
    }
    return found->get<std::string>();
}

std::string dump(const json& value) {
    // Replies carry texts that came from outside (paths, errors); never let an odd byte throw.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Adapts a text reply to the JSON reply that invoke expects. A result is serialised, so null
// arrives as the text null and a string arrives with its quotes; an error passes through as plain
// text, without JSON quoting.
command_reply text_reply(command_text_reply done) {
    return [done = std::move(done)](result<json, std::string> outcome) {
        if (outcome) {
            done(dump(*outcome));
        } else {
            done(unexpected{std::move(outcome).error()});
        }
    };
}

// Label and command must match within the same grant. Several grants for one window add up, and an
// empty list allows nothing.
bool is_granted(const std::vector<permission_grant>& grants, std::string_view window_label, std::string_view name) {
    return std::any_of(grants.begin(), grants.end(), [&](const permission_grant& grant) {
        return grant.window_label == window_label &&
               std::find(grant.commands.begin(), grant.commands.end(), name) != grant.commands.end();
    });
}

// Every required argument of the row, in its order, or the bridge's text for the first one that
// is missing or not a string.
result<commands::arguments, std::string> decode_arguments(const commands::command_spec& spec, const json& args) {
    // Slots past the row's argument count stay empty strings: secret_has fills decoded[0] and
    // leaves decoded[1] empty.
    commands::arguments decoded;
    for (std::size_t i = 0; i < spec.argument_count(); ++i) {
        HALVERA_TRY_ASSIGN(decoded[i], string_argument(spec.name, args, spec.keys[i]));
    }
    return decoded;
}

} // namespace

// Read from the table, so a new by_grant row joins the default grant without a change here.
// Facility rows are left out because invoke never looks for them in a grant.
permission_grant default_permission_grant() {
    permission_grant grant;
    grant.window_label = "main";
    for (const commands::command_spec& spec : commands::table()) {
        if (spec.governed == commands::access::by_grant) grant.commands.emplace_back(spec.name);
    }
    return grant;
}

std::string foreign_caller_error(std::string_view command) {
    return "Command " + std::string(command) + " not allowed outside the main frame of " +
           std::string(private_origin::origin);
}

command_bridge::command_bridge(command_services services, std::vector<permission_grant> grants)
    : m_services(services), m_grants(std::move(grants)) {}

// Tells only whether the command exists and its service is present. Caller and grant are not
// considered, so invoke may still refuse a command that is offered.
bool command_bridge::offers(std::string_view name) const noexcept {
    const commands::command_spec* spec = commands::find(name);
    return spec != nullptr && commands::is_available(m_services, spec->needs);
}

void command_bridge::invoke(const call_source& source, std::string_view command, const json& args,
                            command_reply done) const {
    const std::string name(command);

    // The caller first: a frame from elsewhere learns nothing, not even which commands exist.
    if (!source.is_main_frame || source.origin != private_origin::origin) {
        done(unexpected{foreign_caller_error(name)});
        return;
    }

    const commands::command_spec* spec = commands::find(name);
    // A command without its service gets the same answer as an unknown name. The handlers rely on
    // this test, since they dereference the service pointer without one of their own.
    if (spec == nullptr || !commands::is_available(m_services, spec->needs)) {
        done(unexpected{"Command " + name + " not found"});
        return;
    }

    // Facility rows pass without a grant; for them the caller check above is what decides.
    if (spec->governed == commands::access::by_grant && !is_granted(m_grants, source.window_label, name)) {
        done(unexpected{"Command " + name + " not allowed by ACL"});
        return;
    }

    // Null stands for no arguments: a command without keys then runs, and one with keys reports
    // its first key as missing.
    static const json no_arguments = json::object();
    const json& arguments = args.is_null() ? no_arguments : args;
    if (!arguments.is_object()) {
        done(unexpected{"invalid args for command `" + name + "`: expected a JSON object"});
        return;
    }

    result<commands::arguments, std::string> decoded = decode_arguments(*spec, arguments);
    if (!decoded) {
        done(unexpected{std::move(decoded).error()});
        return;
    }
    // A handler may answer after invoke has returned, when done and the decoded arguments no
    // longer exist, so it must copy or move whatever it keeps for later.
    spec->run(m_services, *decoded, done);
}

void command_bridge::invoke_text(const call_source& source, std::string_view command, std::string_view args_json,
                                 command_text_reply done) const {
    command_reply as_text = text_reply(std::move(done));
    // Empty text is not valid JSON, so it is taken as null, meaning no arguments, before the
    // parser would reject it.
    if (args_json.empty()) {
        invoke(source, command, json(nullptr), std::move(as_text));
        return;
    }
    const json args = json::parse(args_json, nullptr, false);
    if (args.is_discarded()) {
        // Parse after the caller check, so a foreign frame gets the same answer as always.
        invoke(source, command, json::array(), std::move(as_text));
        return;
    }
    invoke(source, command, args, std::move(as_text));
}

void command_bridge::handle_message(const call_source& source, std::string_view message_json,
                                    command_text_reply done) const {
    const json message = json::parse(message_json, nullptr, false);
    // The order matters: contains() has to come before the subscript, because reading an absent
    // key from a const JSON object is undefined.
    if (message.is_discarded() || !message.is_object() || !message.contains("command") ||
        !message["command"].is_string()) {
        done(unexpected{std::string("malformed command message: expected {\"command\": name, \"args\": {...}}")});
        return;
    }
    const std::string command = message["command"].get<std::string>();
    // An absent "args" and an explicit null mean the same to invoke.
    const json args = message.contains("args") ? message["args"] : json(nullptr);
    command_reply as_text = text_reply(std::move(done));
    invoke(source, command, args, std::move(as_text));
}

} // namespace halvera
