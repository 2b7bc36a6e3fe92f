/*
 * Looks up the hook host's exports by name and keeps them in one table that the registration
 * helpers call through. The table starts as null pointers, so resolveExports must succeed before
 * either helper runs.
 */
#include "startup/hook_host.h"

namespace HookHost {

Exports exports = {};

namespace {

template <typename Function>
bool resolve(HMODULE module, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return function != nullptr;
}

}  // namespace

bool resolveExports(HMODULE hookHost) {
  // Filled aside and copied only when whole: the && chain stops at the first missing name, and
  // exports then keeps its earlier value.
  Exports found = {};
  const bool complete =
      resolve(hookHost, "QuenlockInternals::PrepareFor", found.prepareFor) &&
      resolve(hookHost, "QuenlockInternals::D3D9Extender::GetWindowHandle", found.getWindowHandle) &&
      resolve(hookHost, "QuenlockInternals::D3D9Extender::GetD3D9Device", found.getD3D9Device) &&
      resolve(hookHost, "QuenlockInternals::D3D9Extender::AddExtension", found.addD3D9Extension) &&
      resolve(hookHost, "QuenlockInternals::DI8Extender::AddExtension", found.addDI8Extension);
  if (complete) exports = found;
  return complete;
}

void addD3D9Extension(D3D9ExtensionIndex index, void* callback) {
  exports.addD3D9Extension(index, callback);
}

void addInputStateFilter(DI8DeviceKind device, InputStateCallback filter) {
  exports.addDI8Extension(device, stateReadExtension, reinterpret_cast<void*>(filter));
}

}  // namespace HookHost
