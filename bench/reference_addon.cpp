// A reference plug-in for the frame benchmark: plain Dear ImGui on the same
// hook host contract and start-up as the add-on, drawing one fixed content
// every frame. REFERENCE_CONTENT picks it:
//   0  an empty frame
//   1  the library's own demo window, as it opens
//   2  one window of 150 DragFloat widgets
//   3  the demo window again, its text in Roboto Medium 21 px (the add-on's
//      menu face) instead of the library's pixel font: what an anti-aliased
//      TrueType face costs the renderer
//
// Start-up, as the add-on's: a thread polls for the hook host every 100 ms,
// prepares it, waits for the game's window, subclasses it to hand messages to
// the Win32 back end, waits for the device and registers the four Direct3D 9
// extensions. The first frame sets the widget library up.
#include <cstdint>

#include <windows.h>
#include <d3d9.h>

#include "imgui.h"
#include "imgui_impl_dx9.h"
#include "imgui_impl_win32.h"
#if REFERENCE_CONTENT == 3
#include "overlay/fonts/fonts.h"
#endif

extern IMGUI_IMPL_API LRESULT ImGui_ImplWin32_WndProcHandler(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

namespace {

// [SECTION] Hook host
// ---------------------------------------------------------------------------

struct HookHostExports {
  int(__cdecl* prepareFor)(int plugin);
  HWND(__cdecl* getWindowHandle)();
  IDirect3DDevice9*(__cdecl* getD3D9Device)();
  void(__cdecl* addD3D9Extension)(std::uint32_t index, void* callback);
};
HookHostExports hookHost = {};

template <typename Function>
bool resolve(HMODULE module, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return function != nullptr;
}

// [SECTION] The frame
// ---------------------------------------------------------------------------

HWND window = nullptr;
WNDPROC gameWindowProcedure = nullptr;
bool initialised = false;

void drawContent() {
#if REFERENCE_CONTENT == 1 || REFERENCE_CONTENT == 3
  ImGui::ShowDemoWindow();
#elif REFERENCE_CONTENT == 2
  static float values[150] = {};
  ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Once);
  ImGui::SetNextWindowSize(ImVec2(1280, 720), ImGuiCond_Once);
  ImGui::Begin("150 DragFloat");
  for (int i = 0; i < 150; ++i) {
    ImGui::PushID(i);
    if (i % 6 != 0) ImGui::SameLine();
    ImGui::SetNextItemWidth(120);
    ImGui::DragFloat("value", &values[i], 0.01f);
    ImGui::PopID();
  }
  ImGui::End();
#endif
}

void __stdcall onFrameBegin(IDirect3DDevice9* device) {
  if (!initialised) {
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
#if REFERENCE_CONTENT == 3
    ImGui::GetIO().Fonts->AddFontFromMemoryCompressedTTF(Fonts::robotoMedium.data, Fonts::robotoMedium.size, 21.0f);
#endif
    ImGui_ImplWin32_Init(window);
    ImGui_ImplDX9_Init(device);
    initialised = true;
  }
  ImGui_ImplDX9_NewFrame();
  ImGui_ImplWin32_NewFrame();
  ImGui::NewFrame();
}

void __stdcall onFrameEnd(std::uint32_t) {
  if (!initialised) return;
  drawContent();
  ImGui::Render();
  ImGui_ImplDX9_RenderDrawData(ImGui::GetDrawData());
}

void __stdcall onBeforeReset(std::uint32_t, std::uint32_t) {
  if (initialised) ImGui_ImplDX9_InvalidateDeviceObjects();
}

void __stdcall onAfterReset(IDirect3DDevice9*, std::uint32_t) {
  if (initialised) ImGui_ImplDX9_CreateDeviceObjects();
}

LRESULT CALLBACK windowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (initialised && ImGui_ImplWin32_WndProcHandler(hwnd, message, wParam, lParam)) return 1;
  return CallWindowProcA(gameWindowProcedure, hwnd, message, wParam, lParam);
}

// [SECTION] Start-up
// ---------------------------------------------------------------------------

DWORD WINAPI startupThread(LPVOID) {
  HMODULE host = nullptr;
  do {
    host = GetModuleHandleA("Quenlock.asi");
    Sleep(100);
  } while (host == nullptr);
  if (!resolve(host, "QuenlockInternals::PrepareFor", hookHost.prepareFor) ||
      !resolve(host, "QuenlockInternals::D3D9Extender::GetWindowHandle", hookHost.getWindowHandle) ||
      !resolve(host, "QuenlockInternals::D3D9Extender::GetD3D9Device", hookHost.getD3D9Device) ||
      !resolve(host, "QuenlockInternals::D3D9Extender::AddExtension", hookHost.addD3D9Extension))
    return 0;
  hookHost.prepareFor(0);

  while ((window = hookHost.getWindowHandle()) == nullptr) Sleep(100);
  gameWindowProcedure = reinterpret_cast<WNDPROC>(
      SetWindowLongA(window, GWL_WNDPROC, reinterpret_cast<LONG>(&windowProcedure)));

  while (hookHost.getD3D9Device() == nullptr) Sleep(100);
  hookHost.addD3D9Extension(0, reinterpret_cast<void*>(&onFrameBegin));
  hookHost.addD3D9Extension(1, reinterpret_cast<void*>(&onFrameEnd));
  hookHost.addD3D9Extension(2, reinterpret_cast<void*>(&onBeforeReset));
  hookHost.addD3D9Extension(3, reinterpret_cast<void*>(&onAfterReset));
  return 1;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
    HANDLE thread = CreateThread(nullptr, 0, &startupThread, nullptr, 0, nullptr);
    if (thread) CloseHandle(thread);
  }
  return TRUE;
}
