#pragma once
// Smooth 2D gradient noise (Perlin's improved noise) mapped to [0, 1]. Continuous in x and y,
// 0.5 at every integer lattice point (and for non-finite input), and repeating every 256 units.
// Used for flicker and drift.
namespace Noise {
float Perlin(float x, float y);
}
