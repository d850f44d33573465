#pragma once

#include <utility>

namespace vcl {

// Puts a replacement into a hook for as long as it lives and then puts back
// what it found, so that replacements nest and none outlives its scope.
template <typename Hook> class ScopedHook {
public:
  ScopedHook(Hook &hook, Hook replacement)
      : hook_(hook), previous_(std::exchange(hook, std::move(replacement))) {}
  ~ScopedHook() { hook_ = std::move(previous_); }

  ScopedHook(const ScopedHook &) = delete;
  ScopedHook &operator=(const ScopedHook &) = delete;

private:
  Hook &hook_;
  Hook previous_;
};

} // namespace vcl
