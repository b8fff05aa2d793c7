#pragma once

#include "pads/engine/ResamplingFilter.h"

#include <juce_core/juce_core.h>

#include <memory>

/** Band-limited conversion of a loop from one length to another: the frames of a loop of
    sourceLength frames, played so that it lasts convertedLength frames instead.

    Converted frame m lies at source position m × sourceLength / convertedLength, worked
    out in whole numbers, and is a windowed-sinc filter's output there, with the source
    read as the loop plays it (its last frame followed by its first). Nothing carries
    over from one frame to the next, so a frame is the same whichever run converts it:
    a page converted on its own matches the whole loop converted at once, and the first
    frame of a key is the filter's steady state.

    The filter (ResamplingFilter) passes everything up to 0.465 of the lower of the two
    rates and removes everything from 0.5 of it on to at least 145 dB below the tone
    (images when the loop gets longer, aliases when it gets shorter). Built on a loader or
    reader thread (it may build the filter's table, which converters of one ratio share);
    convert allocates nothing.
*/
class LoopResampler
{
public:
    LoopResampler (juce::int64 sourceLength, juce::int64 convertedLength);

    /** The source frames that converting count frames from start needs: from first
        (which may be negative or beyond the loop: read it modulo sourceLength) on. */
    struct SourceSpan
    {
        juce::int64 first = 0;
        juce::int64 count = 0;
    };

    SourceSpan sourceFor (juce::int64 start, int count) const noexcept;

    /** The longest span that sourceFor gives for count frames, wherever they start. */
    juce::int64 mostSourceFor (int count) const noexcept;

    /** The filter's table, one allocation shared by every converter of this ratio. */
    std::size_t getTableBytes() const noexcept { return filter->getBytes(); }

    /** Converts frames start .. start + count - 1 (start in 0 .. convertedLength - 1;
        the run may go on past the loop's end into its beginning) into left and right,
        from the two channels of source, which hold the span sourceFor gave for that run. */
    void convert (const float* const* source, juce::int64 start, int count, float* left, float* right) const noexcept;

    const juce::int64 sourceLength;
    const juce::int64 convertedLength;

private:
    std::shared_ptr<const ResamplingFilter> filter;

    juce::int64 firstTap (juce::int64 wholePosition) const noexcept { return wholePosition - filter->halfWidth + 1; }
};
