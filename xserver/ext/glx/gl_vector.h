// A field of a render command that holds several values of one type, handed to GL as a pointer.
#pragma once

#include <cstddef>

namespace xserver::glx {

template <class T, size_t N>
struct GlVector {
  using Element = T;
  static constexpr size_t kCount = N;
  T values[N];
  operator const T*() const { return values; }  // what the GL function takes
};

using Matrixf = GlVector<float, 16>;
using Matrixd = GlVector<double, 16>;

}  // namespace xserver::glx
