// Raises a nesting counter for a scope.
#pragma once

namespace xserver {

class Nesting {
 public:
  explicit Nesting(int& depth) : depth_(depth) { ++depth_; }
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;
  ~Nesting() {
    if (depth_ > 0) --depth_;
  }

 private:
  int& depth_;
};

}  // namespace xserver
