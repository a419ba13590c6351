#pragma once

namespace Engine
{

// Classic 2D Perlin gradient noise, mapped to about [0, 1]: exactly 0.5 on every integer lattice point, smooth in
// between, and the same for the same input everywhere (a fixed permutation table, no seed). The pattern repeats
// every 256 units on both axes. Non-finite input returns 0.5.
float PerlinNoise(float x, float y);

} // namespace Engine
