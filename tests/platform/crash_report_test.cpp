// A crash in the show reports the signal and the stack on stderr, then dies of
// the same signal.
#include "platform/sdl/crash_report.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <ostream>
#include <string>

namespace {

// One parameter: the signal name the report must print, the signal expected to kill the process,
// and the function that raises it.
struct Crash {
  const char* name;
  int signal;
  void (*cause)();
};

// Kept as its own call so the faulting read stays a real frame on the reported stack. The volatile
// pointer makes the read actually happen.
[[gnu::noinline]] void ReadThroughNull() {
  volatile int* nowhere = nullptr;
  static_cast<void>(*nowhere);
}
void Abort() { std::abort(); }
// Deeper until the stack runs out (the flag only keeps the compiler from
// seeing that).
volatile bool deeper = true;
// Each frame holds a 1 KiB volatile array, and fill[0] is read after the recursive call returns,
// so every frame stays live until the stack runs out.
[[gnu::noinline]] int Recurse(int depth) {
  volatile char fill[1024];
  fill[0] = static_cast<char>(depth);
  return (deeper ? Recurse(depth + 1) : 0) + fill[0];
}
void OverflowTheStack() { static_cast<void>(Recurse(0)); }

// googletest prints a parameter through this, so failures show the signal name.
void PrintTo(const Crash& crash, std::ostream* out) { *out << crash.name; }

class CrashReportTest : public testing::TestWithParam<Crash> {};

TEST_P(CrashReportTest, NamesTheSignalListsTheStackAndDiesOfIt) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer reports crashes itself";
#endif
  // The threadsafe style re-runs the test binary in the child instead of only forking.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Crash& crash = GetParam();
  // Expected stderr is the header line followed by one or more stack lines, each ending in a
  // bracketed hex address.
  EXPECT_EXIT(
      {
        platform::InstallCrashReport();
        crash.cause();
      },
      testing::KilledBySignal(crash.signal),
      std::string("vostrel: crashed with ") + crash.name +
          "; the stack:\n(.*\\[0x[0-9a-f]+\\]\n)+");
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashReportTest,
                         testing::Values(Crash{"SIGSEGV", SIGSEGV, ReadThroughNull},
                                         Crash{"SIGABRT", SIGABRT, Abort},
                                         Crash{"SIGSEGV", SIGSEGV, OverflowTheStack}),
                         [](const testing::TestParamInfo<Crash>& info) {
                           // The index is appended because two cases share the name SIGSEGV and
                           // test names must be unique.
                           return std::string(info.param.name) + "_" + std::to_string(info.index);
                         });

}  // namespace
