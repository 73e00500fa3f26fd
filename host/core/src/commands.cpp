#include "halvera/core/commands.hpp"

#include <cstdio>

#include "halvera/core/utf8.hpp"

namespace halvera {
namespace {

// Every secret command opens its entry first; an empty account is refused here, before the
// keychain is touched.
result<void, keychain_error> open_entry(std::string_view id) {
    if (id.empty()) return unexpected{keychain_error::invalid("user", "cannot be empty")};
    return {};
}

// The secret is only ever checked, never kept: overwrite it before the memory goes back.
void wipe(std::string& secret) noexcept {
    volatile char* bytes = secret.data();
    for (std::size_t i = 0; i < secret.size(); ++i) bytes[i] = '\0';
    secret.clear();
}

bool is_ascii_word(char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

result<bool, keychain_error> secret_has(secret_store& store, std::string_view id) {
    HALVERA_TRY(open_entry(id));
    result<std::string, keychain_error> read = store.read(keychain_service, id);
    if (!read) {
        if (read.error().kind() == keychain_error_kind::no_entry) return false;
        return unexpected{std::move(read).error()};
    }
    const bool text = is_valid_utf8(read.value());
    wipe(read.value());
    if (!text) return unexpected{keychain_error::bad_encoding()};
    return true;
}

result<void, keychain_error> secret_set(secret_store& store, std::string_view id, std::string_view value) {
    HALVERA_TRY(open_entry(id));
    return store.write(keychain_service, id, value);
}

result<void, keychain_error> secret_delete(secret_store& store, std::string_view id) {
    HALVERA_TRY(open_entry(id));
    result<void, keychain_error> removed = store.remove(keychain_service, id);
    if (!removed && removed.error().kind() == keychain_error_kind::no_entry) return {};
    return removed;
}

void log_error(error_sink& sink, std::string_view message) {
    std::string line;
    line.reserve(webview_error_prefix.size() + message.size() + 1);
    line += webview_error_prefix;
    line += message;
    line += '\n';
    sink.write(line);
}

void stderr_sink::write(std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fflush(stderr);
}

void choose_path(picker& pickers, pick_kind kind, std::function<void(std::optional<std::string>)> done) {
    pickers.pick(kind, [done = std::move(done)](std::optional<picked_item> item) {
        if (!item || item->where != picked_item::location::local_path) {
            done(std::nullopt);
            return;
        }
        done(to_utf8_lossy(item->value));
    });
}

bool address_may_open_externally(std::string_view address) noexcept {
    // One word character after the scheme, and then at least one more character that is not a
    // line feed: \w+ may give back all but its first character to the trailing .+
    for (const std::string_view prefix : {"mailto:", "tel:", "http://", "https://"}) {
        if (address.substr(0, prefix.size()) != prefix) continue;
        const std::string_view rest = address.substr(prefix.size());
        if (rest.size() >= 2 && is_ascii_word(rest[0]) && rest[1] != '\n') return true;
    }
    return false;
}

result<void> open_externally(external_opener& opener, std::string_view address) {
    if (!address_may_open_externally(address)) {
        return fail("the address is not one the system may open: " + std::string(address));
    }
    return opener.open(address);
}

} // namespace halvera
