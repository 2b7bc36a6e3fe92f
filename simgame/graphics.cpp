// The game's Direct3D 9 device: creation, reset, screenshots, and the stand-in
// for a device that a reset left unusable.
#include <cstring>
#include <vector>

#include <stb_image_write.h>

#include "internal.h"

namespace simgame::detail {

// [SECTION] Device

bool Graphics::create(HWND window, int width, int height) {
  d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
  if (!d3d_) return false;
  params_ = {};
  params_.BackBufferWidth = UINT(width);
  params_.BackBufferHeight = UINT(height);
  params_.BackBufferFormat = D3DFMT_X8R8G8B8;
  params_.BackBufferCount = 1;
  params_.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params_.hDeviceWindow = window;
  params_.Windowed = TRUE;
  params_.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  params_.EnableAutoDepthStencil = TRUE;  // the scene's depth buffer, remade at every reset
  params_.AutoDepthStencilFormat = D3DFMT_D16;
  // CreateDevice may write into the structure it is given, so it gets a copy and params_ keeps the
  // values as requested.
  D3DPRESENT_PARAMETERS params = params_;
  if (FAILED(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                &params, &device_))) {
    // Nulled first so that release() drops just the Direct3D object.
    device_ = nullptr;
    release();
    return false;
  }
  return true;
}

// The device goes before the object that created it. Nulling both pointers makes a repeated call
// do nothing.
void Graphics::release() {
  if (device_) device_->Release();
  if (d3d_) d3d_->Release();
  device_ = nullptr;
  d3d_ = nullptr;
}

// Window and size are taken out as copies first, because create() clears params_ before filling it
// again.
bool Graphics::recreate() {
  const HWND window = params_.hDeviceWindow;
  const int width = backBufferWidth(), height = backBufferHeight();
  release();
  return create(window, width, height);
}

bool Graphics::usable() const { return device_ && device_->TestCooperativeLevel() == D3D_OK; }

// Changes the stored parameters only; the device takes the new size at the next reset() or
// recreate().
void Graphics::setBackBufferSize(int width, int height) {
  params_.BackBufferWidth = UINT(width);
  params_.BackBufferHeight = UINT(height);
}

// Needs a non-null device_. Direct3D 9 refuses the reset while resources in the default pool are
// still held.
bool Graphics::reset() {
  D3DPRESENT_PARAMETERS params = params_;
  return SUCCEEDED(device_->Reset(&params));
}

// [SECTION] Screenshot

namespace {

// Rows of X8R8G8B8 (or A8R8G8B8) pixels as RGB bytes.
std::vector<std::uint8_t> toRgb(const D3DLOCKED_RECT& locked, UINT width, UINT height) {
  std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
  for (UINT y = 0; y < height; ++y) {
    // Rows are stepped by Pitch, which may exceed width * 4 when the driver pads them.
    const auto* row = static_cast<const std::uint8_t*>(locked.pBits) + std::size_t(y) * locked.Pitch;
    std::uint8_t* out = rgb.data() + std::size_t(y) * width * 3;
    for (UINT x = 0; x < width; ++x) {
      // The pixel 0x00112233 lies in memory as 33 22 11 00, so bytes 2, 1, 0 give the RGB order 11
      // 22 33.
      out[x * 3 + 0] = row[x * 4 + 2];
      out[x * 3 + 1] = row[x * 4 + 1];
      out[x * 3 + 2] = row[x * 4 + 0];
    }
  }
  return rgb;
}

bool writeSurface(IDirect3DSurface9* surface, const D3DSURFACE_DESC& desc, const std::string& path) {
  D3DLOCKED_RECT locked;
  if (FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return false;
  const std::vector<std::uint8_t> rgb = toRgb(locked, desc.Width, desc.Height);
  surface->UnlockRect();
  return stbi_write_png(path.c_str(), int(desc.Width), int(desc.Height), 3, rgb.data(), int(desc.Width) * 3) != 0;
}

}  // namespace

// Copies the back buffer into a system memory surface the CPU can lock, then writes that as a PNG.
// Any other pixel format gives false and no file.
bool Graphics::writeScreenshot(const std::string& path) const {
  IDirect3DSurface9* backBuffer = nullptr;
  if (FAILED(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))) return false;
  D3DSURFACE_DESC desc;
  backBuffer->GetDesc(&desc);
  bool written = false;
  IDirect3DSurface9* copy = nullptr;
  if ((desc.Format == D3DFMT_X8R8G8B8 || desc.Format == D3DFMT_A8R8G8B8) &&
      SUCCEEDED(device_->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                     &copy, nullptr))) {
    // GetRenderTargetData does not convert or scale, hence the copy made with the same size and
    // format.
    if (SUCCEEDED(device_->GetRenderTargetData(backBuffer, copy))) written = writeSurface(copy, desc, path);
    copy->Release();
  }
  // GetBackBuffer added a reference; keeping it would make a later reset() fail.
  backBuffer->Release();
  return written;
}

// [SECTION] Unusable device

namespace {

constexpr int deviceMethodCount = 119;  // IUnknown's 3 and IDirect3DDevice9's 116

HRESULT __stdcall unusableQueryInterface(void*, REFIID, void** object) {
  if (object) *object = nullptr;
  return E_NOINTERFACE;
}
ULONG __stdcall unusableAddRef(void*) { return 1; }
ULONG __stdcall unusableRelease(void*) { return 1; }
HRESULT __stdcall unusableTestCooperativeLevel(void*) { return D3DERR_DEVICENOTRESET; }

// Laid out like a COM object, whose first word points at its method table.
struct UnusableDevice {
  void* const* vtable;
};

}  // namespace

// Copies the real device's method table and replaces slots 0 to 3, so TestCooperativeLevel reports
// a device awaiting reset. Every call returns the same static object, with its table refilled.
IDirect3DDevice9* unusableDevice(IDirect3DDevice9* realDevice) {
  static void* vtable[deviceMethodCount];
  static UnusableDevice device = {vtable};
  std::memcpy(vtable, *reinterpret_cast<void* const* const*>(realDevice), sizeof(vtable));
  vtable[0] = reinterpret_cast<void*>(unusableQueryInterface);
  vtable[1] = reinterpret_cast<void*>(unusableAddRef);
  vtable[2] = reinterpret_cast<void*>(unusableRelease);
  vtable[3] = reinterpret_cast<void*>(unusableTestCooperativeLevel);
  return reinterpret_cast<IDirect3DDevice9*>(&device);
}

}  // namespace simgame::detail
