#include "overlay/font_texture.h"

#include <cstddef>
#include <cstdint>

#include <d3d9.h>

#include "imgui.h"

namespace {

// A pixel of the texture (D3DFMT_A8L8): full luminance, the coverage as alpha.
constexpr std::uint16_t texel(unsigned char coverage) { return std::uint16_t(coverage << 8 | 0xFF); }

// Fills the texture row by row from the atlas's one-byte pixels.
bool fill(IDirect3DTexture9* texture, const unsigned char* pixels, int width, int height) {
  D3DLOCKED_RECT locked;
  if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) return false;
  for (int y = 0; y < height; ++y) {
    const unsigned char* from = pixels + std::size_t(y) * std::size_t(width);
    auto* to = reinterpret_cast<std::uint16_t*>(static_cast<unsigned char*>(locked.pBits) + std::size_t(y) * locked.Pitch);
    for (int x = 0; x < width; ++x) to[x] = texel(from[x]);
  }
  texture->UnlockRect(0);
  return true;
}

}  // namespace

bool FontTexture::make() {
  if (texture_) return true;
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
  if (!pixels || !device_) return false;
  IDirect3DTexture9* texture = nullptr;
  if (FAILED(device_->CreateTexture(UINT(width), UINT(height), 1, 0, D3DFMT_A8L8, D3DPOOL_MANAGED, &texture, nullptr)))
    return false;
  if (!fill(texture, pixels, width, height)) {
    texture->Release();
    return false;
  }
  texture_ = texture;
  atlas.SetTexID(static_cast<ImTextureID>(texture));
  atlas.ClearTexData();
  return true;
}

void FontTexture::release() {
  if (!texture_) return;
  texture_->Release();
  texture_ = nullptr;
  if (ImGui::GetCurrentContext()) ImGui::GetIO().Fonts->SetTexID(nullptr);
}
