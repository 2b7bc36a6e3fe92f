#include <cstdio>
#include <iostream>

#include <windows.h>

#include "process_end.h"

namespace e2e {

void endProcess(int status) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  TerminateProcess(GetCurrentProcess(), UINT(status));
  for (;;) Sleep(INFINITE);
}

}  // namespace e2e
