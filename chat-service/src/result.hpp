#pragma once
// Errors are values here: a call that can fail for reasons a user or an operator can meet returns
// a result carrying either the value or a message, and nothing throws across the service's edges.
#include <string>
#include <utility>
#include <variant>

namespace halvera::chat {

struct failure {
  std::string message;
};

template <typename T>
class [[nodiscard]] result {
public:
  result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
  result(failure error) : m_state(std::in_place_index<1>, std::move(error)) {}

  [[nodiscard]] bool ok() const { return m_state.index() == 0; }
  explicit operator bool() const { return ok(); }

  T &value() { return std::get<0>(m_state); }
  const T &value() const { return std::get<0>(m_state); }
  T &operator*() { return value(); }
  const T &operator*() const { return value(); }
  T *operator->() { return &value(); }
  const T *operator->() const { return &value(); }

  [[nodiscard]] const std::string &error() const { return std::get<1>(m_state).message; }

private:
  std::variant<T, failure> m_state;
};

inline failure fail(std::string message) { return failure{std::move(message)}; }

} // namespace halvera::chat
