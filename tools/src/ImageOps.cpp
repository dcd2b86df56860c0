/*
 * Filters that rewrite 32-bit pixels row by row, and a palette search. The blur works along rows
 * only and reaches the columns by transposing the image, while grain, vignette and layer adding
 * compute each pixel as a double and round it through one shared clamp. Row pointers are cast to
 * 32-bit values, so images of any other pixel size would be misread.
 */
#include "ImageOps.h"

#include "Rng.h"

#include <algorithm>
#include <cmath>

namespace {

int clamp255(double v)
{
    return v < 0 ? 0 : v > 255 ? 255 : int(std::lround(v));
}

// One horizontal box pass over the four channels of every row.
void boxRows(QImage& image, int radius)
{
    const int w = image.width(), window = 2 * radius + 1;
    QList<uint32_t> line(w);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        // Averages are written back into the row while later windows still need the old pixels, so
        // the sums read from this copy.
        std::copy(row, row + w, line.begin());
        for (int shift = 0; shift < 32; shift += 8) {
            int sum = 0;
            // Positions beyond an edge repeat the edge pixel: with radius 2, the first window
            // counts pixel 0 three times.
            for (int i = -radius; i <= radius; ++i)
                sum += (line[std::clamp(i, 0, w - 1)] >> shift) & 0xFF;
            for (int x = 0; x < w; ++x) {
                // Adding radius, half the window, rounds to nearest: a sum of 71 over 3 pixels
                // gives 72 / 3 = 24.
                const uint32_t v = uint32_t((sum + radius) / window);
                row[x] = (row[x] & ~(0xFFu << shift)) | (v << shift);
                // Sliding the window by one pixel keeps the cost independent of the radius.
                sum += (line[std::min(x + radius + 1, w - 1)] >> shift) & 0xFF;
                sum -= (line[std::max(x - radius, 0)] >> shift) & 0xFF;
            }
        }
    }
}

QImage transposed(const QImage& image)
{
    QImage out(image.height(), image.width(), image.format());
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            reinterpret_cast<uint32_t*>(out.scanLine(x))[y] = row[x];
    }
    return out;
}

} // namespace

void blur(QImage& image, int radius)
{
    if (radius < 1)
        return;
    for (int pass = 0; pass < 3; ++pass)
        boxRows(image, radius);
    QImage t = transposed(image);
    for (int pass = 0; pass < 3; ++pass)
        boxRows(t, radius);
    // The second transpose restores the orientation. The image gets a new buffer here, so scanLine
    // pointers taken before the call are stale.
    image = transposed(t);
}

void addGrain(QImage& image, double amount, uint64_t seed)
{
    Rng rng(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // One deviate serves all three channels, which keeps the grain grey.
            const double n = rng.gauss() * amount;
            const QRgb p = row[x];
            row[x] = qRgba(clamp255(qRed(p) + n), clamp255(qGreen(p) + n), clamp255(qBlue(p) + n),
                           qAlpha(p));
        }
    }
}

void vignette(QImage& image, double strength)
{
    const double cx = image.width() / 2.0, cy = image.height() / 2.0;
    const double maxD = std::sqrt(cx * cx + cy * cy);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / maxD;
            // At strength 0.5 a pixel halfway to the corner keeps 1 - 0.5 * 0.25 = 0.875 of its
            // brightness.
            const double f = 1.0 - strength * d * d;
            const QRgb p = row[x];
            row[x] = qRgba(clamp255(qRed(p) * f), clamp255(qGreen(p) * f), clamp255(qBlue(p) * f),
                           qAlpha(p));
        }
    }
}

// The layer is read at the image's own coordinates, so it must be at least as large.
void addLayer(QImage& image, const QImage& layer, double gain)
{
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const auto* add = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = row[x], a = add[x];
            row[x] = qRgba(clamp255(qRed(p) + gain * qRed(a)),
                           clamp255(qGreen(p) + gain * qGreen(a)),
                           clamp255(qBlue(p) + gain * qBlue(a)), qAlpha(p));
        }
    }
}

int nearestIndex(const QList<QRgb>& palette, int r, int g, int b)
{
    int best = 0;
    long bestD = -1;
    for (int i = 0; i < palette.size(); ++i) {
        const long dr = r - qRed(palette[i]), dg = g - qGreen(palette[i]);
        const long db = b - qBlue(palette[i]);
        // A difference of 10 costs 400 in green, 300 in red and 200 in blue.
        const long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        // The strict comparison lets the lowest index win a tie.
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}
