// The base of the suite's COM objects, and their class factory.
#pragma once

#include <atomic>
#include <functional>
#include <tuple>

#include "base/com/ptr.h"

namespace com {

// The live objects and server locks of this module; a DLL may unload at zero.
inline std::atomic<long> moduleReferences;

// Implements IUnknown for the listed interfaces, each of which needs a __CRT_UUID_DECL. Objects are made by com::Make.
template <class... Interfaces>
class Object : public Interfaces... {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = iid == IID_IUnknown ? Unknown() : FindInterface(iid);
    if (!*out) return E_NOINTERFACE;
    static_cast<IUnknown*>(*out)->AddRef();
    return S_OK;
  }

  STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }

  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --references_;
    if (left == 0) {
      references_ = kDestroying;
      delete this;
    }
    return left;
  }

  IUnknown* Unknown() { return static_cast<std::tuple_element_t<0, std::tuple<Interfaces...>>*>(this); }

 protected:
  Object() { ++moduleReferences; }
  virtual ~Object() { --moduleReferences; }

  // Overrides add the bases of the listed interfaces, such as IOleWindow, and interfaces of inner objects.
  virtual void* FindInterface(REFIID iid) {
    void* found = nullptr;
    ((iid == __uuidof(Interfaces) && (found = static_cast<Interfaces*>(this))) || ...);
    return found;
  }

 private:
  // Keeps references that the destructor takes and gives back from deleting the object again.
  static constexpr ULONG kDestroying = 0x40000000;

  std::atomic<ULONG> references_ = 1;
};

template <class T, class... Arguments>
Ptr<T> Make(Arguments&&... arguments) {
  return Ptr<T>::Adopt(new T(std::forward<Arguments>(arguments)...));
}

class ClassFactory : public Object<IClassFactory> {
 public:
  using Creator = std::function<HRESULT(REFIID iid, void** out)>;

  explicit ClassFactory(Creator create) : create_(std::move(create)) {}

  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return outer ? CLASS_E_NOAGGREGATION : create_(iid, out);
  }

  STDMETHODIMP LockServer(BOOL lock) override {
    moduleReferences += lock ? 1 : -1;
    return S_OK;
  }

 private:
  Creator create_;
};

// A factory that makes each object with T's default constructor.
template <class T>
Ptr<ClassFactory> MakeClassFactory() {
  return Make<ClassFactory>([](REFIID iid, void** out) { return Make<T>()->QueryInterface(iid, out); });
}

}  // namespace com
