#pragma once

#include <memory>
#include <vector>

/** The lowpass a LoopResampler applies: a Kaiser-windowed sinc, tabled by phase.

    Measured in the lower of the two rates, it is flat to within 0.05 dB up to 0.465 of that
    rate (20.5 kHz at 44.1 kHz) and removes everything from 0.5 of it on to at least
    stopbandDb below the tone. Its window is reckoned for a transition from passbandEdge,
    where it is still flat to a millionth: letting it fall by those 0.05 dB between there
    and 0.465 makes it a sixth shorter. A converter to a shorter loop sees the source at a higher
    rate than the output: its filter is the same shape scaled to the source's frames.

    Built on a loader or reader thread (it allocates its table); one table per scale,
    shared by every converter that uses that scale while any of them lives.
*/
struct ResamplingFilter
{
    static constexpr double passbandEdge = 0.459;
    static constexpr double stopbandEdge = 0.5;
    static constexpr double stopbandDb = 145.0;

    /** The converter takes taps this many at a time: every row holds a whole number of them. */
    static constexpr int tapMultiple = 16;

    /** The filter for a converted loop whose rate is lowerRate times the source's (at most 1),
        shared with every other converter of nearly that ratio. */
    static std::shared_ptr<const ResamplingFilter> forLowerRate (double lowerRate);

    /** scale: the lower rate as a fraction of the source's, as the table is built for it. */
    explicit ResamplingFilter (double scale);

    std::size_t getBytes() const noexcept { return weights.size() * sizeof (float); }

    int halfWidth = 0;   // source frames on each side of a position that the filter reaches
    int taps = 0;        // 2 × halfWidth, rounded up to a whole number of tapMultiple
    int phases = 0;      // rows of the table per source frame
    int centreFirst = 0; // the taps around the position whose products carry nearly all of the sum:
    int centreTaps = 0;  // within 4 frames of the lower rate, in whole multiples of tapMultiple
    std::vector<float> weights;   // (phases + 1) rows of taps weights: row p for offset p / phases
};
