#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace drovane
{
/** The extensions a pad file may have, in the order the file chooser offers them. */
inline constexpr const char* padFileExtensions = "mp3;wav;aiff;aif;flac;ogg";

/** The chooser's patterns for the same extensions: "*.mp3;*.wav;…". */
juce::String padFilePatterns();

/** The pad files in a folder, by extension (its subfolders are not searched), sorted by name. */
juce::Array<juce::File> padFilesIn (const juce::File& folder);

/** Registers every format a pad file may have: WAV (the default), AIFF, FLAC through
    libFLAC, Ogg Vorbis through libvorbisfile and MP3 through libmpg123 (gapless,
    sample-exact seeking). The last three fail a read that meets damage in the file. */
void registerPadFormats (juce::AudioFormatManager& formats);

/** Opens a pad file with the reader its content calls for, whatever its extension says:
    a WAV file renamed .mp3 is read as WAV, not decoded as noise. Where the opening bytes
    name no format, or that format cannot read the file, the extension chooses. Null when
    neither reads it.
*/
std::unique_ptr<juce::AudioFormatReader> createPadReader (juce::AudioFormatManager& formats, const juce::File& file);

/** Whether the file really holds the frames its reader announced. A file cut short
    still opens, and the framework's readers fill the missing audio with silence, so the
    loop would carry a long gap. Cheap: reads the file's size or its last frames, never all of it.
*/
bool readsToItsEnd (juce::AudioFormatReader& reader, const juce::File& file);
} // namespace drovane
