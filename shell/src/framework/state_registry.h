#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace fw {

// Application state registered once by type and looked up by type. A lookup
// of a type that was never registered is a programming error and aborts.
class StateRegistry {
 public:
  template <typename T>
  void manage(std::shared_ptr<T> value) {
    std::lock_guard lock(mutex_);
    auto [it, inserted] = states_.emplace(std::type_index(typeid(T)), std::move(value));
    (void)it;
    if (!inserted) fatal("state registered twice", typeid(T).name());
  }

  template <typename T>
  T& get() const {
    std::lock_guard lock(mutex_);
    auto it = states_.find(std::type_index(typeid(T)));
    if (it == states_.end()) fatal("state not registered", typeid(T).name());
    return *static_cast<T*>(it->second.get());
  }

  template <typename T>
  bool has() const {
    std::lock_guard lock(mutex_);
    return states_.contains(std::type_index(typeid(T)));
  }

 private:
  [[noreturn]] static void fatal(const char* what, const char* type) {
    std::fprintf(stderr, "fatal: %s: %s\n", what, type);
    std::abort();
  }

  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

}  // namespace fw
