// Byte swapping derived from a record's declaration. A wire record is a plain struct whose members
// are integers, enumerations, std::arrays or other wire records, with every unused byte spelt out
// as a Pad; nothing else describes its layout.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

namespace xserver {

template <size_t Bytes>
using Pad = std::array<uint8_t, Bytes>;

template <class T>
concept WireRecord = std::has_unique_object_representations_v<T>;

namespace wire_detail {

struct AnyField {
  template <class T>
  operator T() const;
};

template <class Record, class... Fields>
consteval size_t CountFields() {
  if constexpr (requires { Record{Fields{}..., AnyField{}}; })
    return CountFields<Record, Fields..., AnyField>();
  else
    return sizeof...(Fields);
}

}  // namespace wire_detail

// Calls `visit` with each member of the record in order.
template <class Record, class Visitor>
constexpr void ForEachField(Record& record, Visitor visit) {
  constexpr size_t kCount = wire_detail::CountFields<std::remove_const_t<Record>>();
  static_assert(kCount >= 1 && kCount <= 24, "group the members of a longer record");
  const auto visitAll = [&](auto&... fields) { (visit(fields), ...); };
#define XSERVER_BIND(count, ...)   \
  if constexpr (kCount == count) { \
    auto& [__VA_ARGS__] = record;  \
    visitAll(__VA_ARGS__);         \
  }
  XSERVER_BIND(1, a)
  XSERVER_BIND(2, a, b)
  XSERVER_BIND(3, a, b, c)
  XSERVER_BIND(4, a, b, c, d)
  XSERVER_BIND(5, a, b, c, d, e)
  XSERVER_BIND(6, a, b, c, d, e, f)
  XSERVER_BIND(7, a, b, c, d, e, f, g)
  XSERVER_BIND(8, a, b, c, d, e, f, g, h)
  XSERVER_BIND(9, a, b, c, d, e, f, g, h, i)
  XSERVER_BIND(10, a, b, c, d, e, f, g, h, i, j)
  XSERVER_BIND(11, a, b, c, d, e, f, g, h, i, j, k)
  XSERVER_BIND(12, a, b, c, d, e, f, g, h, i, j, k, l)
  XSERVER_BIND(13, a, b, c, d, e, f, g, h, i, j, k, l, m)
  XSERVER_BIND(14, a, b, c, d, e, f, g, h, i, j, k, l, m, n)
  XSERVER_BIND(15, a, b, c, d, e, f, g, h, i, j, k, l, m, n, o)
  XSERVER_BIND(16, a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p)
  XSERVER_BIND(17, a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q)
  XSERVER_BIND(18, a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r)
  XSERVER_BIND(19, a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s)
  XSERVER_BIND(20, a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t)
  XSERVER_BIND(21, a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u)
  XSERVER_BIND(22, a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v)
  XSERVER_BIND(23, a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w)
  XSERVER_BIND(24, a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x)
#undef XSERVER_BIND
}

// Reverses the bytes of every 16-bit and 32-bit field of a value or wire record.
template <WireRecord T>
constexpr void SwapFields(T& value) {
  if constexpr (alignof(T) == 1) {
    return;
  } else if constexpr (std::is_scalar_v<T> && sizeof(T) == 2) {
    value = static_cast<T>(__builtin_bswap16(static_cast<uint16_t>(value)));
  } else if constexpr (std::is_scalar_v<T>) {
    static_assert(sizeof(T) == 4, "the protocol has no wider field");
    value = static_cast<T>(__builtin_bswap32(static_cast<uint32_t>(value)));
  } else if constexpr (requires { std::tuple_size<T>::value; }) {
    for (auto& element : value) SwapFields(element);
  } else {
    ForEachField(value, [](auto& field) { SwapFields(field); });
  }
}

template <WireRecord T>
constexpr T Swapped(T value) {
  SwapFields(value);
  return value;
}

template <WireRecord T>
void SwapList(std::span<T> list) {
  for (T& element : list) SwapFields(element);
}

// The whole elements that suitably aligned bytes hold.
template <class T>
std::span<T> ListOf(std::span<uint8_t> bytes) {
  return {reinterpret_cast<T*>(bytes.data()), bytes.size() / sizeof(T)};
}

template <class T>
std::span<const T> ListOf(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const T*>(bytes.data()), bytes.size() / sizeof(T)};
}

// Swaps the whole elements that `bytes` holds: <uint16_t> and <uint32_t> serve plain lists.
template <WireRecord T>
void SwapBytesAs(std::span<uint8_t> bytes) {
  SwapList(ListOf<T>(bytes));
}

template <WireRecord T>
std::span<const uint8_t> BytesOf(const T& record) {
  return {reinterpret_cast<const uint8_t*>(&record), sizeof record};
}

template <WireRecord T>
std::span<uint8_t> WritableBytesOf(T& record) {
  return {reinterpret_cast<uint8_t*>(&record), sizeof record};
}

// The bytes of a vector, span, array or string.
template <class List>
std::span<const uint8_t> BytesOfList(const List& list) {
  return {reinterpret_cast<const uint8_t*>(std::data(list)), std::size(list) * sizeof(*std::data(list))};
}

inline std::string_view TextOf(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace xserver
