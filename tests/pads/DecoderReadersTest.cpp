#include "pads/engine/PadFormats.h"
#include "tests/pads/LameFiles.h"

#include <gtest/gtest.h>

#include <functional>

// The readers Velloran decodes FLAC, Ogg Vorbis and MP3 with: a read after any seek gives
// the frames a straight decode gives, and a read that meets damage in the file fails
// instead of giving the silence or noise its decoder puts there.
namespace
{
using testsupport::AudioFileType;
using testsupport::TemporaryAudioFolder;

constexpr double rate = 44100.0;
constexpr double seconds = 10.0;

juce::File withCodec (const TemporaryAudioFolder& folder, const juce::String& name, AudioFileType type)
{
    testsupport::TestAudio audio;
    audio.type = type;
    audio.sampleRate = rate;
    audio.frames = (juce::int64) (seconds * rate);
    audio.sample = testsupport::seamlessLoop (rate, audio.frames);
    return folder.write (name + (type == AudioFileType::flac ? ".flac" : ".ogg"), audio);
}

struct ReaderCase
{
    const char* name;
    std::function<juce::File (const TemporaryAudioFolder&, const juce::String&)> make;
};

void PrintTo (const ReaderCase& c, std::ostream* out) { *out << c.name; }

const ReaderCase flacCase { "flac", [] (const auto& folder, const auto& name) { return withCodec (folder, name, AudioFileType::flac); } };
const ReaderCase oggCase { "ogg", [] (const auto& folder, const auto& name) { return withCodec (folder, name, AudioFileType::ogg); } };
const ReaderCase mp3Case { "mp3", [] (const auto& folder, const auto& name) { return testsupport::lameLoop (folder, name, rate, 2, seconds, "-b 160"); } };

std::unique_ptr<juce::AudioFormatReader> openPad (const juce::File& file)
{
    juce::AudioFormatManager formats;
    drovane::registerPadFormats (formats);
    return drovane::createPadReader (formats, file);
}

class DecoderReaders : public ::testing::TestWithParam<ReaderCase>
{
protected:
    void SetUp() override
    {
        if (juce::String (GetParam().name) == "mp3" && testsupport::lameExecutable() == juce::File())
            GTEST_SKIP() << "lame is not on PATH (scripts/setup.sh installs it)";

        const auto file = GetParam().make (folder, "whole");
        reader = openPad (file);
        ASSERT_NE (reader, nullptr);
        whole.setSize (2, (int) reader->lengthInSamples);
        ASSERT_TRUE (reader->read (&whole, 0, whole.getNumSamples(), 0, true, true));
    }

    // Whether a read gave the frames of the straight decode; describes the first that differs.
    ::testing::AssertionResult matchesWhole (const juce::AudioBuffer<float>& read, juce::int64 from, int count) const
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int n = 0; n < count; ++n)
                if (std::abs (read.getSample (channel, n) - whole.getSample (channel, (int) from + n)) > 1.0e-6f)
                    return ::testing::AssertionFailure() << "frame " << from + n << " channel " << channel << " differs";

        return ::testing::AssertionSuccess();
    }

    TemporaryAudioFolder folder;
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::AudioBuffer<float> whole;
};

TEST_P (DecoderReaders, ReadsAfterAnySeekEqualTheStraightDecode)
{
    juce::Random random (25);
    juce::AudioBuffer<float> read (2, 10000);

    for (int i = 0; i < 300; ++i)
    {
        const auto count = 1 + random.nextInt (read.getNumSamples());
        const auto from = (juce::int64) (random.nextDouble() * (double) (reader->lengthInSamples - count));
        ASSERT_TRUE (reader->read (&read, 0, count, from, true, true)) << from;
        ASSERT_TRUE (matchesWhole (read, from, count)) << "read of " << count << " at " << from;
    }
}

// Bytes overwritten in the middle. Reads across the file, each after a seek (some land inside the damage): each gives the
// frames the file held or fails, and the damage fails a straight decode. (A damaged MP3
// is refused as a whole: libmpg123 drops the gapless trim when its frame count disagrees
// with the tag, and the read of its last frames fails.)
using DamagedFiles = DecoderReaders;

