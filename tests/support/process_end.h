// How the test programs and the demo program end their process.
#pragma once

namespace e2e {

// Flushes the program's output and ends the process at once with `status`,
// without the process exit that ExitProcess runs. Under Wine that exit kills
// the other threads and then runs the system libraries' exit-time
// destructors while those threads still clean up after themselves, Direct3D's
// command thread among them with its GL context current, and once in a few
// hundred processes the two corrupt the heap after the last line of output.
// Ending the process of one's own accord, with no exit begun, kills the
// threads and leaves the process without running any of those destructors.
[[noreturn]] void endProcess(int status);

}  // namespace e2e
