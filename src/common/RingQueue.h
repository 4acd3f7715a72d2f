#pragma once
// A first-in, first-out queue on one growing buffer: once it has reached its
// peak size, pushing and popping allocate nothing.
#include <cstddef>
#include <utility>
#include <vector>

namespace SimplePool {

template <class T> class RingQueue {
 public:
  bool empty() const { return _count == 0; }
  size_t size() const { return _count; }

  void push(T value) {
    if (_count == _buffer.size()) Grow();
    _buffer[(_head + _count) % _buffer.size()] = std::move(value);
    ++_count;
  }
  // The oldest element; the queue must not be empty.
  T pop() {
    T value = std::move(_buffer[_head]);
    _head = (_head + 1) % _buffer.size();
    --_count;
    return value;
  }

 private:
  void Grow() {
    std::vector<T> bigger(_buffer.empty() ? 8 : _buffer.size() * 2);
    for (size_t i = 0; i < _count; ++i) bigger[i] = std::move(_buffer[(_head + i) % _buffer.size()]);
    _buffer = std::move(bigger);
    _head = 0;
  }

  std::vector<T> _buffer;
  size_t _head = 0;
  size_t _count = 0;
};

}  // namespace SimplePool
