/*
 * Repeatable noise computed from coordinates and a seed, with no stored state. Each lattice point
 * is hashed to a value, the four around a position are blended smoothly, and several finer,
 * fainter layers are averaged into the fractal sum.
 */
#include "Rng.h"

#include <cmath>

namespace {

uint32_t hash2(int32_t x, int32_t y, uint32_t seed)
{
    uint32_t h = seed * 0x27D4EB2Du ^ uint32_t(x) * 0x85EBCA6Bu ^ uint32_t(y) * 0xC2B2AE35u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

double lattice(int32_t x, int32_t y, uint32_t seed)
{
    return double(hash2(x, y, seed) & 0xFFFFFF) / double(0xFFFFFF);
}

double smooth(double t)
{
    return t * t * (3.0 - 2.0 * t);
}

} // namespace

double valueNoise(double x, double y, uint32_t seed)
{
    // Floor, not truncation, keeps cells even below zero: -0.25 lies in cell -1 at 0.75.
    const double fx = std::floor(x), fy = std::floor(y);
    const int32_t ix = int32_t(fx), iy = int32_t(fy);
    const double tx = smooth(x - fx), ty = smooth(y - fy);
    const double a = lattice(ix, iy, seed), b = lattice(ix + 1, iy, seed);
    const double c = lattice(ix, iy + 1, seed), d = lattice(ix + 1, iy + 1, seed);
    const double top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

double fbm(double x, double y, int octaves, uint32_t seed)
{
    double sum = 0, amplitude = 0.5, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * valueNoise(x, y, seed + uint32_t(i) * 101u);
        norm += amplitude;
        amplitude *= 0.5;
        x *= 2.02;
        y *= 2.02;
    }
    // Dividing by the summed weights keeps the result within 0..1; octaves must be at least 1.
    return sum / norm;
}
