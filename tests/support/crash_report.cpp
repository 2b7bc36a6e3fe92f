// A test process that crashes ends at once with a line that says where,
// instead of waiting in the system's debugger until the test times out.
#include <cstdio>

#include <windows.h>

namespace {

LONG WINAPI reportCrash(EXCEPTION_POINTERS* exception) {
  const EXCEPTION_RECORD* record = exception->ExceptionRecord;
  std::fprintf(stderr, "crashed: exception 0x%08lX at %p on thread %lu\n", record->ExceptionCode,
               record->ExceptionAddress, GetCurrentThreadId());
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_EXECUTE_HANDLER;
}

const LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = SetUnhandledExceptionFilter(&reportCrash);

}  // namespace
