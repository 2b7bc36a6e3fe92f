// A list that one thread appends to while other threads walk it: fixed
// storage that never moves, and a count published after each new entry is
// complete, so a reader sees only whole entries.
#pragma once

#include <atomic>
#include <cstddef>

template <typename T, std::size_t capacity>
class AppendOnlyList {
 public:
  // Appends on the one writing thread; false when the list is full.
  bool append(const T& value) {
    const std::size_t n = count.load(std::memory_order_relaxed);
    if (n == capacity) return false;
    entries[n] = value;
    count.store(n + 1, std::memory_order_release);
    return true;
  }

  std::size_t size() const { return count.load(std::memory_order_acquire); }
  const T& operator[](std::size_t i) const { return entries[i]; }

  // Walks the entries present when the walk starts.
  const T* begin() const { return entries; }
  const T* end() const { return entries + size(); }

 private:
  T entries[capacity] = {};
  std::atomic<std::size_t> count{0};
};
