// One entry of a hook table: the way a lower layer of the terminal calls a higher one. Until the higher layer has
// installed its function, a call does nothing and gives a value-initialised result.
#pragma once

#include <utility>

namespace terminal {

template <class Signature>
class Hook;

template <class Result, class... Arguments>
class Hook<Result(Arguments...)> {
 public:
  using Function = Result (*)(Arguments...);

  constexpr Hook& operator=(Function function) {
    function_ = function;
    return *this;
  }

  constexpr explicit operator bool() const { return function_ != nullptr; }

  Result operator()(Arguments... arguments) const {
    if (!function_) return Result();
    return function_(std::forward<Arguments>(arguments)...);
  }

 private:
  Function function_ = nullptr;
};

}  // namespace terminal
