// printSummary: what the tool tells of a finished render.
#include "Summary.h"

namespace
{
juce::String decibels (float level)
{
    // Silence prints as JUCE's minus-infinity floor of -100 dB.
    return juce::String (juce::Decibels::gainToDecibels (level), 1) + " dB";
}

juce::String fileOf (const Options& options, int key)
{
    return options.padFiles[(size_t) key].getFileName();
}

juce::String sectionLine (const SectionLevel& section, const Options& options)
{
    auto line = "  " + section.name.paddedRight (' ', 3) + secondsText (section.start).paddedLeft (' ', 6) + " - "
              + secondsText (section.end).paddedLeft (' ', 5) + " s   peak " + decibels (section.peak).paddedLeft (' ', 9)
              + "   RMS " + decibels (section.rms).paddedLeft (' ', 9) + "   ";
    // A filled key is described first. Otherwise the file comes from the sounding key: the
    // section's own key, an earlier key, or none.
    if (const auto fill = fillSources (options)[(size_t) section.key])
        return line + "filled: " + keyfill::describe (*fill, fileOf (options, fill->key));
    if (section.soundingKey == section.key)
        return line + fileOf (options, section.key);
    if (section.soundingKey < 0)
        return line + "no file: silence";
    return line + "no file: " + section.soundingName + " sounds on (" + fileOf (options, section.soundingKey) + ")";
}
} // namespace

juce::String secondsText (double seconds)
{
    // Example: 4.99 prints "5.0" at one decimal, which is 0.01 off, then "4.99" at two, which
    // matches. 5 stops at "5.0".
    for (int decimals = 1; decimals < 6; ++decimals)
        if (std::abs (juce::String (seconds, decimals).getDoubleValue() - seconds) < 0.5e-6)
            return juce::String (seconds, decimals);
    return juce::String (seconds, 6);
}

void printSummary (std::ostream& out, const RenderMeter& meter, const Options& options, std::optional<int> noteCount)
{
    out << "length " << secondsText (meter.getSeconds()) << " s";
    if (noteCount)
        out << ", " << *noteCount << " notes";
    out << "\n";

    // The loudest section peak, which is what decides the clipping warning.
    float peak = 0.0f;
    for (const auto& section : meter.getSections())
    {
        out << sectionLine (section, options) << "\n";
        peak = juce::jmax (peak, section.peak);
    }
    if (const auto notes = meter.getNotesAgainstPads())
        out << "notes " << juce::String (*notes, 1) << " dB against the pads (median of half-second windows "
            << "while notes are held)\n";
    // Float samples hold any level; integer ones stop at full scale.
    if (! options.floatSamples && peak > 1.0f)
        out << "warning: the audio peaks at " << decibels (peak) << " and is clipped in the file: "
            << "lower --gain or --notes-gain, or write --float\n";
}