TEST_P (DamagedFiles, ReadsOfADamagedFileFailOrGiveTheFramesItHeld)
{
    const auto file = GetParam().make (folder, "damaged");
    testsupport::damageMiddle (file);

    auto damaged = openPad (file);
    ASSERT_NE (damaged, nullptr);
    juce::AudioBuffer<float> read (2, (int) damaged->lengthInSamples);
    EXPECT_FALSE (damaged->read (&read, 0, read.getNumSamples(), 0, true, true));

    damaged = openPad (file);
    constexpr int count = 500;
    auto failed = 0;

    for (juce::int64 from = 0; from + count <= damaged->lengthInSamples; from += 997)
    {
        if (damaged->read (&read, 0, count, from, true, true))
            ASSERT_TRUE (matchesWhole (read, from, count)) << "read at " << from;
        else
            ++failed;
    }

    EXPECT_GT (failed, 0);
}

// libvorbis, asked to seek and decode on after damage, can divide by zero: an Ogg reader
// that met damage reads nothing more, even before it (the stream opens its file again).
TEST (PadReaders, AnOggReaderThatMetDamageReadsNoMore)
{
    TemporaryAudioFolder folder;
    const auto file = withCodec (folder, "damaged", AudioFileType::ogg);
    testsupport::damageMiddle (file);

    const auto reader = openPad (file);
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> read (2, (int) reader->lengthInSamples);
    ASSERT_TRUE (reader->read (&read, 0, 1000, 0, true, true)) << "the opening is whole";
    ASSERT_FALSE (reader->read (&read, 0, read.getNumSamples(), 0, true, true));
    EXPECT_FALSE (reader->read (&read, 0, 1000, 0, true, true));
    EXPECT_TRUE (openPad (file)->read (&read, 0, 1000, 0, true, true)) << "opened again, it reads";
}

const auto caseName = [] (const auto& test) { return std::string (test.param.name); };
INSTANTIATE_TEST_SUITE_P (Formats, DecoderReaders, ::testing::Values (flacCase, oggCase, mp3Case), caseName);
INSTANTIATE_TEST_SUITE_P (Formats, DamagedFiles, ::testing::Values (flacCase, oggCase), caseName);
// A FLAC file written where its length was not known yet (from a pipe) says 0 in its
// header: its frames are counted, and it reads as a file that says its length.
TEST (PadReaders, AFlacFileThatDoesNotSayItsLengthIsCounted)
{
    TemporaryAudioFolder folder;
    const auto file = withCodec (folder, "unsaid", AudioFileType::flac);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    ASSERT_EQ (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), 4), "fLaC");
    bytes[21] = (char) (bytes[21] & 0xf0);   // the 36-bit sample count ends the header's eighteenth byte
    for (size_t i = 22; i < 26; ++i)
        bytes[i] = 0;
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    const auto reader = openPad (file);
    ASSERT_NE (reader, nullptr);
    ASSERT_EQ (reader->lengthInSamples, (juce::int64) (seconds * rate));

    juce::AudioBuffer<float> whole (2, (int) reader->lengthInSamples), part (2, 1000);
    ASSERT_TRUE (reader->read (&whole, 0, whole.getNumSamples(), 0, true, true));
    for (const auto from : { (juce::int64) 0, reader->lengthInSamples / 3, reader->lengthInSamples - 1000 })
    {
        ASSERT_TRUE (reader->read (&part, 0, 1000, from, true, true)) << from;
        for (int n = 0; n < 1000; ++n)
            ASSERT_EQ (part.getSample (1, n), whole.getSample (1, (int) from + n)) << from + n;
    }
    const auto source = testsupport::seamlessLoop (rate, reader->lengthInSamples);
    EXPECT_NEAR (whole.getSample (1, 12345), source (1, 12345), 1.0e-6f);
}

