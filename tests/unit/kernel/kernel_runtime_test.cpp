// Runtime services: the trap payload, traps delivered to the panic sink in
// child processes (gtest death tests), termination, re-entry from the sink,
// the reset registry and the out-of-memory trap.
#include "kernel/reset_registry.h"
#include "kernel/runtime_services.h"
#include "kernel/trap_payload.h"
#include "tests/emulation.h"
#include "tests/unit/kernel/kernel_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {
// Makes nothrow allocations fail while set, to reach the kernel's
// out-of-memory path. The kernel allocates only in this form.
std::atomic<bool> failNothrowAllocations{false};
}  // namespace

// Replaces the global nothrow form for the whole test program. Normal requests go on to the
// ordinary operator new, whose memory the usual delete can free.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (failNothrowAllocations.load()) return nullptr;
  // The function is noexcept, so a bad_alloc that escaped would end the program; it is turned into
  // the null result that nothrow callers expect.
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}

namespace pendula::kernel::testing {
namespace {

using runtime::buildTrapPayload;
using runtime::kTrapPayloadCapacity;

// Payloads name an entry point by its full symbol, so the expected names are built from the same
// prefix macro.
const std::string kCreateSymbol = std::string(PENDULA_KERNEL_PREFIX) + "create";
const std::string kAbiVersionSymbol = std::string(PENDULA_KERNEL_PREFIX) + "abi_version";

std::string payloadOf(std::string_view message, std::string_view symbol) {
  // The buffer starts uninitialised; only the bytes counted by the returned length are read.
  std::array<uint8_t, kTrapPayloadCapacity> buffer;
  const std::size_t length = buildTrapPayload(message, symbol, buffer);
  return std::string(reinterpret_cast<const char*>(buffer.data()), length);
}

// A payload is the marker 0x01, the message, 0x1f, a code, 0x1f and the symbol. The code follows
// from the message text, case included: "RangeError" gives QK4014, while "rangeerror" falls to
// QK4019 like any text not recognised, the empty one included.
TEST(TrapPayload, LayoutAndKinds) {
  struct Row {
    std::string message;
    const char* code;
  } rows[] = {
      {"Uncaught 42\n", "QK4013"},
      {"quarc: RangeError: typed array index 9 out of bounds (length 8)\n", "QK4014"},
      {"quarc: TypeError: x\n", "QK4015"},
      {"quarc: SyntaxError: x\n", "QK4016"},
      {"quarc: out of memory\n", "QK4017"},
      {"quarc: internal error: library reset registry overflow\n", "QK4018"},
      {"quarc: library callback 'f' failed\n", "QK4025"},
      {"quarc: library entry 'x' invoked from a host callback\n", "QK4026"},
      {"quarc: rangeerror: lower case\n", "QK4019"},
      {"", "QK4019"},
  };
  for (const Row& row : rows) {
    const std::string expected = "\x01" + row.message + "\x1f" + row.code + "\x1f" + kCreateSymbol;
    EXPECT_EQ(payloadOf(row.message, kCreateSymbol), expected) << row.message;
  }
}

TEST(TrapPayload, MarkerAndSeparatorBytesBecomeSpaces) {
  // The literals are split because a hex escape takes in every hex digit after it: "\x01b" would
  // be a single character. With an empty symbol both separators are still written.
  EXPECT_EQ(payloadOf("a\x01" "b\x1f" "c\n", ""), "\x01" "a b c\n\x1f" "QK4019\x1f");
}

TEST(TrapPayload, LongMessagesAreCutTo2048Bytes) {
  const std::string message(3000, 'm');
  const std::string payload = payloadOf(message, kCreateSymbol);
  ASSERT_EQ(payload.size(), kTrapPayloadCapacity);
  EXPECT_EQ(payload.substr(payload.size() - kCreateSymbol.size()), kCreateSymbol);
  // The code, the symbol and the two separators keep their room and the message gives way. With a
  // 20-character symbol, 2047 - 28 = 2019 message bytes remain after the marker, so the first
  // separator is at index 2020.
  EXPECT_EQ(payload.find('\x1f'), 1 + (2047 - (6 + kCreateSymbol.size() + 2)));
  // An absurd symbol is cut too rather than overrunning the buffer.
  EXPECT_EQ(payloadOf(message, std::string(5000, 's')).size(), kTrapPayloadCapacity);
}

// Sinks for the child processes. Each prints what it received to standard
// error, where the death test's pattern finds it; a second call, or a
// return from an entry point made inside the sink, exits with a status the
// tests do not expect, so it cannot pass unnoticed.
std::atomic<int> sinkCalls{0};

// Hex keeps control bytes printable and free of characters that mean something in a death test's
// pattern.
std::string hex(const uint8_t* bytes, uint64_t length) {
  std::string text;
  // Room for two digits and the terminating NUL of snprintf.
  char digits[3];
  for (uint64_t i = 0; i < length; ++i) {
    std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
    text += digits;
  }
  return text;
}

// Returning normally leaves the ending to the kernel, which the tests then see as SIGABRT.
void recordingSink(void* context, const uint8_t* payload, uint64_t length, uint64_t) {
  if (++sinkCalls > 1) _exit(3);
  std::fprintf(stderr, "sink context=%s length=%llu payload=%s\n", static_cast<const char*>(context),
               static_cast<unsigned long long>(length), hex(payload, length).c_str());
}

void reenteringSink(void* context, const uint8_t* payload, uint64_t length, uint64_t location) {
  recordingSink(context, payload, length, location);
  kernel().abi_version();
  _exit(4);  // the entry above must not return
}

char kContext[] = "engine";

void installSink(pendula_kernel_panic_sink sink) {
  // The sink goes in before runtime_init and has to survive it, since the tests trap only
  // afterwards.
  kernel().set_panic_sink(sink, kContext);
  kernel().runtime_init();
}

// Rebuilds the line recordingSink prints, so the two formats must be changed together.
std::string expectedSinkLine(const std::string& message, const char* code, const std::string& symbol) {
  const std::string payload = "\x01" + message + "\x1f" + code + "\x1f" + symbol;
  return "sink context=engine length=" + std::to_string(payload.size()) +
         " payload=" + hex(reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
}

class KernelTrapDeathTest : public ::testing::Test {
 protected:
  // In this style the child runs the test program afresh for the one test, so flags, hooks and
  // sink calls from other tests do not carry over. It has to be set before EXPECT_EXIT starts the
  // child.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// While the scope object lives, the thread counts as being inside a host callback, and create must
// trap instead of running. The refused entry appears twice: in the message and as the payload's
// symbol.
TEST_F(KernelTrapDeathTest, EntryFromAHostCallbackTrapsWithItsPayloadThenAborts) {
  const std::string message = "quarc: library entry '" + kCreateSymbol + "' invoked from a host callback\n";
  EXPECT_EXIT(
      {
        installSink(recordingSink);
        runtime::HostCallbackScope callback;
        kernel().create(128, 0, 2, 48000);
      },
      ::testing::KilledBySignal(SIGABRT), expectedSinkLine(message, "QK4026", kCreateSymbol));
}

// The trap is raised directly, outside any entry point. The payload then names abi_version, the
// latest entry called, and not the runtime_init call made by installSink.
TEST_F(KernelTrapDeathTest, TrapReportsTheLastEntrySymbol) {
  const std::string message = "quarc: RangeError: array index 40 out of bounds (length 32)\n";
  EXPECT_EXIT(
      {
        installSink(recordingSink);
        kernel().abi_version();
        runtime::trapFormatted("quarc: RangeError: array index %d out of bounds (length %zu)\n", 40, std::size_t{32});
      },
      ::testing::KilledBySignal(SIGABRT), expectedSinkLine(message, "QK4014", kAbiVersionSymbol));
}

// The pattern checks the total length and the start: 01 is the marker and each 78 is an 'x'.
TEST_F(KernelTrapDeathTest, ALongMessageArrivesCutTo2048Bytes) {
  EXPECT_EXIT(
      {
        installSink(recordingSink);
        runtime::trap(std::string(3000, 'x'));
      },
      ::testing::KilledBySignal(SIGABRT), "sink context=engine length=2048 payload=01787878");
}

// A message that already begins with the marker counts as finished: it is not wrapped again and
// its separators do not become spaces. Its length is 1 + 5 + 1 + 6 + 1 + 3 = 17 bytes.
TEST_F(KernelTrapDeathTest, AFormattedPayloadGoesToTheSinkUnchanged) {
  EXPECT_EXIT(
      {
        installSink(recordingSink);
        runtime::trap("\x01" "ready\x1f" "QK4013\x1f" "sym");
      },
      ::testing::KilledBySignal(SIGABRT), "length=17 payload=0172656164791f514b343031331f73796d\n");
}

// The exit statuses 3 and 4 in the sinks would both fail the SIGABRT check, so passing means
// neither a second delivery nor a return from the nested call.
TEST_F(KernelTrapDeathTest, AnEntryFromInsideTheSinkTerminatesWithoutASecondCall) {
  EXPECT_EXIT(
      {
        installSink(reenteringSink);
        runtime::trap("quarc: internal error: first\n");
      },
      ::testing::KilledBySignal(SIGABRT), "sink context=engine");
}

TEST_F(KernelTrapDeathTest, WithoutASinkATrapTerminatesSilently) {
  if (pendula::testing::runningUnderEmulator())
    GTEST_SKIP() << "qemu-user writes its own line to stderr when the program it runs dies of a signal, "
                    "so silence cannot be shown under emulation";
  // The pattern matches only empty output, so any message on standard error fails the test.
  EXPECT_EXIT(
      {
        kernel().runtime_init();
        runtime::trap("quarc: internal error: unseen\n");
      },
      ::testing::KilledBySignal(SIGABRT), "^$");
}

// Allocations start to fail only after the sink is installed, so create is the call that runs into
// it. The flag is set in the child and the parent's allocations keep working.
TEST_F(KernelTrapDeathTest, AllocationFailureIsTheOutOfMemoryTrap) {
  EXPECT_EXIT(
      {
        installSink(recordingSink);
        failNothrowAllocations = true;
        kernel().create(128, 0, 2, 48000);
      },
      ::testing::KilledBySignal(SIGABRT), expectedSinkLine("quarc: out of memory\n", "QK4017", kCreateSymbol));
}

std::vector<int> hookRuns;
// Each N gives a separate function with its own address, so the hooks count as different entries
// and the recorded numbers show which ran.
template <int N>
void recordHook() {
  hookRuns.push_back(N);
}

// The fold over the comma operator registers from left to right, so hook 0 comes first.
template <std::size_t... N>
void registerHooks(std::index_sequence<N...>) {
  (runtime::registerResetHook(recordHook<static_cast<int>(N)>), ...);
}

// One more distinct hook than the registry's capacity must overflow it. Registering is not an
// entry point, so the payload names runtime_init, the last one called. The hooks exist only in the
// child and do not fill the registry for the next test.
TEST_F(KernelTrapDeathTest, The33rdResetHookOverflowsTheRegistry) {
  EXPECT_EXIT(
      {
        installSink(recordingSink);
        registerHooks(std::make_index_sequence<runtime::kMaxResetHooks + 1>());
      },
      ::testing::KilledBySignal(SIGABRT),
      expectedSinkLine("quarc: internal error: library reset registry overflow\n", "QK4018",
                       std::string(PENDULA_KERNEL_PREFIX) + "runtime_init"));
}

TEST(KernelResetRegistry, HooksRunOnceEachInRegistrationOrder) {
  runtime::registerResetHook(recordHook<100>);
  runtime::registerResetHook(recordHook<101>);
  runtime::registerResetHook(recordHook<100>);  // already present
  // Cleared after registering, so the list holds only what the runtime_init call below runs.
  hookRuns.clear();
  kernel().runtime_init();
  // The repeated registration of hook 100 neither runs it twice nor moves it behind 101.
  EXPECT_EQ(hookRuns, (std::vector<int>{100, 101}));
}

}  // namespace
}  // namespace pendula::kernel::testing
