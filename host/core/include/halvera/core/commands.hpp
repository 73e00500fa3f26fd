#pragma once

// The six commands of the host, as plain functions over the service interfaces. The bridge
// decodes arguments and calls these; their rules hold on every platform.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "halvera/core/keychain_error.hpp"
#include "halvera/result.hpp"
#include "halvera/core/services.hpp"

namespace halvera {

// Fixed, and deliberately not the bundle identifier.
inline constexpr std::string_view keychain_service = "com.brightkeel.ostrandone";
inline constexpr std::string_view webview_error_prefix = "[halvera:webview] ";

// True when an item exists and its data is UTF-8 text; false when none exists. The secret itself
// never leaves this function.
[[nodiscard]] result<bool, keychain_error> secret_has(secret_store& store, std::string_view id);
[[nodiscard]] result<void, keychain_error> secret_set(secret_store& store, std::string_view id, std::string_view value);
// Deleting what is not there succeeds.
[[nodiscard]] result<void, keychain_error> secret_delete(secret_store& store, std::string_view id);

// Writes prefix + message + "\n" in one piece, the message as received.
void log_error(error_sink& sink, std::string_view message);

// Opens the panel and answers the picked local path as UTF-8 text (ill-formed bytes replaced),
// or nullopt on cancel or when the pick is not a local path.
void choose_path(picker& pickers, pick_kind kind, std::function<void(std::optional<std::string>)> done);

// The open-externally facility's address filter: ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+
// (\w is ASCII letters, digits and '_'; '.' is anything but a line feed).
[[nodiscard]] bool address_may_open_externally(std::string_view address) noexcept;

// Hands the address to the system's default handler when the filter accepts it.
[[nodiscard]] result<void> open_externally(external_opener& opener, std::string_view address);

} // namespace halvera