// Headers that misstate what the frames hold, as some encoders write them: the largest
// block size above the size of the file's fixed blocks (libFLAC then cannot number its
// frames), and a sample count short of the frames the file holds. Each file plays all it
// holds, exactly as the faithful file does, after any seek.
TEST (PadReaders, AFlacFileWhoseHeaderMisstatesItsBlocksOrLengthPlaysAllItHolds)
{
    TemporaryAudioFolder folder;
    const auto faithful = withCodec (folder, "faithful", AudioFileType::flac);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (faithful.loadFileAsData (bytes));
    const auto* header = static_cast<const juce::uint8*> (bytes.getData());
    ASSERT_EQ (juce::String::fromUTF8 ((const char*) header, 4), "fLaC");
    ASSERT_EQ (juce::ByteOrder::bigEndianShort (header + 8), juce::ByteOrder::bigEndianShort (header + 10)) << "fixed blocks";

    const auto whole = openPad (faithful);
    ASSERT_NE (whole, nullptr);
    juce::AudioBuffer<float> expected (2, (int) whole->lengthInSamples);
    ASSERT_TRUE (whole->read (&expected, 0, expected.getNumSamples(), 0, true, true));

    struct Misstated
    {
        const char* what;
        std::function<void (juce::uint8*)> patch;
    };
    const auto sayLength = [] (juce::uint8* info, juce::int64 frames)
    {
        info[21] = (juce::uint8) ((info[21] & 0xf0) | ((frames >> 32) & 0x0f));
        for (int i = 0; i < 4; ++i)
            info[22 + i] = (juce::uint8) (frames >> (8 * (3 - i)));
    };
    const Misstated cases[] = {
        { "largest block 4608", [] (juce::uint8* info) { info[10] = 0x12; info[11] = 0x00; } },
        { "largest block 65535", [] (juce::uint8* info) { info[10] = 0xff; info[11] = 0xff; } },
        { "100 samples", [&] (juce::uint8* info) { sayLength (info, 100); } },
        { "half its samples", [&] (juce::uint8* info) { sayLength (info, expected.getNumSamples() / 2 + 7); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto misstated = bytes;
        c.patch (static_cast<juce::uint8*> (misstated.getData()));
        const auto file = folder.path (juce::String (c.what).replaceCharacter (' ', '_') + ".flac");
        ASSERT_TRUE (file.replaceWithData (misstated.getData(), misstated.getSize()));

        const auto reader = openPad (file);
        ASSERT_NE (reader, nullptr);
        ASSERT_EQ (reader->lengthInSamples, (juce::int64) expected.getNumSamples());
        EXPECT_TRUE (drovane::readsToItsEnd (*reader, file));

        juce::AudioBuffer<float> part (2, 3000);
        for (const auto from : { reader->lengthInSamples - 3000, (juce::int64) 0, reader->lengthInSamples / 3, (juce::int64) 4000 })
        {
            ASSERT_TRUE (reader->read (&part, 0, 3000, from, true, true)) << from;
            for (int n = 0; n < 3000; n += 7)
                ASSERT_EQ (part.getSample (0, n), expected.getSample (0, (int) from + n)) << from + n;
        }
    }
}

// Renamed files: the opening bytes choose the reader, not the extension. (An MP3 reader
// given a WAV file finds stray frame syncs in the samples and decodes noise and silence.)
TEST (PadReaders, AFileIsReadAsWhatItHoldsWhateverItsExtensionSays)
{
    TemporaryAudioFolder folder;
    struct Misnamed
    {
        AudioFileType type;
        const char* name;
        const char* format;
    };
    const Misnamed misnamed[] = {
        { AudioFileType::wav, "wav.mp3", "WAV file" },
        { AudioFileType::aiff, "aiff.ogg", "AIFF file" },
        { AudioFileType::flac, "flac.wav", "FLAC file" },
        { AudioFileType::ogg, "ogg.flac", "Ogg-Vorbis file" },
    };

    for (const auto& file : misnamed)
    {
        SCOPED_TRACE (file.name);
        testsupport::TestAudio audio;
        audio.type = file.type;
        audio.sampleRate = rate;
        audio.frames = 2 * (juce::int64) rate;
        audio.bitsPerSample = 16;
        audio.sample = testsupport::seamlessLoop (rate, audio.frames);
        const auto reader = openPad (folder.write (file.name, audio));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->getFormatName(), file.format);
        EXPECT_EQ (reader->lengthInSamples, audio.frames);
    }

    if (testsupport::lameExecutable() == juce::File())
        return;   // the MP3 tests above report it

    const auto mp3 = testsupport::lameLoop (folder, "mp3", rate, 2, 1.0, "-b 160");
    const auto renamed = folder.path ("mp3.wav");
    ASSERT_TRUE (mp3.moveFileTo (renamed));
    const auto reader = openPad (renamed);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->getFormatName(), "MP3 file");
    EXPECT_EQ (reader->lengthInSamples, (juce::int64) rate);
}
} // namespace

