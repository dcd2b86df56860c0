// Deterministic randomness for the asset maker: a fixed-seed generator of our own and a
// hashed value noise, so that every run writes the same bytes (no clocks, no std distributions,
// whose output differs between standard libraries).
#pragma once

#include <cstdint>

class Rng {
public:
    explicit Rng(uint64_t seed) : m_state(seed) {}

    // SplitMix64.
    uint64_t next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    // Roughly normal, mean 0, deviation 1 (sum of four uniforms; no libm involved).
    double gauss() { return (uniform() + uniform() + uniform() + uniform() - 2.0) * 1.7320508; }

private:
    uint64_t m_state;
};

// Smooth 2-D value noise in [0, 1] on an integer lattice, and a fractal sum of it.
double valueNoise(double x, double y, uint32_t seed);
double fbm(double x, double y, int octaves, uint32_t seed);
