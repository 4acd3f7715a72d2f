#pragma once
// C++20 coroutines for every toolchain the engine is built with. The browser
// toolchain's standard library (libc++ 13) still ships them only as
// <experimental/coroutine>; this maps those names into std, so engine code
// includes this header instead of <coroutine> and writes std::coroutine_handle.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
