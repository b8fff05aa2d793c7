// Writes the header's overlay image: a field of halftone dots in one colour on a
// transparent ground, densest at the upper left and fading to the right and the
// bottom. The result is committed as shared/overlay.png; run again only to change it.
//
//   overlay_generator <output.png>

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
constexpr int imageWidth = 1592;
constexpr int imageHeight = 449;
constexpr png_byte dotRed = 22, dotGreen = 39, dotBlue = 47;

constexpr int alphaLevels = 16;     // palette entries: index 0 is fully transparent
constexpr double cellSize = 14.0;   // distance between dot centres
constexpr double maxRadius = 6.2;   // a dot's radius where the field is densest

/** How strongly the field shows at a point, 1 at the upper left falling to 0:
    gone by about 60 % of the width and fainter towards the bottom. */
double density (double x, double y)
{
    const auto across = std::clamp (1.0 - x / (imageWidth * 0.6), 0.0, 1.0);
    const auto down = std::clamp (1.0 - 0.85 * y / imageHeight, 0.0, 1.0);
    return std::pow (across, 1.4) * down;
}

/** Alpha 0..1 of the pixel at (x, y): coverage of the nearest dot, antialiased
    over one pixel, times the opacity of the field there. */
double pixelAlpha (int x, int y)
{
    const auto px = x + 0.5, py = y + 0.5;

    // Rows of dots are offset by half a cell, as in printed halftone.
    const auto row = std::floor (py / cellSize);
    const auto shift = std::fmod (row, 2.0) * cellSize * 0.5;
    const auto cx = (std::floor ((px - shift) / cellSize) + 0.5) * cellSize + shift;
    const auto cy = (row + 0.5) * cellSize;

    const auto d = density (cx, cy);
    const auto radius = maxRadius * std::sqrt (d);
    const auto distance = std::hypot (px - cx, py - cy);
    const auto coverage = std::clamp (radius - distance + 0.5, 0.0, 1.0);

    return coverage * (0.35 + 0.65 * d);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <output.png>\n", argv[0]);
        return 2;
    }

    auto* file = std::fopen (argv[1], "wb");

    if (file == nullptr)
    {
        std::perror (argv[1]);
        return 1;
    }

    auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    auto* info = png_create_info_struct (png);

    if (setjmp (png_jmpbuf (png)))
    {
        std::fprintf (stderr, "could not write %s\n", argv[1]);
        png_destroy_write_struct (&png, &info);
        std::fclose (file);
        return 1;
    }

    png_init_io (png, file);
    png_set_compression_level (png, 9);
    png_set_IHDR (png, info, imageWidth, imageHeight, 8, PNG_COLOR_TYPE_PALETTE,
                  PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);

    // One colour at sixteen opacities.
    std::vector<png_color> palette (alphaLevels, png_color { dotRed, dotGreen, dotBlue });
    std::vector<png_byte> opacity (alphaLevels);

    for (int i = 0; i < alphaLevels; ++i)
        opacity[(size_t) i] = (png_byte) std::lround (255.0 * i / (alphaLevels - 1));

    png_set_PLTE (png, info, palette.data(), alphaLevels);
    png_set_tRNS (png, info, opacity.data(), alphaLevels, nullptr);
    png_write_info (png, info);

    std::vector<png_byte> row (imageWidth);

    for (int y = 0; y < imageHeight; ++y)
    {
        for (int x = 0; x < imageWidth; ++x)
            row[(size_t) x] = (png_byte) std::lround (pixelAlpha (x, y) * (alphaLevels - 1));

        png_write_row (png, row.data());
    }

    png_write_end (png, nullptr);
    png_destroy_write_struct (&png, &info);
    return std::fclose (file) == 0 ? 0 : 1;
}