// Small damage inside an MP3's frames, which libmpg123 decodes past: each read after a
// seek gives what the straight decode of the damaged file gives there, so the loop, the
// key detector and a seek all hear the same file.
TEST (PadReaders, ADamagedMp3ReadsAfterASeekAsItReadsStraight)
{
    if (testsupport::lameExecutable() == juce::File())
        GTEST_SKIP() << "lame is not on PATH (scripts/setup.sh installs it)";

    TemporaryAudioFolder folder;
    const auto source = testsupport::lameLoop (folder, "source", rate, 2, seconds, "-V 2");
    juce::MemoryBlock original;
    ASSERT_TRUE (source.loadFileAsData (original));

    for (int seed = 1; seed <= 12; ++seed)
    {
        SCOPED_TRACE (seed);
        auto bytes = original;
        juce::Random random (seed);
        // Bits flipped here and there, and a run overwritten (a frame header among it, as a rule).
        for (int i = 0; i < 8; ++i)
            bytes[(size_t) (4000 + random.nextInt ((int) bytes.getSize() - 8000))] ^= (char) (1 << random.nextInt (8));
        const auto run = (size_t) (4000 + random.nextInt ((int) bytes.getSize() - 8000));
        for (size_t i = run; i < run + (size_t) (seed * 40); ++i)
            bytes[i] = (char) random.nextInt (256);
        const auto file = folder.path ("damaged" + juce::String (seed) + ".mp3");
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        const auto straight = openPad (file);
        if (straight == nullptr)
            continue;
        juce::AudioBuffer<float> whole (2, (int) straight->lengthInSamples);
        if (! straight->read (&whole, 0, whole.getNumSamples(), 0, true, true))
            continue;   // a read that fails is reported, not heard

        const auto seeking = openPad (file);
        juce::AudioBuffer<float> part (2, 5000);
        for (juce::int64 from = whole.getNumSamples() - 5000; from > 0; from -= 23456)
        {
            ASSERT_TRUE (seeking->read (&part, 0, 5000, from, true, true)) << from;
            for (int channel = 0; channel < 2; ++channel)
                for (int n = 0; n < 5000; ++n)
                    ASSERT_NEAR (part.getSample (channel, n), whole.getSample (channel, (int) from + n), 1.0e-6f) << "frame " << from + n;
        }
    }
}

// A square wave at full scale decodes with overshoot past it (the ringing of the bands cut
// off): the reader gives it limited to full scale, so the key detector hears what plays.
TEST (PadReaders, AnMp3DecodedPastFullScaleIsLimitedToIt)
{
    if (testsupport::lameExecutable() == juce::File())
        GTEST_SKIP() << "lame is not on PATH (scripts/setup.sh installs it)";

    TemporaryAudioFolder folder;
    testsupport::TestAudio square;
    square.sampleRate = rate;
    square.frames = (juce::int64) rate;
    square.bitsPerSample = 16;
    square.sample = [] (int, juce::int64 frame) { return (frame / 50) % 2 == 0 ? 32767.0f / 32768.0f : -1.0f; };
    const auto mp3 = testsupport::encodeMp3 (folder.write ("square.wav", square), "-b 320");
    ASSERT_NE (mp3, juce::File());

    const auto reader = openPad (mp3);
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> whole (2, (int) reader->lengthInSamples);
    ASSERT_TRUE (reader->read (&whole, 0, whole.getNumSamples(), 0, true, true));
    EXPECT_LE (whole.getMagnitude (0, whole.getNumSamples()), 1.0f);
    EXPECT_GT (whole.getMagnitude (0, whole.getNumSamples()), 0.99f);
}
