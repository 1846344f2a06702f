// An owner of one reference to a counted object: a pixmap, a font or a cursor. The object's module
// supplies Retain(T*) and Release(T*).
#pragma once

#include <cstddef>
#include <utility>

namespace xserver {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}

  // Takes one more reference.
  explicit Ref(T* object) : object_(object) {
    if (object_) Retain(object_);
  }

  // Takes over a reference that the caller holds, such as the one of a resource entry.
  static Ref Adopt(T* object) {
    Ref ref;
    ref.object_ = object;
    return ref;
  }

  Ref(const Ref& other) : Ref(other.object_) {}
  Ref(Ref&& other) noexcept : object_(other.Detach()) {}

  Ref& operator=(Ref other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }

  ~Ref() {
    if (object_) Release(object_);
  }

  // Hands the reference to the caller.
  T* Detach() { return std::exchange(object_, nullptr); }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  bool operator==(const Ref&) const = default;

 private:
  T* object_ = nullptr;
};

}  // namespace xserver
