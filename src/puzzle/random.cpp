/*
 * Hands out one function-local static generator, made on first call.
 */
#include "puzzle/random.h"

TRandom& GameRandom()
{
    static TRandom random;
    return random;
}
