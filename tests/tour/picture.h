// Screenshots read back for the tour's checks: a picture's pixels, and the
// few measures the checks compare between two pictures of the same region.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tour {

struct Rgb {
  int r, g, b;
};

// A rectangle of pixels, right and bottom edges excluded.
struct Region {
  int left, top, right, bottom;
};

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // row by row, three bytes a pixel

  Rgb at(int x, int y) const;
  // The part of `region` inside the picture.
  Region clip(Region region) const;
};

// The PNG at `path`, or nothing when it cannot be read.
std::optional<Picture> loadPicture(const std::string& path);

// The mean colour of the region.
Rgb meanColour(const Picture& picture, Region region);
// The mean of |a - b| over the region's pixels and their three channels, 0
// to 255; the pictures must have the same size.
double meanDifference(const Picture& a, const Picture& b, Region region);

// Pixels of the region whose every channel is within `tolerance` of
// `colour`, and their centre (the region's centre when there are none).
struct ColourSpread {
  int count = 0;
  float x = 0.0f, y = 0.0f;
};
ColourSpread spreadOf(const Picture& picture, Region region, Rgb colour, int tolerance);

// How bright a colour is: the sum of its channels.
inline int brightness(Rgb colour) { return colour.r + colour.g + colour.b; }

}  // namespace tour
