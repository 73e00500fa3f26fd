/*
 * Reads, stores and deletes passwords that are found by their service and account. The three
 * operations follow one path: attributes_for() checks the names and builds the lookup table, a
 * blocking libsecret call does the work, and from_gerror() turns a failure into a keychain_error.
 * The calls can wait on the Secret Service, even on a user unlocking the keyring, so a thread that
 * must stay responsive will stall in them. The store keeps no state between calls.
 */
#include "halvera/gtk/secret_store.hpp"

#include <memory>
#include <string>
#include <vector>

#include <libsecret/secret.h>

#include "halvera/core/utf8.hpp"
#include "halvera/gtk/ref_ptr.hpp"

namespace halvera::gtk {

// SecretValue is a boxed type with its own reference functions, not a GObject. The specialisation
// must stand before the first use of ref_ptr<SecretValue>.
template <>
struct ref_traits<SecretValue> : boxed_ref_traits<SecretValue, secret_value_ref, secret_value_unref> {};

namespace {

// DONT_MATCH_NAME: an item is the one for (service, account) whatever schema name the tool that
// wrote it gave it, as with a keychain's generic passwords.
const SecretSchema* generic_password_schema() {
    // Static, because callers receive a pointer to it. libsecret checks the attributes it is given
    // against this list, which ends at the null name, so a new attribute must be added here as
    // well as in attributes_for().
    static const SecretSchema schema = {
        "org.freedesktop.Secret.Generic",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &schema;
}

// A GError is no counted object: it has exactly one owner.
struct error_release {
    void operator()(GError* e) const noexcept { g_error_free(e); }
};
using error_ptr = std::unique_ptr<GError, error_release>;
using attributes_ptr = ref_ptr<GHashTable>;

// The items a search found, each holding the reference the list held.
std::vector<ref_ptr<SecretRetrievable>> adopt_items(GList* items) {
    std::vector<ref_ptr<SecretRetrievable>> adopted;
    // The list's references are taken over, not added to, so afterwards only the list nodes are
    // freed; releasing the elements too would drop each reference twice. A null list gives an
    // empty vector.
    for (GList* node = items; node; node = node->next) adopted.push_back(adopt(SECRET_RETRIEVABLE(node->data)));
    g_list_free(items);
    return adopted;
}

// The Secret Service not being there, not answering or staying locked is "no access"; anything
// it reports once reached is a failure of the keychain itself.
keychain_error from_gerror(const GError* e) {
    std::string description = e && e->message ? e->message : "unknown error";
    if (!e) return keychain_error::platform_failure(std::move(description));
    // An error code has a meaning only within its domain, so the locked code is tested together
    // with SECRET_ERROR. A D-Bus error thus becomes no_storage_access, while another libsecret
    // error, such as a protocol error, becomes platform_failure.
    if (e->domain == G_DBUS_ERROR || e->domain == G_IO_ERROR ||
        (e->domain == SECRET_ERROR && e->code == SECRET_ERROR_IS_LOCKED)) {
        return keychain_error::no_storage_access(std::move(description));
    }
    return keychain_error::platform_failure(std::move(description));
}

// Attributes travel as D-Bus strings: they must be UTF-8, and a NUL would cut the account short
// and address somebody else's item.
result<attributes_ptr, keychain_error> attributes_for(std::string_view service, std::string_view account) {
    // A bad account is reported under the name "user", although the stored attribute is called
    // "account".
    for (const auto& [name, text] : {std::pair{"service", service}, std::pair{"user", account}}) {
        if (text.find('\0') != std::string_view::npos) {
            return unexpected{keychain_error::invalid(name, "cannot contain a NUL character")};
        }
        if (!is_valid_utf8(text)) return unexpected{keychain_error::invalid(name, "is not UTF-8 text")};
    }
    // Keys are literals and are not freed; values are copies the table frees. They are copied by
    // length because a string_view need not end in a NUL.
    attributes_ptr attributes = adopt(g_hash_table_new_full(g_str_hash, g_str_equal, nullptr, g_free));
    g_hash_table_insert(attributes.get(), const_cast<char*>("service"), g_strndup(service.data(), service.size()));
    g_hash_table_insert(attributes.get(), const_cast<char*>("account"), g_strndup(account.data(), account.size()));
    return attributes;
}

// Lists labels only, for the ambiguity error: one item labelled "a" and one without a label give
// "a, (no label)".
std::string describe(const std::vector<ref_ptr<SecretRetrievable>>& items) {
    std::string text;
    for (const ref_ptr<SecretRetrievable>& item : items) {
        char* label = secret_retrievable_get_label(item.get());
        if (!text.empty()) text += ", ";
        text += label && *label ? label : "(no label)";
        g_free(label);
    }
    return text;
}

} // namespace

result<std::string, keychain_error> libsecret_store::read(std::string_view service, std::string_view account) {
    HALVERA_TRY_ASSIGN(const attributes_ptr attributes, attributes_for(service, account));

    GError* raw_error = nullptr;
    // Without SECRET_SEARCH_ALL the search would stop at one match and the ambiguity test below
    // could never fire. Secrets are not loaded here but fetched once a single item is left.
    const auto flags = static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK);
    const std::vector<ref_ptr<SecretRetrievable>> items = adopt_items(
        secret_password_searchv_sync(generic_password_schema(), attributes.get(), flags, nullptr, &raw_error));
    error_ptr error(raw_error);
    if (error) return unexpected{from_gerror(error.get())};

