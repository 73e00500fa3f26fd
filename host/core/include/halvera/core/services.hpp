#pragma once

// The small interfaces the commands run over. The platform layer implements them; the core keeps
// the rules (which service, how ids and paths are checked, what the page gets back).

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "halvera/core/keychain_error.hpp"
#include "halvera/result.hpp"

namespace halvera {

// Generic-password items by service and account. Calls may block (the system may ask the user
// for access); they run on whatever thread the bridge was called on.
class secret_store {
public:
    virtual ~secret_store() = default;

    // The item's password as stored, raw bytes (the core checks the encoding), or no_entry.
    [[nodiscard]] virtual result<std::string, keychain_error> read(std::string_view service,
                                                                   std::string_view account) = 0;
    // Creates the item or replaces its password.
    [[nodiscard]] virtual result<void, keychain_error> write(std::string_view service, std::string_view account,
                                                             std::string_view password) = 0;
    // no_entry when there was nothing to delete.
    [[nodiscard]] virtual result<void, keychain_error> remove(std::string_view service, std::string_view account) = 0;
};

enum class pick_kind { file, folder };

struct picked_item {
    enum class location { local_path, address };
    location where = location::local_path;
    // A local path as the file system spells it (any bytes), or the address when not local.
    std::string value;
};

// The native open panels. A picker must not block the UI thread: pick() returns at once and
// calls done exactly once, on the UI thread, when the panel closes (nullopt on cancel).
class picker {
public:
    virtual ~picker() = default;
    virtual void pick(pick_kind kind, std::function<void(std::optional<picked_item>)> done) = 0;
};

// Where page-reported errors go: standard error on the desktop.
class error_sink {
public:
    virtual ~error_sink() = default;
    // Writes the bytes as they are, in one piece.
    virtual void write(std::string_view bytes) = 0;
};

class stderr_sink final : public error_sink {
public:
    void write(std::string_view bytes) override;
};

// The system's default handler for addresses (browser, mail client, dialler).
class external_opener {
public:
    virtual ~external_opener() = default;
    [[nodiscard]] virtual result<void> open(std::string_view address) = 0;
};

// Native message boxes for the page's alert and confirm, when the platform offers them. Like the
// pickers, they answer later, through done, on the UI thread.
class message_dialogs {
public:
    virtual ~message_dialogs() = default;
    virtual void show_message(std::string text, std::function<void()> done) = 0;
    virtual void ask_confirmation(std::string text, std::function<void(bool confirmed)> done) = 0;
};

} // namespace halvera
