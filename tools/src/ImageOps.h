// Pixel operations shared by the pictures: blur, grain, vignette and palette reduction.
// All work on QImage::Format_ARGB32_Premultiplied or Format_RGB32 images in place.
#pragma once

#include <QColor>
#include <QImage>
#include <QList>

#include <cstdint>

// Three box passes approximate a Gaussian of deviation about radius * 1.0.
void blur(QImage& image, int radius);

// Monochrome film grain: adds a normal deviate of `amount` (0..255 scale) to every pixel.
void addGrain(QImage& image, double amount, uint64_t seed);

// Darkens towards the corners; strength 0..1 is the darkening at the far corner.
void vignette(QImage& image, double strength);

// Adds `layer` onto `image` (both premultiplied or opaque), scaled by gain, clamped.
void addLayer(QImage& image, const QImage& layer, double gain);

struct QuantizeOptions {
    int colours = 256;    // palette size, reserved entries included
    QList<QRgb> reserved; // entries that must be in the palette as given
    bool dither = false;  // Floyd-Steinberg error diffusion
};

// Median-cut palette reduction to an 8-bit indexed image (alpha ignored).
QImage quantize(const QImage& image, const QuantizeOptions& options);

// The nearest palette entry, by a weighted RGB distance.
int nearestIndex(const QList<QRgb>& palette, int r, int g, int b);
