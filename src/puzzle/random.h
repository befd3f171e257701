#pragma once
// The game's own 31-bit random generator. Its sequence is part of the game:
// the edge shapes of the first puzzle after start are the same in every run.

#include <cstdint>

class TRandom {
public:
    // The state at program start is 1.
    uint64_t State() const { return FState; }

    // The upper 32 bits of the state become 0.
    void Seed(uint32_t value) { FState = value; }

    // A number from 0 to 2^31 - 1.
    int32_t Draw()
    {
        FState = FState * 0x0000015A00004E35ull + 1;
        return int32_t((FState >> 32) & 0x7FFFFFFFu);
    }

    // A draw reduced to 0 .. n - 1 by its remainder.
    int Below(int n) { return Draw() % n; }

private:
    uint64_t FState = 1;
};

// The one generator of the program; nothing but puzzle generation draws from
// it.
TRandom& GameRandom();
