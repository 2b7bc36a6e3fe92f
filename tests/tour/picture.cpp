/*
 * Decodes an image file into packed RGB bytes and measures rectangles of it: mean colour, mean
 * difference, and the pixels near a given colour with their centre. Each measure clips its region
 * first, so at() gets only coordinates inside the picture, as it requires.
 */
#include "picture.h"

#include <algorithm>
#include <cstdlib>

#include "stb_image.h"  // its implementation is the car page fixture's

namespace tour {

Rgb Picture::at(int x, int y) const {
  // Widening y first keeps the whole offset in size_t; at width 100, pixel (2, 1) starts at byte
  // 306.
  const std::uint8_t* pixel = &rgb[3 * (static_cast<std::size_t>(y) * width + x)];
  return {pixel[0], pixel[1], pixel[2]};
}

Region Picture::clip(Region region) const {
  // A region wholly outside collapses to an empty one: at width 100, columns 120 to 150 become 100
  // to 100.
  return {std::clamp(region.left, 0, width), std::clamp(region.top, 0, height),
          std::clamp(region.right, 0, width), std::clamp(region.bottom, 0, height)};
}

std::optional<Picture> loadPicture(const std::string& path) {
  int width = 0, height = 0, channels = 0;
  // The final 3 asks stb for three channels whatever the file holds; channels receives the file's
  // own count.
  unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 3);
  if (pixels == nullptr) return std::nullopt;
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.rgb.assign(pixels, pixels + 3 * static_cast<std::size_t>(width) * height);
  stbi_image_free(pixels);
  return picture;
}

Rgb meanColour(const Picture& picture, Region region) {
  const Region r = picture.clip(region);
  long long sums[3] = {0, 0, 0};
  long long count = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      const Rgb pixel = picture.at(x, y);
      sums[0] += pixel.r;
      sums[1] += pixel.g;
      sums[2] += pixel.b;
      ++count;
    }
  }
  if (count == 0) return {0, 0, 0};
  return {int(sums[0] / count), int(sums[1] / count), int(sums[2] / count)};
}

double meanDifference(const Picture& a, const Picture& b, Region region) {
  // 255 is the largest possible mean, so mismatched sizes read as wholly different.
  if (a.width != b.width || a.height != b.height) return 255.0;
  const Region r = a.clip(region);
  long long sum = 0;
  long long count = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      const Rgb p = a.at(x, y), q = b.at(x, y);
      sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
      // Counted per channel: differences of 3, 0 and 6 average 3.0.
      count += 3;
    }
  }
  return count == 0 ? 0.0 : double(sum) / double(count);
}

ColourSpread spreadOf(const Picture& picture, Region region, Rgb colour, int tolerance) {
  const Region r = picture.clip(region);
  ColourSpread spread;
  double sumX = 0.0, sumY = 0.0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      const Rgb pixel = picture.at(x, y);
      if (std::abs(pixel.r - colour.r) <= tolerance && std::abs(pixel.g - colour.g) <= tolerance &&
          std::abs(pixel.b - colour.b) <= tolerance) {
        ++spread.count;
        sumX += x;
        sumY += y;
      }
    }
  }
  if (spread.count == 0) {
    // The clipped region's centre, not the requested one's.
    spread.x = 0.5f * float(r.left + r.right);
    spread.y = 0.5f * float(r.top + r.bottom);
  } else {
    spread.x = float(sumX / spread.count);
    spread.y = float(sumY / spread.count);
  }
  return spread;
}

}  // namespace tour
