/*
 * Serves the private origin's requests from memory and decides which addresses belong to that
 * origin. A request goes from on_request() to answer(), which checks the address, asks the core's
 * handler for the asset and wraps the result in a WebKit response. Serving and both address tests
 * share parse() and is_private_origin(), so they agree on what the origin is. Registration has to
 * come before the first load of a private address.
 */
#include "halvera/gtk/scheme_handler.hpp"

#include <memory>
#include <string>

#include <libsoup/soup.h>

#include "halvera/private_origin.hpp"
#include "halvera/gtk/callback_guard.hpp"
#include "halvera/gtk/ref_ptr.hpp"

namespace halvera::gtk {
namespace {

// Kept percent-encoded: the core decodes the path itself, once.
ref_ptr<GUri> parse(const char* address) {
    // A null address and one that does not parse both give an empty pointer, so callers need a
    // single test.
    if (!address) return nullptr;
    return adopt(g_uri_parse(address, G_URI_FLAGS_ENCODED, nullptr));
}

// Scheme and host compare without regard to case. GLib reports -1 for an absent port, so an
// address that spells out a port is refused whatever its number, as is one with a user part.
bool is_private_origin(GUri* uri) {
    const char* scheme = g_uri_get_scheme(uri);
    const char* host = g_uri_get_host(uri);
    return scheme && host && g_ascii_strcasecmp(scheme, std::string(private_origin::scheme).c_str()) == 0 &&
           g_ascii_strcasecmp(host, std::string(private_origin::host).c_str()) == 0 && g_uri_get_port(uri) == -1 &&
           g_uri_get_userinfo(uri) == nullptr;
}

void finish_not_found(WebKitURISchemeRequest* request, const char* message) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message);
    webkit_uri_scheme_request_finish_error(request, error);
    // WebKit keeps its own copy of the error, so this one is released here.
    g_error_free(error);
}

// Finishes the request as its very last step, so that nothing after it can fail.
void answer(WebKitURISchemeRequest* request, const request_handler& handler) {
    const ref_ptr<GUri> uri = parse(webkit_uri_scheme_request_get_uri(request));
    if (!uri || !is_private_origin(uri.get())) {
        finish_not_found(request, "not an address of the private origin");
        return;
    }
    const char* path = g_uri_get_path(uri.get());
    // An address that ends right after the host has an empty path and is served as "/". Query and
    // fragment are not passed on.
    result<served_asset> served = handler.serve(path && *path ? path : "/");
    if (!served) {
        finish_not_found(request, served.error().message.c_str());
        return;
    }

    // The body moves into the bytes the stream reads from; it is freed when WebKit is done.
    auto body = std::make_unique<std::string>(std::move(served->body));
    // Pointer and size are taken only once the text is in its final heap string: a short string
    // keeps its characters inside the object, so a pointer taken before the move would dangle.
    const gsize size = body->size();
    const ref_ptr<GBytes> bytes = adopt(g_bytes_new_with_free_func(
        body->data(), size, [](gpointer owned) { delete static_cast<std::string*>(owned); }, body.get()));
    static_cast<void>(body.release()); // the bytes own it now
    const ref_ptr<GInputStream> stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
    const ref_ptr<WebKitURISchemeResponse> response =
        adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(served->status), nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), served->content_type.c_str());
    // Nothing between here and the call that takes the headers can throw, so the raw pointer does
    // not leak.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", served->content_type.c_str());
    if (served->content_security_policy) {
        soup_message_headers_append(headers, "Content-Security-Policy", served->content_security_policy->c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response.get(), headers); // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// No exception may pass into WebKit's C code. A refusal that answer() sends itself returns
// normally, so the fallback does not finish that request a second time.
void on_request(WebKitURISchemeRequest* request, gpointer data) {
    const auto& handler = *static_cast<const request_handler*>(data);
    // WebKit waits for every request to be finished: one that failed before it was answered is
    // answered here.
    if (!guarded("serving a request", [&] { answer(request, handler); })) {
        finish_not_found(request, "the request could not be answered");
    }
}

} // namespace

void register_private_scheme(WebKitWebContext* context, const request_handler& handler) {
    const std::string scheme(private_origin::scheme);
    // Only the handler's address is stored, with no destroy function. The const_cast merely gets
    // it through gpointer; on_request() makes it const again.
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_request, const_cast<request_handler*>(&handler),
                                           nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

bool stays_in_private_origin(const char* address) {
    if (!address) return false;
    // These have no host and would fail the origin test, so they are compared first and exactly:
    // "about:blank#x" is not accepted.
    if (g_str_equal(address, "about:blank") || g_str_equal(address, "about:srcdoc")) return true;
    const ref_ptr<GUri> uri = parse(address);
    return uri && is_private_origin(uri.get());
}

bool is_private_object_address(const char* address) {
    constexpr std::string_view blob = "blob:";
    if (!address || g_ascii_strncasecmp(address, blob.data(), blob.size()) != 0) return false;
    // An object address carries its maker's origin after the prefix, so dropping the five
    // characters of "blob:" leaves an ordinary address to test. One made by an opaque origin
    // starts with "null/", has no scheme, fails to parse and is refused.
    const ref_ptr<GUri> uri = parse(address + blob.size());
    return uri && is_private_origin(uri.get());
}

} // namespace halvera::gtk
