#pragma once

#include <string>
#include <utility>
#include <variant>

namespace lumaro {

// A value or the plain-English text of why there is none. The text is what
// reaches the web UI as a command's rejection.
template <typename T>
class Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  static Result failure(std::string error) { return Result(std::in_place_index<1>, std::move(error)); }

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  const T& value() const& { return std::get<0>(state_); }
  T& value() & { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const std::string& error() const { return std::get<1>(state_); }

 private:
  template <std::size_t I>
  Result(std::in_place_index_t<I> index, std::string error) : state_(index, std::move(error)) {}

  std::variant<T, std::string> state_;
};

}  // namespace lumaro
