// A replaceable procedure: a slot of the screen record or of a hook table. Calling an empty one
// does nothing and gives its fallback value. To wrap a slot, copy it and assign your own function.
#pragma once

#include <concepts>
#include <type_traits>
#include <utility>

namespace xserver {

template <class Signature>
class Hook;

template <class Result, class... Args>
class Hook<Result(Args...)> {
 public:
  using Function = Result (*)(Args...);

  constexpr Hook() = default;

  // Result must be a scalar to have a fallback other than Result{}.
  template <std::same_as<Result> Fallback>
  constexpr explicit Hook(Fallback fallback) : fallback_(fallback) {}

  constexpr Hook& operator=(Function function) {
    function_ = function;
    return *this;
  }

  explicit operator bool() const { return function_ != nullptr; }
  bool operator==(Function function) const { return function_ == function; }

  Result operator()(Args... args) const {
    if (function_) return function_(std::forward<Args>(args)...);
    if constexpr (std::is_scalar_v<Result>)
      return fallback_;
    else
      return Result();
  }

 private:
  Function function_ = nullptr;
  std::conditional_t<std::is_scalar_v<Result>, Result, bool> fallback_{};
};

}  // namespace xserver
