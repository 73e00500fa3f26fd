#pragma once

// Ownership of GObjects and of GLib's and WebKit's reference-counted boxes: a ref_ptr holds
// exactly one reference and gives it back when it goes, so no unref is ever paired by hand.
//
// Whether a reference is taken over or taken anew is said where the pointer is made, because the
// C API says it per call:
//
//   auto context = adopt(webkit_web_context_new());            // "transfer full": ours already
//   auto session = retain(webkit_web_view_get_network_session(view));  // "transfer none": take one
//
// Objects that belong to the widget tree (widgets and windows, which GTK's containers and its
// list of toplevels own) are not held here: the tree ends them, and a pointer to one is borrowed.

#include <cstddef>
#include <utility>

#include <glib-object.h>
#include <webkit/webkit.h>

namespace halvera::gtk {

// How references of T are taken and given back; GObject's by default. A floating reference
// (GInitiallyUnowned) is sunk on adoption, so that an adopted object is owned the same way
// whether or not its type starts floating.
template <typename T>
struct ref_traits {
    static T* ref(T* object) noexcept { return static_cast<T*>(g_object_ref(object)); }
    static void unref(T* object) noexcept { g_object_unref(object); }
    static void adopted(T* object) noexcept {
        if (g_object_is_floating(object)) g_object_ref_sink(object);
    }
};

// Reference-counted boxes name their own ref and unref functions (some take a plain gpointer).
template <typename T, auto Ref, auto Unref>
struct boxed_ref_traits {
    static T* ref(T* object) noexcept { return static_cast<T*>(Ref(object)); }
    static void unref(T* object) noexcept { Unref(object); }
    static void adopted(T*) noexcept {}
};

template <>
struct ref_traits<GBytes> : boxed_ref_traits<GBytes, g_bytes_ref, g_bytes_unref> {};
template <>
struct ref_traits<GUri> : boxed_ref_traits<GUri, g_uri_ref, g_uri_unref> {};
template <>
struct ref_traits<GHashTable> : boxed_ref_traits<GHashTable, g_hash_table_ref, g_hash_table_unref> {};
template <>
struct ref_traits<WebKitScriptMessageReply>
    : boxed_ref_traits<WebKitScriptMessageReply, webkit_script_message_reply_ref, webkit_script_message_reply_unref> {};
template <>
struct ref_traits<WebKitScriptDialog>
    : boxed_ref_traits<WebKitScriptDialog, webkit_script_dialog_ref, webkit_script_dialog_unref> {};
template <>
struct ref_traits<WebKitUserScript>
    : boxed_ref_traits<WebKitUserScript, webkit_user_script_ref, webkit_user_script_unref> {};
template <>
struct ref_traits<WebKitSecurityOrigin>
    : boxed_ref_traits<WebKitSecurityOrigin, webkit_security_origin_ref, webkit_security_origin_unref> {};
template <>
struct ref_traits<WebKitApplicationInfo>
    : boxed_ref_traits<WebKitApplicationInfo, webkit_application_info_ref, webkit_application_info_unref> {};

template <typename T>
class ref_ptr {
public:
    using traits = ref_traits<T>;

    constexpr ref_ptr() noexcept = default;
    constexpr ref_ptr(std::nullptr_t) noexcept {}

    // Takes over a reference the caller already owns: what a constructor or a "transfer full"
    // call returns.
    [[nodiscard]] static ref_ptr adopt(T* object) noexcept {
        ref_ptr owner;
        owner.m_object = object;
        if (object) traits::adopted(object);
        return owner;
    }

    // Takes a reference of its own to an object somebody else keeps: what a "transfer none" call
    // returns, or a signal's argument that must outlive the signal.
    [[nodiscard]] static ref_ptr retain(T* object) noexcept {
        ref_ptr owner;
        owner.m_object = object ? traits::ref(object) : nullptr;
        return owner;
    }

    ref_ptr(const ref_ptr& other) noexcept : m_object(other.m_object ? traits::ref(other.m_object) : nullptr) {}
    ref_ptr(ref_ptr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    ref_ptr& operator=(ref_ptr other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~ref_ptr() { reset(); }

    [[nodiscard]] T* get() const noexcept { return m_object; }
    [[nodiscard]] explicit operator bool() const noexcept { return m_object != nullptr; }

    // Hands the reference to a call that takes it over ("transfer full" argument).
    [[nodiscard]] T* release() noexcept { return std::exchange(m_object, nullptr); }

    void reset() noexcept {
        if (T* object = std::exchange(m_object, nullptr)) traits::unref(object);
    }

    friend bool operator==(const ref_ptr& a, const ref_ptr& b) noexcept { return a.m_object == b.m_object; }
    friend bool operator==(const ref_ptr& a, std::nullptr_t) noexcept { return a.m_object == nullptr; }

private:
    T* m_object = nullptr;
};

template <typename T>
[[nodiscard]] ref_ptr<T> adopt(T* object) noexcept {
    return ref_ptr<T>::adopt(object);
}

template <typename T>
[[nodiscard]] ref_ptr<T> retain(T* object) noexcept {
    return ref_ptr<T>::retain(object);
}

} // namespace halvera::gtk
