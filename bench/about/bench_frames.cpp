// Frame times of the About box's picture: the fast renderer with the finished credits on
// screen, against one painter text draw per character.
#include "BenchAbout.h"
#include "ReferenceRenderer.h"

#include "about/CreditsMontage.h"
#include "about/GlyphAtlas.h"
#include "about/MessageRows.h"
#include "about/RainField.h"
#include "about/RainRenderer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {
// One state that both renderers draw from, so their times and pixels can be compared.
struct Scene {
    RainField field;
    MessageRows rows;
    CreditsMontage montage;
};

// Steps the rain outside the clock, so only the call to frame is timed. The scene is not reset, so
// each run goes on from where the last one left the rain. frames must be at least 1, as the median
// is read by index.
double medianMicros(int frames, Scene& scene, const std::function<void()>& frame)
{
    std::vector<double> times;
    times.reserve(frames);
    for (int i = 0; i < frames; ++i) {
        // The rain moves between frames as it does between timer ticks.
        scene.field.second1();
        scene.field.rainer();
        if (i % 27 == 0)
            scene.field.eighthundred();
        const auto start = std::chrono::steady_clock::now();
        frame();
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    // Only the middle element has to be in its sorted place. For an even count this is the upper
    // of the two middle values: index 1000 of 2000.
    std::nth_element(times.begin(), times.begin() + frames / 2, times.end());
    return times[frames / 2];
}

// Compares the green channel alone. The size of a sets the bounds, so b must be at least as large.
int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            largest = std::max(largest, std::abs(qGreen(a.pixel(x, y)) - qGreen(b.pixel(x, y))));
    }
    return largest;
}
} // namespace

void benchFrames()
{
    auto scene = std::make_unique<Scene>();
    scene->field.seed();
    // The montage advances only here, before any timing.
    for (int t = 0; t < 60; ++t)
        scene->montage.montageration(true, scene->rows);
    const auto built = std::chrono::steady_clock::now();
    GlyphAtlas atlas;
    RainRenderer renderer(atlas);
    const std::chrono::duration<double, std::milli> setup = std::chrono::steady_clock::now() -
                                                            built;
    std::printf("glyph masks and renderer set-up: %.1f ms\n", setup.count());

    const auto render = [&] { renderer.render(scene->field, scene->rows); };
    std::printf("frame median, fast renderer, credits on screen (2000 frames): %.1f us\n",
                medianMicros(2000, *scene, render));
    // Allocated once, outside the timed call, so the figure leaves its allocation out.
    QImage shown(RainRenderer::kWidth, RainRenderer::kHeight, QImage::Format_RGB32);
    const auto renderAndWiden = [&] {
        render();
        renderer.widen(shown);
    };
    std::printf("frame median, fast renderer + widening to RGB32 (2000 frames): %.1f us\n",
                medianMicros(2000, *scene, renderAndWiden));
    // Keeps the last painted frame for the comparison at the end.
    QImage painted;
    const auto paint = [&] { painted = ReferenceRenderer::render(scene->field, scene->rows); };
    std::printf("frame median, one painter draw per character (200 frames): %.1f us\n",
                medianMicros(200, *scene, paint));
    // The rain has moved 200 steps since the fast renderer last drew. It has not moved since the
    // last painter frame, so drawing again here gives both images the same state.
    render();
    std::printf("largest difference fast vs painter: %d levels\n",
                largestDifference(renderer.image(), painted));
}
