// The interface table of the dual interface. Each member's slot gets a function of exactly the member's declared
// signature, so that callers of either calling convention find their arguments; all of them end in the document's
// one dispatch of members.
#include <utility>

#include "hostsession/shell/automation/document.h"
#include "hostsession/shell/automation/member_rows.h"

namespace hostsession::automation {
namespace {

template <ValueType T>
struct Parameter;
template <>
struct Parameter<ValueType::Number> {
  using Type = LONG;
};
template <>
struct Parameter<ValueType::Text> {
  using Type = BSTR;
};
template <>
struct Parameter<ValueType::Variant> {
  using Type = VARIANT;
};

template <ValueType T>
struct Result;
template <>
struct Result<ValueType::None> {
  using Type = void;
};
template <>
struct Result<ValueType::Number> {
  using Type = LONG;
};
template <>
struct Result<ValueType::Text> {
  using Type = BSTR;
};

// The caller keeps its arguments; these views do not own them.
VARIANT View(LONG value) {
  VARIANT view{};
  view.vt = VT_I4;
  view.lVal = value;
  return view;
}
VARIANT View(BSTR value) {
  VARIANT view{};
  view.vt = VT_BSTR;
  view.bstrVal = value;
  return view;
}
VARIANT View(const VARIANT& value) { return value; }

template <class R>
R Unpack(VARIANT& value) {
  if constexpr (std::is_same_v<R, void>) {
    VariantClear(&value);
  } else if constexpr (std::is_same_v<R, LONG>) {
    return value.vt == VT_I4 ? value.lVal : 0;
  } else {
    return value.vt == VT_BSTR ? value.bstrVal : nullptr;
  }
}

template <int Slot, class R, class... P>
struct Member {
  static R STDMETHODCALLTYPE Call(DualInterface* self, P... parameters) {
    const VARIANT arguments[] = {View(parameters)..., VARIANT{}};
    VARIANT value = self->owner->CallMemberBySlot(*MemberAtSlot(Slot), arguments);
    return Unpack<R>(value);
  }
};

// A VARIANT comes back through the caller's hidden pointer, which follows the object as in a member function.
template <int Slot>
struct VariantMember {
  static VARIANT* STDMETHODCALLTYPE Call(DualInterface* self, VARIANT* out) {
    *out = self->owner->CallMemberBySlot(*MemberAtSlot(Slot), nullptr);
    return out;
  }
};

template <int Slot, size_t... I>
const void* MemberFunction(std::index_sequence<I...>) {
  constexpr rows::Signature signature = rows::SignatureAt(Slot);
  static_assert(signature.found, "every slot has a member");
  if constexpr (signature.result == ValueType::Variant) {
    return reinterpret_cast<const void*>(&VariantMember<Slot>::Call);
  } else {
    using R = typename Result<signature.result>::Type;
    return reinterpret_cast<const void*>(&Member<Slot, R, typename Parameter<signature.parameters[I]>::Type...>::Call);
  }
}

template <size_t... I>
void FillMembers(const void** table, std::index_sequence<I...>) {
  ((table[kFirstMemberSlot + I] = MemberFunction<kFirstMemberSlot + int(I)>(
        std::make_index_sequence<rows::SignatureAt(kFirstMemberSlot + int(I)).count>{})),
   ...);
}

HRESULT STDMETHODCALLTYPE QueryInterfaceSlot(DualInterface* self, REFIID iid, void** out) {
  return self->owner->QueryInterface(iid, out);
}
ULONG STDMETHODCALLTYPE AddRefSlot(DualInterface* self) { return self->owner->AddRef(); }
ULONG STDMETHODCALLTYPE ReleaseSlot(DualInterface* self) { return self->owner->Release(); }
HRESULT STDMETHODCALLTYPE GetTypeInfoCountSlot(DualInterface* self, UINT* count) {
  return self->owner->GetTypeInfoCount(count);
}
HRESULT STDMETHODCALLTYPE GetTypeInfoSlot(DualInterface* self, UINT index, LCID locale, ITypeInfo** out) {
  return self->owner->GetTypeInfo(index, locale, out);
}
HRESULT STDMETHODCALLTYPE GetIDsOfNamesSlot(DualInterface* self, REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) {
  return self->owner->GetIDsOfNames(iid, names, count, locale, ids);
}
HRESULT STDMETHODCALLTYPE InvokeSlot(DualInterface* self, DISPID id, REFIID iid, LCID locale, WORD flags,
                                     DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                     UINT* argumentError) {
  return self->owner->Invoke(id, iid, locale, flags, parameters, result, exception, argumentError);
}
void STDMETHODCALLTYPE DestroySlot(DualInterface* self) { delete self->owner; }

struct Table {
  const void* slots[kSlotCount] = {};

  Table() {
    slots[0] = reinterpret_cast<const void*>(&QueryInterfaceSlot);
    slots[1] = reinterpret_cast<const void*>(&AddRefSlot);
    slots[2] = reinterpret_cast<const void*>(&ReleaseSlot);
    slots[3] = reinterpret_cast<const void*>(&GetTypeInfoCountSlot);
    slots[4] = reinterpret_cast<const void*>(&GetTypeInfoSlot);
    slots[5] = reinterpret_cast<const void*>(&GetIDsOfNamesSlot);
    slots[6] = reinterpret_cast<const void*>(&InvokeSlot);
    FillMembers(slots, std::make_index_sequence<kLastMemberSlot - kFirstMemberSlot + 1>{});
    slots[kDestructorSlot] = reinterpret_cast<const void*>(&DestroySlot);
  }
};

}  // namespace

const void* const* DualInterfaceTable() {
  static const Table table;
  return table.slots;
}

}  // namespace hostsession::automation
