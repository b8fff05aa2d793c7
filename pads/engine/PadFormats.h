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

/** Registers every format a pad file may have: WAV and RF64 (the default), AIFF and
    AIFF-C read here, FLAC through libFLAC, Ogg Vorbis through libvorbisfile and MP3
    through libmpg123 (gapless, sample-exact seeking). Each fails a read that meets
    damage in the file or its end before the frames announced. */
void registerPadFormats (juce::AudioFormatManager& formats);

/** Opens a pad file with the reader its content calls for, whatever its extension says:
    a WAV file renamed .mp3 is read as WAV, not decoded as noise. Where the opening bytes
    name no format, or that format cannot read the file, the extension chooses. Null when
    neither reads it, and for anything but a regular file (or a link to one): opening a
    FIFO waits until something writes to it, and a device may never end.
*/
std::unique_ptr<juce::AudioFormatReader> createPadReader (juce::AudioFormatManager& formats, const juce::File& file);

/** Whether the path names a regular file, or a link to one. */
bool isRegularFile (const juce::File& file);

/** Why createPadReader gives no reader for the file, in words for the user: "no such
    file", "12-bit integer samples in frames of 3 bytes for 2 channels cannot be decoded". */
juce::String whyUnreadable (juce::AudioFormatManager& formats, const juce::File& file);

/** Whether the file really holds the frames its reader announced. A file cut short
    still opens, and its frames up to the cut play, so the loop would end early or carry a
    gap. Cheap: reads its last frames (an Ogg file: its last page), never all of it.
*/
bool readsToItsEnd (juce::AudioFormatReader& reader, const juce::File& file);
} // namespace drovane
