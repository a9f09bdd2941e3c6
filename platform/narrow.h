// A conversion to a narrower type where the value must fit.  With
// assertions on, a value that does not survive the trip (a count past the
// new type's range, a negative value into an unsigned type) stops the
// program at the conversion; without them it is a static_cast.  Where
// wrapping is meant (bytes of a word), a static_cast says so instead.
#pragma once
#include <cassert>
#include <type_traits>

namespace narrow_detail {
template <class T>
constexpr bool negative(T v) {
  if constexpr (std::is_signed_v<T>)
    return v < T{};
  else
    return false;
}
}  // namespace narrow_detail

template <class To, class From>
constexpr To narrow(From v) {
  static_assert(std::is_integral_v<To> && std::is_integral_v<From>, "narrow converts whole numbers");
  const To t = static_cast<To>(v);
  assert(static_cast<From>(t) == v && narrow_detail::negative(t) == narrow_detail::negative(v));
  return t;
}
