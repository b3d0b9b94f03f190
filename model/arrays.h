// 1-based arrays sized at run time. Two-dimensional arrays are stored column
// by column (the first index varies fastest), which fixes the order in which
// whole arrays are written out.
#pragma once
#include <cassert>
#include <cstddef>
#include <vector>

#include "platform/memory.h"

namespace model {

template <typename T>
class Vec1 {
 public:
  Vec1() = default;
  explicit Vec1(int n, T fill = T()) { allocate(n, fill); }
  void allocate(int n, T fill = T()) { v_.assign(n > 0 ? static_cast<std::size_t>(n) : 0u, fill); }
  void release() { std::vector<T>().swap(v_); }
  bool allocated() const { return !v_.empty(); }
  int size() const { return static_cast<int>(v_.size()); }
  T& operator()(int i) {
    assert(i >= 1 && i <= size());
    return v_[static_cast<std::size_t>(i - 1)];
  }
  const T& operator()(int i) const {
    assert(i >= 1 && i <= size());
    return v_[static_cast<std::size_t>(i - 1)];
  }
  T* data() { return v_.data(); }
  const T* data() const { return v_.data(); }
  void fill(T x) { v_.assign(v_.size(), x); }

 private:
  std::vector<T> v_;
};

template <typename T>
class Mat2 {
 public:
  Mat2() = default;
  Mat2(int n1, int n2, T fill = T()) { allocate(n1, n2, fill); }
  void allocate(int n1, int n2, T fill = T()) {
    n1_ = n1 > 0 ? n1 : 0;
    n2_ = n2 > 0 ? n2 : 0;
    v_.assign(static_cast<std::size_t>(n1_) * static_cast<std::size_t>(n2_), fill);
  }
  void release() {
    n1_ = n2_ = 0;
    Store().swap(v_);
  }
  bool allocated() const { return n1_ > 0 || n2_ > 0; }
  int rows() const { return n1_; }
  int cols() const { return n2_; }
  T& operator()(int i, int j) {
    assert(i >= 1 && i <= n1_ && j >= 1 && j <= n2_);
    return v_[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(n1_) +
              static_cast<std::size_t>(i - 1)];
  }
  const T& operator()(int i, int j) const {
    assert(i >= 1 && i <= n1_ && j >= 1 && j <= n2_);
    return v_[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(n1_) +
              static_cast<std::size_t>(i - 1)];
  }
  T* data() { return v_.data(); }
  const T* data() const { return v_.data(); }
  std::size_t count() const { return v_.size(); }

 private:
  // A band matrix is swept again and again: large arrays are backed by huge
  // pages where the system has them.
  using Store = std::vector<T, platform::LargeAllocator<T>>;
  int n1_ = 0, n2_ = 0;
  Store v_;
};

// Fixed 1-based arrays (KEL, IEQ, material tables).
template <typename T, int N>
struct Fix1 {
  T v[N]{};
  T& operator()(int i) {
    assert(i >= 1 && i <= N);
    return v[i - 1];
  }
  const T& operator()(int i) const {
    assert(i >= 1 && i <= N);
    return v[i - 1];
  }
};

template <typename T, int N1, int N2>
struct Fix2 {
  T v[N2][N1]{};  // column by column
  T& operator()(int i, int j) {
    assert(i >= 1 && i <= N1 && j >= 1 && j <= N2);
    return v[j - 1][i - 1];
  }
  const T& operator()(int i, int j) const {
    assert(i >= 1 && i <= N1 && j >= 1 && j <= N2);
    return v[j - 1][i - 1];
  }
};

}  // namespace model
