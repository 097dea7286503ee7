// The one way an operation of ORV reports that it failed: a value, or the cause of the failure.
// The cause is a text fit to show after a message ("No space left on device", "line 3: unknown
// setting 'foo'"), and the system's error number where a system call failed, so that a caller
// can tell ENOENT from the rest without reading the text.
#pragma once

#include <cerrno>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace orv {

struct Failure {
  std::string reason;   // why, in words; never empty for a failure made by Fail or SystemFailure
  int systemError = 0;  // the errno of the system call that failed, 0 when none did
};

// A failure whose cause is ORV's own text.
inline Failure Fail(std::string reason) {
  return Failure{std::move(reason), 0};
}

// A failure of a system call: the system's reason for `err` (strerror) and the number itself.
inline Failure SystemFailure(int err) {
  return Failure{std::strerror(err), err};
}

// The failure of the system call that just failed, from errno.
inline Failure LastSystemFailure() {
  return SystemFailure(errno);
}

template <typename T = void>
class [[nodiscard]] Result {
 public:
  static_assert(!std::is_same_v<std::decay_t<T>, Failure>, "a Result cannot hold a Failure");

  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit
  Result(Failure failure)                                                // NOLINT: implicit
      : state_(std::in_place_index<1>, std::move(failure)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // The value; only for a result that is ok().
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  // The value, or `fallback` when the operation failed.
  T value_or(T fallback) const& { return ok() ? value() : std::move(fallback); }

  // The cause; only for a result that is not ok().
  const Failure& failure() const& { return std::get<1>(state_); }
  Failure&& failure() && { return std::get<1>(std::move(state_)); }
  const std::string& reason() const { return failure().reason; }
  int systemError() const { return failure().systemError; }

 private:
  std::variant<T, Failure> state_;
};

// An operation that gives nothing back but may fail.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : failure_(std::move(failure)), ok_(false) {}  // NOLINT: implicit

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }

  const Failure& failure() const& { return failure_; }
  Failure&& failure() && { return std::move(failure_); }
  const std::string& reason() const { return failure_.reason; }
  int systemError() const { return failure_.systemError; }

 private:
  Failure failure_;
  bool ok_ = true;
};

using Status = Result<void>;

// Success, for functions that return a Status.
inline Status Ok() {
  return Status();
}

}  // namespace orv
