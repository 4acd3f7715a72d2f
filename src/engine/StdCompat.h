#pragma once
// Standard-library pieces that the browser toolchain's libc++ 13 lacks, filled
// in so that engine and game code can be written against C++20 as it is. The
// browser build includes this header before every C++ file (cmake/Web.cmake);
// on the desktop it does nothing. (Coroutines: engine/Coroutine.h.)
#include <atomic>
#include <memory>

#if defined(_LIBCPP_VERSION) && !defined(__cpp_lib_atomic_shared_ptr)
namespace std {

// std::atomic<std::shared_ptr<T>> over the C++11 atomic shared_ptr functions,
// which this library has (a lock from a small pool per access).
template <class T>
struct atomic<shared_ptr<T>> {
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
