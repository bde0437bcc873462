// Hosts may enter a module more than once (a scan, then a load) and exit it
// as often: the calls nest, and only the first entry and the last exit act.
// One count for the platform forms of the entry functions.
#pragma once

#include <atomic>

namespace pendula::sdk {

class ModuleEntryCount {
 public:
  // True for the first entry of a nest.
  bool enter() { return count_.fetch_add(1) == 0; }

  enum class Exit {
    unbalanced,  // an exit without an entry: refused, nothing changes
    inner,       // entries remain
    last,        // the nest is closed
  };
  Exit exit() {
    int previous = count_.load();
    while (previous > 0 && !count_.compare_exchange_weak(previous, previous - 1)) {
    }
    if (previous <= 0) return Exit::unbalanced;
    return previous == 1 ? Exit::last : Exit::inner;
  }

 private:
  std::atomic<int> count_{0};
};

}  // namespace pendula::sdk
