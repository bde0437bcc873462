/*
 * Replaces the global operator new and delete so that allocations made inside an AudioThreadScope
 * are counted. The forms of new defined here go through two helpers, which check a per-thread
 * flag, raise a shared counter and take memory from malloc or posix_memalign. Memory from either
 * may be given to free, so the deletes need not know which one it was.
 */
#include "tests/rt/allocation_guard.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace pendula::rt {

namespace {
// Per thread, so allocations made meanwhile by unmarked threads are not counted.
thread_local bool inAudioScope = false;
// Never reset, so tests compare readings. Relaxed order is enough for a total that publishes no
// other data.
std::atomic<uint64_t> audioAllocations{0};

void* allocate(std::size_t size) {
  if (inAudioScope) audioAllocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would look like a failure here.
  if (size == 0) size = 1;
  if (void* p = std::malloc(size)) return p;
  throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::size_t alignment) {
  if (inAudioScope) audioAllocations.fetch_add(1, std::memory_order_relaxed);
  if (size == 0) size = 1;
  void* p = nullptr;
  // posix_memalign wants at least pointer alignment: with 8-byte pointers, a request for 4 becomes
  // 8.
  if (posix_memalign(&p, alignment < sizeof(void*) ? sizeof(void*) : alignment, size) == 0) return p;
  throw std::bad_alloc();
}
}  // namespace

// Keeping the former flag lets scopes nest: leaving an inner one keeps the thread marked.
AudioThreadScope::AudioThreadScope() : previous(inAudioScope) { inAudioScope = true; }
AudioThreadScope::~AudioThreadScope() { inAudioScope = previous; }

uint64_t allocationsInAudioScope() { return audioAllocations.load(std::memory_order_relaxed); }

}  // namespace pendula::rt

void* operator new(std::size_t size) { return pendula::rt::allocate(size); }
void* operator new[](std::size_t size) { return pendula::rt::allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return pendula::rt::allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return pendula::rt::allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return pendula::rt::allocateAligned(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return pendula::rt::allocateAligned(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
