#include "halvera/core/command_bridge.hpp"

#include <algorithm>

#include "halvera/core/commands.hpp"
#include "halvera/core/private_origin.hpp"

namespace halvera {
namespace {

using json = nlohmann::json;
using reply_value = result<json, std::string>;

// The decoder's reason for a value that is not a string, worded as the page's other host
// errors are: what was found, then what was expected.
std::string not_a_string_reason(const json& value) {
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
    return "invalid type: " + found + ", expected a string";
}

// A required string argument, or the bridge's error text for it.
result<std::string, std::string> string_argument(std::string_view command, const json& args, std::string_view key) {
    const auto found = args.find(key);
    if (found == args.end()) {
        return unexpected{"command " + std::string(command) + " missing required key " + std::string(key)};
    }
    if (!found->is_string()) {
        return unexpected{"invalid args `" + std::string(key) + "` for command `" + std::string(command) +
                          "`: " + not_a_string_reason(*found)};
    }
    return found->get<std::string>();
}

reply_value keychain_reply(const result<void, keychain_error>& outcome) {
    if (!outcome) return unexpected{outcome.error().text()};
    return json(nullptr);
}

std::string dump(const json& value) {
    // Replies carry texts that came from outside (paths, errors); never let an odd byte throw.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

command_reply text_reply(command_text_reply done) {
    return [done = std::move(done)](result<json, std::string> outcome) {
        if (outcome) {
            done(dump(*outcome));
        } else {
            done(unexpected{std::move(outcome).error()});
        }
    };
}

bool is_command(std::string_view name) {
    return std::find(command_names.begin(), command_names.end(), name) != command_names.end();
}

} // namespace

permission_grant default_permission_grant() {
    permission_grant grant;
    grant.window_label = "main";
    for (const std::string_view name : command_names) grant.commands.emplace_back(name);
    return grant;
}

std::string foreign_caller_error(std::string_view command) {
    return "Command " + std::string(command) + " not allowed outside the main frame of " +
           std::string(private_origin::origin);
}

command_bridge::command_bridge(command_services services, std::vector<permission_grant> grants)
    : m_services(services), m_grants(std::move(grants)) {}

bool command_bridge::offers(std::string_view name) const noexcept {
    if (name == "secret_has" || name == "secret_set" || name == "secret_delete") return m_services.secrets != nullptr;
    if (name == "log_error") return m_services.errors != nullptr;
    if (name == "choose_agent_executable" || name == "choose_working_folder") return m_services.pickers != nullptr;
    if (name == open_externally_request) return m_services.opener != nullptr;
    if (name == message_request || name == confirm_request) return m_services.dialogs != nullptr;
    return false;
}

void command_bridge::invoke(const call_source& source, std::string_view command, const json& args,
                            command_reply done) const {
    const std::string name(command);

    // The caller first: a frame from elsewhere learns nothing, not even which commands exist.
    if (!source.is_main_frame || source.origin != private_origin::origin) {
        done(unexpected{foreign_caller_error(name)});
        return;
    }

    if (!offers(name)) {
        done(unexpected{"Command " + name + " not found"});
        return;
    }

    if (is_command(name)) {
        const bool granted = std::any_of(m_grants.begin(), m_grants.end(), [&](const permission_grant& grant) {
            return grant.window_label == source.window_label &&
                   std::find(grant.commands.begin(), grant.commands.end(), name) != grant.commands.end();
        });
        if (!granted) {
            done(unexpected{"Command " + name + " not allowed by ACL"});
            return;
        }
    }

    static const json no_arguments = json::object();
    const json& arguments = args.is_null() ? no_arguments : args;
    if (!arguments.is_object()) {
        done(unexpected{"invalid args for command `" + name + "`: expected a JSON object"});
        return;
    }

    if (name == "choose_agent_executable" || name == "choose_working_folder") {
        const pick_kind kind = name == "choose_agent_executable" ? pick_kind::file : pick_kind::folder;
        choose_path(*m_services.pickers, kind, [done](std::optional<std::string> path) {
            done(path ? json(std::move(*path)) : json(nullptr));
        });
        return;
    }

    // The remaining commands all take string arguments, decoded in the order they are declared.
    const auto first_key = [&]() -> std::string_view {
        if (name == "log_error" || name == message_request || name == confirm_request) return "message";
        if (name == open_externally_request) return "url";
        return "id";
    }();
    result<std::string, std::string> first = string_argument(name, arguments, first_key);
    if (!first) {
        done(unexpected{std::move(first).error()});
        return;
    }

    if (name == "secret_has") {
        const result<bool, keychain_error> has = secret_has(*m_services.secrets, *first);
        done(has ? reply_value(json(*has)) : reply_value(unexpected{has.error().text()}));
    } else if (name == "secret_set") {
        result<std::string, std::string> value = string_argument(name, arguments, "value");
        if (!value) {
            done(unexpected{std::move(value).error()});
            return;
        }
        done(keychain_reply(secret_set(*m_services.secrets, *first, *value)));
    } else if (name == "secret_delete") {
        done(keychain_reply(secret_delete(*m_services.secrets, *first)));
    } else if (name == "log_error") {
        log_error(*m_services.errors, *first);
        done(json(nullptr));
    } else if (name == open_externally_request) {
        const result<void> opened = open_externally(*m_services.opener, *first);
        done(opened ? reply_value(json(nullptr)) : reply_value(unexpected{opened.error().message}));
    } else if (name == message_request) {
        m_services.dialogs->show_message(std::move(*first), [done] { done(json(nullptr)); });
    } else {
        m_services.dialogs->ask_confirmation(std::move(*first), [done](bool confirmed) { done(json(confirmed)); });
    }
}

void command_bridge::invoke_text(const call_source& source, std::string_view command, std::string_view args_json,
                                 command_text_reply done) const {
    command_reply as_text = text_reply(std::move(done));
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
    if (message.is_discarded() || !message.is_object() || !message.contains("command") ||
        !message["command"].is_string()) {
        done(unexpected{std::string("malformed command message: expected {\"command\": name, \"args\": {...}}")});
        return;
    }
    const std::string command = message["command"].get<std::string>();
    const json args = message.contains("args") ? message["args"] : json(nullptr);
    command_reply as_text = text_reply(std::move(done));
    invoke(source, command, args, std::move(as_text));
}

} // namespace halvera
