// The chaos host against the built bundle: a seeded sequence of host calls,
// a few thousand by default. PENDULA_CHAOS_SEED replays a run,
// PENDULA_CHAOS_STEPS makes it longer.
#include "tests/chaos/chaos_host.h"
#include "tests/integration/bundle_environment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>

namespace {

constexpr uint64_t kDefaultSteps = 3000;
// A step that takes longer than this has hung (sanitizer builds included).
constexpr std::chrono::seconds kLongestStep{60};

uint64_t fromEnvironment(const char* name, uint64_t fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::strtoull(text, nullptr, 0) : fallback;
}

// Aborts the process, naming the seed and step, when a step hangs.
class Watchdog {
 public:
  Watchdog(uint64_t seed, const std::atomic<uint64_t>& step) : thread([this, seed, &step] {
    std::unique_lock lock(mutex);
    uint64_t seen = step.load();
    while (!stopping) {
      if (woken.wait_for(lock, kLongestStep, [this] { return stopping; })) return;
      const uint64_t now = step.load();
      if (now == seen) {
        std::fprintf(stderr, "chaos host: step %llu of seed %llu hung\n", static_cast<unsigned long long>(now),
                     static_cast<unsigned long long>(seed));
        std::abort();
      }
      seen = now;
    }
  }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    woken.notify_all();
    thread.join();
  }

 private:
  std::mutex mutex;
  std::condition_variable woken;
  bool stopping = false;
  std::thread thread;
};

TEST(ChaosHostTest, SurvivesASeededSequenceOfHostCalls) {
  const uint64_t seed = fromEnvironment("PENDULA_CHAOS_SEED", std::random_device{}());
  const uint64_t steps = fromEnvironment("PENDULA_CHAOS_STEPS", kDefaultSteps);
  std::printf("chaos host: seed %llu, %llu steps (replay with PENDULA_CHAOS_SEED=%llu)\n",
              static_cast<unsigned long long>(seed), static_cast<unsigned long long>(steps),
              static_cast<unsigned long long>(seed));
  std::fflush(stdout);

  std::string error;
  auto plugin = pendula::harness::HostedPlugin::load(pendula::testing::bundlePath(), error);
  ASSERT_TRUE(plugin) << error;
  pendula::chaos::ChaosHost host(std::move(plugin), seed);
  std::atomic<uint64_t> step{0};
  Watchdog watchdog(seed, step);
  for (; step < steps; ++step) {
    if (!host.step()) {
      ADD_FAILURE() << "at step " << step.load() << " of seed " << seed << " (replay with PENDULA_CHAOS_SEED=" << seed
                    << ")";
      break;
    }
  }
  std::printf("chaos host: %llu steps, %llu process calls\n", static_cast<unsigned long long>(step.load()),
              static_cast<unsigned long long>(host.processCalls()));
}

}  // namespace
