// Median-cut palette reduction. Qt's own conversion to 8 bits falls back to a fixed 6x6x6 cube,
// which would band the splash's dark greens and dusk sky, so we pick the palette from the picture.
#include "ImageOps.h"

#include <QHash>
#include <cmath>

#include <algorithm>
#include <array>

namespace {

struct Entry {
    QRgb colour;
    qint64 count;
};

// A run of the sorted entry list, end excluded. Boxes refer to entries by index, so a split may
// reorder entries inside its own box but not across boxes.
struct Box {
    int begin = 0, end = 0; // range in the entry list
    int axis = 0;           // channel of largest spread (0 red, 1 green, 2 blue)
    double error = 0;       // weighted squared error around the mean, on that axis
};

int channel(QRgb c, int axis)
{
    return axis == 0 ? qRed(c) : axis == 1 ? qGreen(c) : qBlue(c);
}

// Gives the box the axis on which its pixels stray furthest from their mean. The range must not be
// empty, since n divides.
Box measure(const QList<Entry>& entries, int begin, int end)
{
    Box box{begin, end, 0, -1};
    for (int axis = 0; axis < 3; ++axis) {
        double n = 0, sum = 0, sq = 0;
        for (int i = begin; i < end; ++i) {
            const double v = channel(entries[i].colour, axis);
            n += entries[i].count;
            sum += v * entries[i].count;
            sq += v * v * entries[i].count;
        }
        // Equals the sum of count * (v - mean)^2 without a second pass: values 10 and 20, one
        // pixel each, give 500 - 900 / 2 = 50.
        const double err = sq - sum * sum / n;
        if (err > box.error) {
            box.error = err;
            box.axis = axis;
        }
    }
    return box;
}

// Splits at the weighted median of the box's axis; returns false when it cannot be split.
bool split(QList<Entry>& entries, const Box& box, Box& lower, Box& upper)
{
    // A single colour, or a box with no spread, has nothing to separate.
    if (box.end - box.begin < 2 || box.error <= 0)
        return false;
    std::sort(entries.begin() + box.begin, entries.begin() + box.end,
              [&](const Entry& a, const Entry& b) {
                  const int ca = channel(a.colour, box.axis), cb = channel(b.colour, box.axis);
                  // Ties on the axis are settled by the whole colour, which keeps the order, and
                  // so the palette, the same on every run.
                  return ca != cb ? ca < cb : a.colour < b.colour;
              });
    qint64 total = 0, run = 0;
    for (int i = box.begin; i < box.end; ++i)
        total += entries[i].count;
    int cut = box.begin + 1;
    // Stopping before the last entry leaves at least one for the upper half. Counts 1, 1, 10 never
    // reach half of 12 within the loop, so the cut falls before the third entry.
    for (int i = box.begin; i < box.end - 1; ++i) {
        run += entries[i].count;
        cut = i + 1;
        if (run * 2 >= total)
            break;
    }
    lower = measure(entries, box.begin, cut);
    upper = measure(entries, cut, box.end);
    return true;
}

// Weighted by pixel count, so common colours pull the palette entry towards themselves.
QRgb meanColour(const QList<Entry>& entries, const Box& box)
{
    double n = 0;
    std::array<double, 3> sum{};
    for (int i = box.begin; i < box.end; ++i) {
        n += entries[i].count;
        for (int axis = 0; axis < 3; ++axis)
            sum[axis] += channel(entries[i].colour, axis) * double(entries[i].count);
    }
    return qRgb(int(std::lround(sum[0] / n)), int(std::lround(sum[1] / n)),
                int(std::lround(sum[2] / n)));
}

QList<Entry> histogram(const QImage& image, const QList<QRgb>& reserved)
{
    QHash<QRgb, qint64> counts;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            ++counts[row[x] | 0xFF000000u];
    }
    QList<Entry> entries;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // Reserved colours already have their own palette entries, so their pixels must not
        // influence the boxes. Both sides of this comparison have had their alpha forced to
        // opaque.
        if (!reserved.contains(it.key()))
            entries.append({it.key(), it.value()});
    }
    // QHash has no dependable order, so sorting makes the result repeatable.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.colour < b.colour; });
    return entries;
}

QList<QRgb> medianCut(const QImage& image, const QuantizeOptions& options)
{
    QList<QRgb> palette;
    for (QRgb c : options.reserved)
        palette.append(c | 0xFF000000u);
    QList<Entry> entries = histogram(image, palette);
    // Reserved entries come out of the total: 16 colours with 3 reserved leaves 13 to find.
    const int wanted = options.colours - int(palette.size());
    if (entries.isEmpty() || wanted <= 0)
        return palette;
    QList<Box> boxes{measure(entries, 0, int(entries.size()))};
    // Each round splits the box with the largest error. If that one cannot be split, no other can
    // either, and the palette simply stays shorter than asked.
    while (boxes.size() < wanted) {
        const auto worst = std::max_element(
            boxes.begin(), boxes.end(),
            [](const Box& a, const Box& b) { return a.error < b.error; });
        Box lower, upper;
        if (!split(entries, *worst, lower, upper))
            break;
        *worst = lower;
        // Appending can move the list's storage and invalidate `worst`, so the lower half has to
        // be stored first.
        boxes.append(upper);
    }
    for (const Box& box : boxes)
        palette.append(meanColour(entries, box));
    return palette;
}

using Error = std::array<double, 3>;

// Floyd-Steinberg: spreads what the chosen entry missed over the pixels still to come.
void diffuse(const Error& e, int x, QList<Error>& row, QList<Error>& next)
{
    // Pixel x lives at index x + 1, so x + 2 is its right neighbour and next[x] is below left. An
    // error of 16 is shared out as 7, 3, 5 and 1. The spare slot at each end absorbs what falls
    // off the row.
    for (int c = 0; c < 3; ++c) {
        row[x + 2][c] += e[c] * 7 / 16;
        next[x][c] += e[c] * 3 / 16;
        next[x + 1][c] += e[c] * 5 / 16;
        next[x + 2][c] += e[c] * 1 / 16;
    }
}

} // namespace

QImage quantize(const QImage& source, const QuantizeOptions& options)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const QList<QRgb> palette = medianCut(image, options);
    QImage out(image.size(), QImage::Format_Indexed8);
    out.setColorTable(palette);
    const int w = image.width();
    QList<Error> err(w + 2), next(w + 2); // error carried into this row and the next
    for (int y = 0; y < image.height(); ++y) {
        // After the swap this buffer still holds the errors of the row just finished, so it is
        // cleared before collecting new ones.
        std::fill(next.begin(), next.end(), Error{});
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uchar* dst = out.scanLine(y);
        for (int x = 0; x < w; ++x) {
            Error want{double(qRed(row[x])), double(qGreen(row[x])), double(qBlue(row[x]))};
            for (int c = 0; c < 3; ++c)
                want[c] = std::clamp(want[c] + (options.dither ? err[x + 1][c] : 0.0), 0.0, 255.0);
            const int index = nearestIndex(palette, int(std::lround(want[0])),
                                           int(std::lround(want[1])), int(std::lround(want[2])));
            // Indices are stored in one byte, so the palette may hold at most 256 entries.
            dst[x] = uchar(index);
            const QRgb got = palette[index];
            // The error is taken from the clamped value, so any excess beyond 0..255 is dropped
            // instead of building up across the row.
            if (options.dither)
                diffuse({want[0] - qRed(got), want[1] - qGreen(got), want[2] - qBlue(got)}, x, err,
                        next);
        }
        std::swap(err, next);
    }
    return out;
}
