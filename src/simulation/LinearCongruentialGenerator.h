#pragma once

#include <cstdint>

// The 32-bit linear congruential generator behind the input draws:
// seed := seed * 134775813 + 1 (mod 2^32), and each draw is the new seed,
// read as unsigned, divided by 2^32: a value in [0, 1).
class LinearCongruentialGenerator {
public:
    static constexpr uint32_t Multiplier = 134775813u;
    static constexpr uint32_t Increment = 1u;

    explicit LinearCongruentialGenerator(uint32_t seed = 0) : m_seed(seed) {}

    void setSeed(uint32_t seed) { m_seed = seed; }
    uint32_t seed() const { return m_seed; }

    // Advances the sequence and returns the new seed.
    uint32_t nextRaw()
    {
        m_seed = m_seed * Multiplier + Increment;
        return m_seed;
    }

    // Advances the sequence and returns a draw uniform in [0, 1).
    long double next() { return static_cast<long double>(nextRaw()) / 4294967296.0L; }

private:
    uint32_t m_seed;
};
