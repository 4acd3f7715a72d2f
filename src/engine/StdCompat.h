#pragma once
// Standard-library pieces that the browser toolchain's libc++ 13 lacks, filled
// in so that engine and game code can be written against C++20 as it is. The
// browser build includes this header before every C++ file (cmake/Web.cmake);
// with the desktop's libstdc++ it adds nothing. (Coroutines: engine/Coroutine.h.)
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <system_error>

#if defined(_LIBCPP_VERSION) && !defined(__cpp_lib_atomic_shared_ptr)
namespace std {

// std::atomic<std::shared_ptr<T>> over the C++11 atomic shared_ptr functions,
// which this library has (a lock from a small pool per access).
template <class T> struct atomic<shared_ptr<T>> {
  using value_type = shared_ptr<T>;
  static constexpr bool is_always_lock_free = false;

  atomic() noexcept = default;
  constexpr atomic(nullptr_t) noexcept {}
  atomic(shared_ptr<T> desired) noexcept : _p(std::move(desired)) {}
  atomic(const atomic&) = delete;
  void operator=(const atomic&) = delete;

  bool is_lock_free() const noexcept { return false; }
  shared_ptr<T> load(memory_order order = memory_order_seq_cst) const noexcept {
    return atomic_load_explicit(&_p, order);
  }
  operator shared_ptr<T>() const noexcept { return load(); }
  void store(shared_ptr<T> desired, memory_order order = memory_order_seq_cst) noexcept {
    atomic_store_explicit(&_p, std::move(desired), order);
  }
  void operator=(shared_ptr<T> desired) noexcept { store(std::move(desired)); }
  void operator=(nullptr_t) noexcept { store(nullptr); }
  shared_ptr<T> exchange(shared_ptr<T> desired, memory_order order = memory_order_seq_cst) noexcept {
    return atomic_exchange_explicit(&_p, std::move(desired), order);
  }
  bool compare_exchange_weak(shared_ptr<T>& expected, shared_ptr<T> desired,
                             memory_order order = memory_order_seq_cst) noexcept {
    return atomic_compare_exchange_weak_explicit(&_p, &expected, std::move(desired), order, order);
  }
  bool compare_exchange_strong(shared_ptr<T>& expected, shared_ptr<T> desired,
                               memory_order order = memory_order_seq_cst) noexcept {
    return atomic_compare_exchange_strong_explicit(&_p, &expected, std::move(desired), order, order);
  }
  bool compare_exchange_weak(shared_ptr<T>& expected, shared_ptr<T> desired, memory_order success,
                             memory_order failure) noexcept {
    return atomic_compare_exchange_weak_explicit(&_p, &expected, std::move(desired), success, failure);
  }
  bool compare_exchange_strong(shared_ptr<T>& expected, shared_ptr<T> desired, memory_order success,
                               memory_order failure) noexcept {
    return atomic_compare_exchange_strong_explicit(&_p, &expected, std::move(desired), success, failure);
  }

 private:
  shared_ptr<T> _p;
};

}  // namespace std
#endif

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
namespace std {

// Floating-point to_chars and from_chars over the C library: shortest
// round-trip text (as to_chars without a format), and parsing that accepts
// what from_chars accepts in the general format (no leading blank or '+', no
// hexadecimal), read in the C locale this runtime always has.
namespace cubedrive_compat {
template <class T> to_chars_result ToChars(char* first, char* last, T value) {
  char buf[64];
  const int most = sizeof(T) == sizeof(float) ? 9 : 17;
  int n = 0;
  for (int digits = 1; digits <= most; ++digits) {
    n = std::snprintf(buf, sizeof(buf), "%.*g", digits, static_cast<double>(value));
    if (digits == most || static_cast<T>(std::strtod(buf, nullptr)) == value) break;
  }
  if (n < 0 || n > last - first) return {last, errc::value_too_large};
  for (int i = 0; i < n; ++i) first[i] = buf[i];
  return {first + n, errc()};
}

template <class T> from_chars_result FromChars(const char* first, const char* last, T& value) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  const bool digit =
      p != last && ((*p >= '0' && *p <= '9') || *p == '.' || *p == 'i' || *p == 'I' || *p == 'n' || *p == 'N');
  if (!digit) return {first, errc::invalid_argument};
  if (last - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {  // the general format reads "0", stops at 'x'
    value = p == first ? T(0) : -T(0);
    return {p + 1, errc()};
  }
  const std::string text(first, last);
  char* end = nullptr;
  errno = 0;
  T v;
  if constexpr (sizeof(T) == sizeof(float)) v = std::strtof(text.c_str(), &end);
  else v = static_cast<T>(std::strtod(text.c_str(), &end));
  const char* stop = first + (end - text.c_str());
  if (stop == first) return {first, errc::invalid_argument};
  if (errno == ERANGE) return {stop, errc::result_out_of_range};
  value = v;
  return {stop, errc()};
}
}  // namespace cubedrive_compat

inline to_chars_result to_chars(char* first, char* last, float value) {
  return cubedrive_compat::ToChars(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
  return cubedrive_compat::ToChars(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general) {
  return cubedrive_compat::FromChars(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
  return cubedrive_compat::FromChars(first, last, value);
}

}  // namespace std
#endif
