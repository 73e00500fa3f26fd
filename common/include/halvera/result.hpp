#pragma once

// Outcomes are values here: C++20 has no std::expected, so this is the small subset the host and
// the chat service need. A result holds either a value or an error, never both, never neither.
// Standalone on purpose (the standard library only), so any program of the project can link
// halvera_common and share it.

#include <cassert>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace halvera {

// The error of most operations: one human-readable text.
struct error {
    std::string message;

    friend bool operator==(const error&, const error&) = default;
};

template <typename E>
struct unexpected {
    E value;
};

template <typename E>
unexpected(E) -> unexpected<E>;

// Shorthand for the common case of a text error.
[[nodiscard]] inline unexpected<error> fail(std::string message) {
    return unexpected<error>{error{std::move(message)}};
}

template <typename T, typename E = error>
class [[nodiscard]] result {
public:
    using value_type = T;
    using error_type = E;

    template <typename U = T>
    requires std::is_constructible_v<T, U&&> &&
        (!std::is_same_v<std::remove_cvref_t<U>, result>)&&(!std::is_same_v<std::remove_cvref_t<U>, unexpected<E>>)
            result(U&& value)
        : m_state(std::in_place_index<0>, std::forward<U>(value)) {}

    template <typename G>
    requires std::is_constructible_v<E, G&&> result(unexpected<G> failure)
        : m_state(std::in_place_index<1>, std::move(failure.value)) {}

    [[nodiscard]] bool has_value() const noexcept { return m_state.index() == 0; }
    [[nodiscard]] explicit operator bool() const noexcept { return has_value(); }

    [[nodiscard]] T& value() & {
        assert(has_value());
        return std::get<0>(m_state);
    }
    [[nodiscard]] const T& value() const& {
        assert(has_value());
        return std::get<0>(m_state);
    }
    [[nodiscard]] T&& value() && {
        assert(has_value());
        return std::get<0>(std::move(m_state));
    }

    [[nodiscard]] E& error() & {
        assert(!has_value());
        return std::get<1>(m_state);
    }
    [[nodiscard]] const E& error() const& {
        assert(!has_value());
        return std::get<1>(m_state);
    }
    [[nodiscard]] E&& error() && {
        assert(!has_value());
        return std::get<1>(std::move(m_state));
    }

    [[nodiscard]] T& operator*() & { return value(); }
    [[nodiscard]] const T& operator*() const& { return value(); }
    [[nodiscard]] T* operator->() { return &value(); }
    [[nodiscard]] const T* operator->() const { return &value(); }

private:
    std::variant<T, E> m_state;
};

// A result that carries no value, only success or an error.
template <typename E>
class result<void, E> {
public:
    using value_type = void;
    using error_type = E;

    result() = default;

    template <typename G>
    requires std::is_constructible_v<E, G&&> result(unexpected<G> failure)
        : m_error(std::move(failure.value)), m_failed(true) {}

    [[nodiscard]] bool has_value() const noexcept { return !m_failed; }
    [[nodiscard]] explicit operator bool() const noexcept { return has_value(); }

    [[nodiscard]] E& error() & {
        assert(m_failed);
        return m_error;
    }
    [[nodiscard]] const E& error() const& {
        assert(m_failed);
        return m_error;
    }
    [[nodiscard]] E&& error() && {
        assert(m_failed);
        return std::move(m_error);
    }

private:
    E m_error{};
    bool m_failed = false;
};

// Hands a failed result's error on, as the failure of the caller's own result type (whose value
// type may differ).
template <typename R>
[[nodiscard]] auto propagate(R&& failed) {
    return unexpected{std::forward<R>(failed).error()};
}

} // namespace halvera

// Early return for the repeated "if it failed, fail the same way" step. The enclosing function
// must return a result whose error type can be made from the expression's error.
//
//   HALVERA_TRY(store.write(service, account, value));      // a result<void> or a discarded value
//   HALVERA_TRY_ASSIGN(auto entry, find_entry(id));           // declares or assigns the value
#define HALVERA_TRY(...)                                                                                               \
    do {                                                                                                               \
        auto&& halvera_try_outcome = (__VA_ARGS__);                                                                    \
        if (!halvera_try_outcome) return ::halvera::propagate(std::move(halvera_try_outcome));                         \
    } while (false)

#define HALVERA_TRY_CONCAT_INNER(a, b) a##b
#define HALVERA_TRY_CONCAT(a, b) HALVERA_TRY_CONCAT_INNER(a, b)
#define HALVERA_TRY_ASSIGN(target, ...)                                                                                \
    HALVERA_TRY_ASSIGN_FROM(HALVERA_TRY_CONCAT(halvera_try_outcome_, __LINE__), target, __VA_ARGS__)
#define HALVERA_TRY_ASSIGN_FROM(outcome, target, ...)                                                                  \
    auto&& outcome = (__VA_ARGS__);                                                                                    \
    if (!outcome) return ::halvera::propagate(std::move(outcome));                                                     \
    target = std::move(outcome).value()
