#pragma once

// The page's way into the host: a command name and a JSON object of named arguments in, a JSON
// result or an error text out. The bridge checks, in order: the caller (the private origin's main
// frame only), the name (exact, case-sensitive), the window's permission grant, the arguments;
// only then does a command run.
//
// Threading: call invoke on the UI thread. Most commands answer before invoke returns; the
// pickers and message boxes answer later, when their panel closes. Either way `done` is called
// exactly once.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "halvera/result.hpp"
#include "halvera/core/services.hpp"

namespace halvera {

// Requests of the page-side scripts of the two facilities (link clicks, alert and confirm). They
// are not part of the permission grant; the host honours them for the private origin's main frame
// when the platform provides the service.
inline constexpr std::string_view open_externally_request = "facility:open-externally"; // {url}
inline constexpr std::string_view message_request = "facility:message";                 // {message}
inline constexpr std::string_view confirm_request = "facility:confirm";                 // {message} -> bool

// Which commands the page of one window may call.
struct permission_grant {
    std::string window_label;
    std::vector<std::string> commands;
};

// Window `main` may call the six commands.
[[nodiscard]] permission_grant default_permission_grant();

// Who is calling, as the web view reports it.
struct call_source {
    std::string_view window_label = "main";
    bool is_main_frame = false;
    std::string_view origin; // the frame's security origin, e.g. "halvera://app"
};

// A null service means the platform does not offer it; its commands then answer "not found".
struct command_services {
    secret_store* secrets = nullptr;
    picker* pickers = nullptr;
    error_sink* errors = nullptr;
    external_opener* opener = nullptr;
    message_dialogs* dialogs = nullptr;
};

using command_reply = std::function<void(result<nlohmann::json, std::string>)>;
using command_text_reply = std::function<void(result<std::string, std::string>)>;

class command_bridge {
public:
    explicit command_bridge(command_services services,
                            std::vector<permission_grant> grants = {default_permission_grant()});

    void invoke(const call_source& source, std::string_view command, const nlohmann::json& args,
                command_reply done) const;

    // The same with the arguments as JSON text; the reply value is JSON text ("null", "true",
    // "\"/home/x\""). Unparsable or non-object arguments fail as invalid args.
    void invoke_text(const call_source& source, std::string_view command, std::string_view args_json,
                     command_text_reply done) const;

    // A page message as JSON text: {"command": name, "args": {...}}; "args" may be left out.
    void handle_message(const call_source& source, std::string_view message_json, command_text_reply done) const;

    // Whether the name is a command or facility request this host answers (services present).
    [[nodiscard]] bool offers(std::string_view name) const noexcept;

private:
    command_services m_services;
    std::vector<permission_grant> m_grants;
};

// The text answered to a call that is not from the private origin's main frame.
[[nodiscard]] std::string foreign_caller_error(std::string_view command);

} // namespace halvera
