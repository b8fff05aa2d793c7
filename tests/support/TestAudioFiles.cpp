/*
 * Writes test audio files into a folder of the test's own under the temporary directory, and
 * damages files on purpose. TemporaryAudioFolder claims its folder through makeOwnFolder when
 * constructed and deletes it, contents and all, when destroyed. write fills a file block by block
 * from the TestAudio's sample function, using the JUCE writer for its type. Every failure goes
 * through fail, which throws std::runtime_error naming the path, so a caller meets an exception
 * rather than a false return.
 */
#include "TestAudioFiles.h"

#include <filesystem>
#include <stdexcept>
#include <string>

namespace testsupport
{
namespace
{
constexpr int blockFrames = 8192;

std::unique_ptr<juce::AudioFormat> formatFor (AudioFileType type)
{
    switch (type)
    {
        case AudioFileType::wav:  return std::make_unique<juce::WavAudioFormat>();
        case AudioFileType::aiff: return std::make_unique<juce::AiffAudioFormat>();
        case AudioFileType::flac: return std::make_unique<juce::FlacAudioFormat>();
        case AudioFileType::ogg:  return std::make_unique<juce::OggVorbisAudioFormat>();
    }

    return {};
}

int naturalDepth (AudioFileType type)
{
    return type == AudioFileType::wav ? 32 : type == AudioFileType::ogg ? 16 : 24;
}

void fail (const juce::String& what, const juce::File& file)
{
    throw std::runtime_error ((what + ": " + file.getFullPathName()).toStdString());
}

// Test programs run side by side in the same temporary directory, so the folder is
// claimed by creating it: creation fails for a name another process took first, where
// checking for a free name and then creating it would let two processes share one.
juce::File makeOwnFolder()
{
    namespace fs = std::filesystem;
    const auto temporary = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const fs::path parent (temporary.getFullPathName().toStdString());

    // Names are tried in turn. create_directory with an error_code returns false for a name that
    // exists instead of throwing, so a taken number moves on to the next.
    for (int number = 1; number <= 10000; ++number)
    {
        const auto candidate = parent / ("drovane-test-audio-" + std::to_string (number));
        std::error_code error;

        if (fs::create_directory (candidate, error))
            return juce::File (juce::String (candidate.string()));
    }

    // fail always throws, so the empty return after it is never reached.
    fail ("Could not create a temporary folder in", temporary);
    return {};
}
} // namespace

float identifyingSample (int channel, juce::int64 frame)
{
    // The ramp repeats every 65 521 frames. Frame 0 gives -1 on the left and 32 752/32 768 on the
    // right, and frame 65 521 gives the same pair again.
    const auto step = (float) (frame % 65521);
    return ((channel == 0 ? step : 65520.0f - step) - 32768.0f) / 32768.0f;
}

TemporaryAudioFolder::TemporaryAudioFolder() : root (makeOwnFolder()) {}

TemporaryAudioFolder::~TemporaryAudioFolder()
{
    root.deleteRecursively();
}

juce::File TemporaryAudioFolder::path (const juce::String& fileName) const
{
    return root.getChildFile (fileName);
}

juce::File TemporaryAudioFolder::write (const juce::String& fileName, const TestAudio& audio) const
{
    const auto file = path (fileName);
    // A JUCE FileOutputStream opened on an existing file writes after its end, so without this
    // delete a rewritten file would keep its old bytes ahead of the new ones.
    file.deleteFile();

    auto format = formatFor (audio.type);
    auto stream = file.createOutputStream();

    if (stream == nullptr)
        fail ("Could not create", file);

    const auto bits = audio.bitsPerSample > 0 ? audio.bitsPerSample : naturalDepth (audio.type);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), audio.sampleRate, (unsigned int) audio.channels, bits, {}, 0));

    if (writer == nullptr)
        fail ("No writer for", file);

    // The stream is released only once the writer exists: if creation failed, fail throws and the
    // unique_ptr still deletes the stream.
    stream.release(); // the writer owns it now

    juce::AudioBuffer<float> block (audio.channels, blockFrames);

    for (juce::int64 start = 0; start < audio.frames; start += blockFrames)
    {
        // The last block is short. The default 48 000 frames give five blocks of 8192 and then one
        // of 7040.
        const auto count = (int) juce::jmin ((juce::int64) blockFrames, audio.frames - start);

        for (int channel = 0; channel < audio.channels; ++channel)
        {
            auto* samples = block.getWritePointer (channel);

            for (int i = 0; i < count; ++i)
                samples[i] = audio.sample (channel, start + i);
        }

        if (! writer->writeFromAudioSampleBuffer (block, 0, count))
            fail ("Could not write", file);
    }

    // Destroying the writer here lets it finish the file before the caller opens it.
    writer.reset();
    return file;
}

juce::File mp3Fixture()
{
    return juce::File (DROVANE_TEST_FIXTURES).getChildFile ("tone-440hz-1s.mp3");
}

void damageMiddle (const juce::File& file)
{
    juce::MemoryBlock bytes;
    // At least 8000 bytes keeps the damaged span inside the file, since it starts at half the size
    // and runs 4000 bytes. An 8000-byte file has bytes 4000 to 7999 replaced.
    if (! file.loadFileAsData (bytes) || bytes.getSize() < 8000)
        fail ("Could not read enough to damage", file);

    juce::Random random (25);
    for (size_t i = bytes.getSize() / 2, end = i + 4000; i < end; ++i)
        bytes[i] = (char) random.nextInt (256);

    if (! file.replaceWithData (bytes.getData(), bytes.getSize()))
        fail ("Could not write", file);
}
} // namespace testsupport
