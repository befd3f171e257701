#pragma once
// Milliseconds since some fixed moment, as an unsigned 32-bit number that
// wraps around after about 49.7 days. The game's clock only ever subtracts
// two readings, so the wrap does no harm.

#include <cstdint>
#include <functional>

uint32_t GetTickCount();

// Tests replace the source of ticks; an empty function restores the real one.
void SetTickSource(std::function<uint32_t()> source);
