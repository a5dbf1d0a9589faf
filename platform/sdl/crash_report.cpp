#include "platform/sdl/crash_report.h"

#include <execinfo.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

namespace platform {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

constexpr std::array kSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

void Write(const char* text) {
  // Best effort: there is nobody to tell that stderr is gone.
  const ssize_t ignored = write(STDERR_FILENO, text, strlen(text));
  static_cast<void>(ignored);
}

void Report(int number) {
  // Only async-signal-safe calls from here on but for backtrace(), whose one
  // allocation (loading the unwinder) was made when the report was installed.
  Write("vostrel: crashed with ");
  const char* name = sigabbrev_np(number);
  Write(name ? "SIG" : "signal ");
  Write(name ? name : "?");
  Write("; the stack:\n");
  std::array<void*, 64> frames{};
  const int count = backtrace(frames.data(), static_cast<int>(frames.size()));
  backtrace_symbols_fd(frames.data(), count, STDERR_FILENO);
  // The same death as without the report.
  signal(number, SIG_DFL);
  raise(number);
}

}  // namespace

void InstallCrashReport() {
  static bool installed = false;
  if (installed || kSanitized) return;
  installed = true;
  std::array<void*, 1> warm{};
  backtrace(warm.data(), 1);
  // Its own stack, so that a stack overflow is reported too.
  static std::array<char, 64 * 1024> stack;
  stack_t alternate{};
  alternate.ss_sp = stack.data();
  alternate.ss_size = stack.size();
  sigaltstack(&alternate, nullptr);
  struct sigaction action {};
  action.sa_handler = Report;
  action.sa_flags = SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int number : kSignals) sigaction(number, &action, nullptr);
}

}  // namespace platform
