/*
 * Tests the keyboard's particle Emitter through update (now, velocity). The tests show that update
 * spawns at a rate set by velocity, records the time in lastSpawn and fills the particles' born
 * times. It returns false only once no particle is alive and velocity is zero.
 */
#include "generative/editor/DrovaneV2Editor.h"

#include <gtest/gtest.h>

namespace
{
using Emitter = DrovaneV2Editor::Keyboard::Emitter;

// Kept above zero because the tests treat a particle whose born is 0 as an unused slot, so no real
// birth may fall at time 0.
constexpr double start = 1000.0;

struct SpawnInterval
{
    int velocity;
    double intervalMs;
};

// GoogleTest calls this to name each parameter in failure messages.
void PrintTo (const SpawnInterval& s, std::ostream* os) { *os << "velocity " << s.velocity << " every " << s.intervalMs << " ms"; }

class EmitterTiming : public testing::TestWithParam<SpawnInterval> {};

TEST_P (EmitterTiming, SpawnsOncePerInterval)
{
    const auto [velocity, interval] = GetParam();
    Emitter emitter;

    EXPECT_TRUE (emitter.update (start, velocity));
    EXPECT_EQ (emitter.lastSpawn, start) << "the first tick of a sounding note spawns";

    // Half a tenth of a millisecond either side of the interval: just before it, nothing may
    // spawn; just after it, exactly one spawn must happen.
    emitter.update (start + interval - 0.05, velocity);
    EXPECT_EQ (emitter.lastSpawn, start) << "not yet due";

    emitter.update (start + interval + 0.05, velocity);
    EXPECT_EQ (emitter.lastSpawn, start + interval + 0.05);
}

// Velocities 21 and 1 both expect 950 ms, the particle life, so below some velocity the interval
// stops growing.
INSTANTIATE_TEST_SUITE_P (ByVelocity, EmitterTiming,
                          testing::Values (SpawnInterval { 127, 158.333 }, SpawnInterval { 64, 314.193 },
                                           SpawnInterval { 21, 950.0 }, SpawnInterval { 1, 950.0 }));

TEST (Emitter, NoLivingParticleIsEverReplaced)
{
    // Ticking every millisecond at the fastest rate, each particle born must live its whole 950 ms.
    Emitter emitter;
    std::vector<double> births;

    for (double now = start; now < start + 5000.0; now += 1.0)
    {
        // update can return true only because particles are still alive, so a tick counts as a
        // birth only when lastSpawn moved to it.
        if (emitter.update (now, 127) && emitter.lastSpawn == now)
            births.push_back (now);

        const auto shouldLive = std::count_if (births.begin(), births.end(), [now] (double b) { return now - b < Emitter::lifeMs; });
        const auto alive = std::count_if (emitter.particles.begin(), emitter.particles.end(),
                                          [now] (const auto& p) { return p.born > 0 && now - p.born < Emitter::lifeMs; });
        ASSERT_EQ (alive, shouldLive) << "at " << now;
        // At velocity 127, 950 / 158.333 is about 6, so at most six particles overlap.
        ASSERT_LE (alive, 6);
    }
}

TEST (Emitter, GoesQuiet950MsAfterTheLastBirth)
{
    Emitter emitter;
    emitter.update (start, 100);

    // Life is half-open: at 949 ms the particle still lives, and at exactly 950 ms it has died and
    // nothing is left.
    EXPECT_TRUE (emitter.update (start + 949.0, 0));
    EXPECT_FALSE (emitter.update (start + 950.0, 0));
    EXPECT_EQ (emitter.lastSpawn, start) << "a silent key spawns nothing";

    Emitter fresh;
    EXPECT_FALSE (fresh.update (start, 0));
}
} // namespace
