// Owners for COM interface pointers, task memory and the apartment.
#pragma once

#include <windows.h>

#include <ole2.h>

#include <memory>
#include <utility>

namespace com {

template <class T>
class Ptr {
 public:
  Ptr() = default;
  // Shares the object; Adopt takes over the caller's reference instead.
  Ptr(T* object) : object_(object) {
    if (object_) object_->AddRef();
  }
  Ptr(const Ptr& other) : Ptr(other.object_) {}
  Ptr(Ptr&& other) noexcept : object_(other.Detach()) {}
  template <class Derived>
  requires std::is_convertible_v<Derived*, T*> Ptr(const Ptr<Derived>& other) : Ptr(other.Get()) {}
  Ptr& operator=(Ptr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~Ptr() { Reset(); }

  static Ptr Adopt(T* object) {
    Ptr adopted;
    adopted.object_ = object;
    return adopted;
  }

  explicit operator bool() const { return object_ != nullptr; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  T* Get() const { return object_; }
  T* Detach() { return std::exchange(object_, nullptr); }

  void Reset() {
    if (T* earlier = Detach()) earlier->Release();
  }

  // For a function that returns the pointer through a parameter.
  T** Put() {
    Reset();
    return &object_;
  }
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }

  // Hands a new reference to a COM caller.
  template <class Interface>
  HRESULT CopyTo(Interface** out) const {
    if (!out) return E_POINTER;
    *out = Ptr{*this}.Detach();
    return object_ ? S_OK : E_FAIL;
  }

 private:
  T* object_ = nullptr;
};

// Another interface of the object; empty when there is no object or it has none.
template <class Interface>
Ptr<Interface> Query(IUnknown* object, REFIID iid = __uuidof(Interface)) {
  Ptr<Interface> found;
  if (object) object->QueryInterface(iid, found.PutVoid());
  return found;
}

struct FreeTaskMemory {
  void operator()(void* memory) const { CoTaskMemFree(memory); }
};
template <class T>
using TaskMemory = std::unique_ptr<T, FreeTaskMemory>;

// Keeps this thread in a single-threaded apartment with OLE started.
class Apartment {
 public:
  Apartment() : result_(OleInitialize(nullptr)) {}
  Apartment(const Apartment&) = delete;
  Apartment& operator=(const Apartment&) = delete;
  ~Apartment() {
    if (*this) OleUninitialize();
  }

  explicit operator bool() const { return SUCCEEDED(result_); }
  HRESULT Result() const { return result_; }

 private:
  HRESULT result_;
};

}  // namespace com
