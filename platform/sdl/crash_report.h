#pragma once
// A show that crashes says where: the fatal signal's name and the stack of the
// thread it hit go to stderr, each frame as module(symbol+offset) [address],
// which `addr2line -e MODULE OFFSET` turns into a source line. The process
// then dies of the same signal as before (a core where the system keeps one,
// the same exit status), so nothing that watches for the crash sees less.

namespace platform {

// Installs the report for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT, once.
// Builds with a sanitizer keep the sanitizer's own report.
void InstallCrashReport();

}  // namespace platform
