/*
 * Pairs each embedded font blob with its byte count, giving the atlas code one object per face to
 * read.
 */
#include "overlay/fonts/fonts.h"

// Written at build time by fontpack (faces.cmake lists the files).
extern const unsigned char robotoMediumCompressed[];
// The array is declared without a bound, so sizeof cannot give its length here.
extern const int robotoMediumCompressedSize;
extern const unsigned char cooperHewittMediumCompressed[];
extern const int cooperHewittMediumCompressedSize;
extern const unsigned char cooperHewittBoldCompressed[];
extern const int cooperHewittBoldCompressedSize;
extern const unsigned char numericDisplayCompressed[];
extern const int numericDisplayCompressedSize;

namespace Fonts {

// The size is read from another translation unit at start-up; taking this object's address is fine
// before then.
const CompressedFont robotoMedium = {robotoMediumCompressed, robotoMediumCompressedSize};
const CompressedFont cooperHewittMedium = {cooperHewittMediumCompressed, cooperHewittMediumCompressedSize};
const CompressedFont cooperHewittBold = {cooperHewittBoldCompressed, cooperHewittBoldCompressedSize};
const CompressedFont numericDisplay = {numericDisplayCompressed, numericDisplayCompressedSize};

} // namespace Fonts