    if (items.empty()) return unexpected{keychain_error::no_entry()};
    if (items.size() > 1) return unexpected{keychain_error::ambiguous(items.size(), describe(items))};

    // raw_error is still null here, as GLib requires of an error location, because a failed search
    // has already returned.
    const ref_ptr<SecretValue> value =
        adopt(secret_retrievable_retrieve_secret_sync(items.front().get(), nullptr, &raw_error));
    error.reset(raw_error);
    if (error) return unexpected{from_gerror(error.get())};
    // No value and no error is a separate outcome from a failed call and needs its own test before
    // the value is read.
    if (!value) return unexpected{keychain_error::no_storage_access("the item stays locked")};

    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    // Built from the reported length, so a NUL inside the secret survives. The bytes belong to the
    // value, and the copy is made before that is released.
    return std::string(bytes, length);
}

// Storing under attributes that already exist replaces that item, so a repeated write updates the
// password.
result<void, keychain_error> libsecret_store::write(std::string_view service, std::string_view account,
                                                    std::string_view password) {
    HALVERA_TRY_ASSIGN(const attributes_ptr attributes, attributes_for(service, account));

    // The explicit size keeps the call from looking for a closing NUL; an empty password is stored
    // with length 0.
    const ref_ptr<SecretValue> value =
        adopt(secret_value_new(password.data(), static_cast<gssize>(password.size()), "text/plain"));
    // The label is for display and plays no part in the lookup: service "chat" and account "main"
    // give "chat: main".
    const std::string label = std::string(service) + ": " + std::string(account);
    GError* raw_error = nullptr;
    secret_password_storev_binary_sync(generic_password_schema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
                                       label.c_str(), value.get(), nullptr, &raw_error);
    if (error_ptr error(raw_error); error) return unexpected{from_gerror(error.get())};
    return {};
}

result<void, keychain_error> libsecret_store::remove(std::string_view service, std::string_view account) {
    HALVERA_TRY_ASSIGN(const attributes_ptr attributes, attributes_for(service, account));

    GError* raw_error = nullptr;
    // Clearing goes by attributes, not by one chosen item, so duplicates that read() reports as
    // ambiguous are not refused here.
    const gboolean removed =
        secret_password_clearv_sync(generic_password_schema(), attributes.get(), nullptr, &raw_error);
    if (error_ptr error(raw_error); error) return unexpected{from_gerror(error.get())};
    // False without an error means nothing matched, so removing the same entry twice gives
    // no_entry the second time.
    if (!removed) return unexpected{keychain_error::no_entry()};
    return {};
}

} // namespace halvera::gtk
