/*
 * Builds WAV, RF64 and AIFF files byte by byte in memory, writes each one to a temporary folder,
 * and opens it through openAsPad the way the loader does. Each DamagedCase pairs its bytes with
 * one of two expectations: the frames of the first channel, or an exact refusal. The parameterised
 * test checks the reader's length and samples and then a PadStream's first frame, or else checks
 * that no reader was made and the refusal text matches. A separate test makes a FIFO and checks
 * that the reader factory, PadStream and listenToFile all turn it down without opening it.
 */
#include "pads/engine/KeyDetector.h"
#include "pads/engine/PadFormats.h"
#include "pads/engine/PadStream.h"
#include "tests/support/TestAudioFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <variant>
#include <vector>

// Damaged and unusual WAV and AIFF files, as downloads, old drives and other people's
// tools leave them: each opens at once and reads as the audio it holds, or is refused
// with why. None may hang, read outside its bytes or play garbage as if all were well.
namespace
{
using Bytes = std::vector<juce::uint8>;

// Parses two characters per pass and stops when fewer than two remain, so a stray last character
// is dropped. Each pair is parsed by getHexValue32 and then cut down to one byte.
Bytes fromHex (const char* hex)
{
    Bytes bytes;
    for (auto* at = hex; at[0] != 0 && at[1] != 0; at += 2)
        bytes.push_back ((juce::uint8) juce::String (at, 2).getHexValue32());
    return bytes;
}

// Copies exactly four characters and no terminator, so the tag must have at least four.
void append (Bytes& bytes, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back ((juce::uint8) tag[i]);
}

// Writes the low count bytes, least significant first: 0x1234 with count 2 gives 34 12. Bits above
// 8 × count are dropped.
void appendLe (Bytes& bytes, juce::uint32 value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes.push_back ((juce::uint8) (value >> (8 * i)));
}

// Writes most significant first, as AIFF needs: 0x1234 with count 2 gives 12 34.
void appendBe (Bytes& bytes, juce::uint32 value, int count)
{
    for (int i = count - 1; i >= 0; --i)
        bytes.push_back ((juce::uint8) (value >> (8 * i)));
}

// A WAV file: format tag, channels, bits and the frame size its header states, then samples.
Bytes wav (int tag, int channels, int bits, int blockAlign, const Bytes& samples)
{
    Bytes bytes;
    append (bytes, "RIFF");
    // The RIFF size of 36 is the 4 bytes of "WAVE", the 8-byte fmt header with its 16-byte body,
    // and the 8-byte data header.
    appendLe (bytes, (juce::uint32) (36 + samples.size()), 4);
    append (bytes, "WAVE");
    append (bytes, "fmt ");
    appendLe (bytes, 16, 4);
    appendLe (bytes, (juce::uint32) tag, 2);
    appendLe (bytes, (juce::uint32) channels, 2);
    appendLe (bytes, 8000, 4);
    // The byte rate comes from the stated blockAlign and not from bits × channels. Cases whose
    // frame size disagrees with their bits therefore stay consistent inside the header.
    appendLe (bytes, (juce::uint32) (8000 * blockAlign), 4);
    appendLe (bytes, (juce::uint32) blockAlign, 2);
    appendLe (bytes, (juce::uint32) bits, 2);
    append (bytes, "data");
    appendLe (bytes, (juce::uint32) samples.size(), 4);
    bytes.insert (bytes.end(), samples.begin(), samples.end());
    return bytes;
}

// The same as RF64, whose 32-bit sizes say "see the ds64 chunk".
Bytes rf64 (const Bytes& samples)
{
    // Builds a mono 16-bit WAV only to reuse its fmt chunk.
    const auto plain = wav (1, 1, 16, 2, samples);
    Bytes bytes;
    append (bytes, "RF64");
    appendLe (bytes, 0xffffffff, 4);
    append (bytes, "WAVE");
    append (bytes, "ds64");
    // The ds64 body is 28 bytes: three 64-bit sizes and a 4-byte table count.
    appendLe (bytes, 28, 4);
    appendLe (bytes, (juce::uint32) (plain.size() + 28), 4);   // the file's size, as 64 bits
    appendLe (bytes, 0, 4);
    appendLe (bytes, (juce::uint32) samples.size(), 4);         // the data's size, as 64 bits
    appendLe (bytes, 0, 4);
    // Two bytes per frame, because the reused format is mono and 16-bit.
    appendLe (bytes, (juce::uint32) (samples.size() / 2), 4);   // the frames, as 64 bits
    appendLe (bytes, 0, 4);
    appendLe (bytes, 0, 4);                                     // no table
    // Skips the 12-byte RIFF header. Stops just before the data chunk's size field, so the "data"
    // tag is copied but its size is not.
    bytes.insert (bytes.end(), plain.begin() + 12, plain.end() - (std::ptrdiff_t) samples.size() - 4);
    appendLe (bytes, 0xffffffff, 4);
    bytes.insert (bytes.end(), samples.begin(), samples.end());
    return bytes;
}

// A non-zero statedSize lets a chunk claim a size its body does not have. Such a chunk also gets
// no pad byte.
struct AiffChunk
{
    const char* id;
    Bytes body;
    juce::uint32 statedSize = 0;   // 0: the body's own size
};

// The COMM body is always 18 bytes: channels (2), frames (4), bits (2) and the 10-byte rate.
Bytes aiffCommon (int channels, juce::uint32 frames, int bits)
{
    Bytes body;
    appendBe (body, (juce::uint32) channels, 2);
    appendBe (body, frames, 4);
    appendBe (body, (juce::uint32) bits, 2);
    const auto rate = fromHex ("400bfa00000000000000");   // 8000 as an 80-bit float
    body.insert (body.end(), rate.begin(), rate.end());
    return body;
}

// The offset is where the sound data starts, after the 8 bytes of offset and block size. A large
// offset points past the chunk.
Bytes aiffSound (juce::uint32 offset, const Bytes& samples)
{
    Bytes body;
    appendBe (body, offset, 4);
    appendBe (body, 0, 4);
    body.insert (body.end(), samples.begin(), samples.end());
    return body;
}

Bytes aiff (const std::vector<AiffChunk>& chunks)
{
    Bytes bytes;
    append (bytes, "FORM");
    // Written as zero for now and patched once all chunks are in place.
    appendBe (bytes, 0, 4);
    append (bytes, "AIFF");
    for (const auto& chunk : chunks)
    {
        append (bytes, chunk.id);
        appendBe (bytes, chunk.statedSize != 0 ? chunk.statedSize : (juce::uint32) chunk.body.size(), 4);
        bytes.insert (bytes.end(), chunk.body.begin(), chunk.body.end());
        // AIFF chunks sit on even boundaries, so an odd body is padded. This happens only when the
        // size written is the body's own.
        if (chunk.body.size() % 2 != 0 && chunk.statedSize == 0)
            bytes.push_back (0);
    }
    // The FORM size excludes the "FORM" tag and the size field itself. It is written big-endian
    // into bytes 4 to 7.
    const auto formSize = (juce::uint32) bytes.size() - 8;
    for (int i = 0; i < 4; ++i)
        bytes[(size_t) (4 + i)] = (juce::uint8) (formSize >> (8 * (3 - i)));
    return bytes;
}

// frames × channels of 8-bit samples: channel 0 at first, every other channel silent (0x80).
Bytes eightBitFrames (int channels, std::initializer_list<juce::uint8> first, juce::uint8 silence)
{
    // Each value is followed by channels − 1 copies of silence: with 3 channels, {0xc0} gives c0
    // 80 80 when silence is 0x80. WAV cases pass 0x80 because 8-bit WAV is unsigned; AIFF cases
    // pass 0x00 because 8-bit AIFF is signed.
    Bytes samples;
    for (const auto value : first)
    {
        samples.push_back (value);
        samples.insert (samples.end(), (size_t) channels - 1, silence);
    }
    return samples;
}

// Comment and marker chunks whose counts say 65,535 entries in two bytes, many times over.
std::vector<AiffChunk> countedChunks (int pairs)
{
    // The COMM chunk states one channel, two 16-bit frames. A pairs value of 1000 gives the 2,000
    // counted chunks of its case, all ahead of the sound chunk.
    std::vector<AiffChunk> chunks { { "COMM", aiffCommon (1, 2, 16) } };
    for (int i = 0; i < pairs; ++i)
    {
        chunks.push_back ({ "COMT", fromHex ("ffff") });
        chunks.push_back ({ "MARK", fromHex ("ffff") });
    }
    chunks.push_back ({ "SSND", aiffSound (0, fromHex ("40000000")) });
    return chunks;
}

struct DamagedCase
{
    const char* what;
    const char* name;   // its extension says what it claims to be
    Bytes bytes;
    // A vector means a reader must open and give these frames exactly. A string means no reader,
    // and whyUnreadable or openAsPad must give exactly this text.
    std::variant<std::vector<float>, const char*> gives;   // the first channel's frames, or the refusal
};

const std::vector<DamagedCase>& damagedCases()
{
    using Frames = std::vector<float>;
    // Function-local static, built once and shared by the instantiation, which takes its size, and
    // by every test, which indexes it. The two wide cases have frames of 5,761 bytes, one byte per
    // channel.
    static const std::vector<DamagedCase> cases {
        // Frames wider than any read buffer: read a frame at a time, never zero frames a pass.
        { "WAV of 5,761 8-bit channels", "wide.wav", wav (1, 5761, 8, 5761, eightBitFrames (5761, { 0xc0, 0x40 }, 0x80)), Frames { 0.5f, -0.5f } },
        { "AIFF of 5,761 8-bit channels", "wide.aiff",
          aiff ({ { "COMM", aiffCommon (5761, 2, 8) }, { "SSND", aiffSound (0, eightBitFrames (5761, { 0x40, 0xc0 }, 0x00)) } }), Frames { 0.5f, -0.5f } },
        { "WAV whose LIST chunk runs past its end",  "list.wav",
          fromHex ("524946463400000057415645666d74201000000001000100401f0000803e0000020010006461746104000000000000004c495354f0ffffff6164746c"),
          Frames { 0.0f, 0.0f } },
        { "AIFF of 2,000 comment and marker chunks counting 65,535 entries", "counted.aiff", aiff (countedChunks (1000)), Frames { 0.5f, 0.0f } },
        { "AIFF of 32 KB comment and marker chunks counting 65,535 entries", "long counts.aiff",
          [] {
              // The body is 32,000 bytes, starting with the two-byte count and followed by zeros.
              // Its even size means no pad byte.
              auto counted = fromHex ("ffff");
              counted.resize (32000);
              return aiff ({ { "COMM", aiffCommon (1, 2, 16) }, { "COMT", counted }, { "MARK", counted }, { "SSND", aiffSound (0, fromHex ("40000000")) } });
          }(),
          Frames { 0.5f, 0.0f } },
        { "AIFF with a 'cate' chunk and no sound chunk", "cate.aiff",
          fromHex ("464f524d0000005e41494646434f4d4d000000120001000000020010400bfa0000000000000063617465000000370000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000004100"),
          "damaged: it has no sound data chunk" },
        { "WAV whose bext chunk claims 4 GB", "bext.wav",
          fromHex ("524946463000000057415645666d74201000000001000100401f0000803e00000200100064617461040000000000000062657874f0ffffff"),
          Frames { 0.0f, 0.0f } },
        { "AIFF whose INST chunk claims 4 GB", "inst.aiff",
          aiff ({ { "COMM", aiffCommon (1, 2, 16) }, { "SSND", aiffSound (0, fromHex ("c0000000")) }, { "INST", {}, 0xfffffff0 } }),
          Frames { -0.5f, 0.0f } },
        { "WAV of 12-bit samples packed three bytes to a stereo frame", "packed.wav",
          fromHex ("524946463000000057415645666d74201000000001000200401f0000c05d000003000c00646174610c000000123456123456123456123456"),
          "12-bit integer samples in frames of 3 bytes for 2 channels cannot be decoded" },
        { "WAV of 12-bit samples in 16-bit words", "twelve.wav", wav (1, 1, 12, 2, fromHex ("f07f0080")), Frames { 32752.0f / 32768.0f, -1.0f } },
        { "WAV of 20-bit samples in 24-bit words", "twenty.wav", wav (1, 1, 20, 3, fromHex ("000040000080")), Frames { 0.5f, -1.0f } },
        { "WAV of 16-bit floating point", "half.wav", wav (3, 1, 16, 2, fromHex ("0038003c")), "16-bit floating-point samples cannot be decoded" },
        { "WAV of compressed ADPCM", "adpcm.wav", wav (2, 1, 4, 256, Bytes (256)), "compressed audio (WAV format 0002) cannot be decoded" },
        { "RF64 whose data size is in its ds64 chunk", "big.wav", rf64 (fromHex ("00400000c0ff")), Frames { 0.5f, 0.0f, -1.0f / 512.0f } },
        { "8-bit WAV", "eight.wav", wav (1, 1, 8, 1, fromHex ("8000ffc0")), Frames { 0.0f, -1.0f, 127.0f / 128.0f, 0.5f } },
        { "WAV of float samples beyond full scale and NaN", "float.wav", wav (3, 1, 32, 4, fromHex ("0000c07f000000c00000003f")), Frames { 0.0f, -1.0f, 0.5f } },
        { "AIFF whose sound data starts 2 GB into a 12-byte chunk", "offset.aiff",
          aiff ({ { "COMM", aiffCommon (1, 2, 16) }, { "SSND", aiffSound (0x80000000, fromHex ("40000000")) } }),
          "damaged: its sound data starts past its chunk" },
        { "AIFF with no sound chunk", "nosound.aiff", aiff ({ { "COMM", aiffCommon (1, 44100, 16) } }), "damaged: it has no sound data chunk" },
        { "AIFF whose sound chunk holds fewer frames than announced", "short.aiff",
          aiff ({ { "COMM", aiffCommon (1, 1000, 16) }, { "SSND", aiffSound (0, fromHex ("40000000")) }, { "MARK", fromHex ("0000") } }),
          "damaged: its sound chunk holds fewer frames than it announces" },
        { "AIFF-C of little-endian 24-bit samples", "sowt.aifc",
          [] {
              auto common = aiffCommon (1, 2, 24);
              // Appended to the 18-byte COMM body this makes 23 bytes, so aiff adds one pad byte.
              const auto sowt = fromHex ("736f777400");   // 'sowt' and an empty name
              common.insert (common.end(), sowt.begin(), sowt.end());
              auto bytes = aiff ({ { "COMM", common }, { "SSND", aiffSound (0, fromHex ("000040000080")) } });
              // Offset 8 holds the form type, after "FORM" and its size, so the file becomes
              // AIFF-C.
              std::memcpy (bytes.data() + 8, "AIFC", 4);
              return bytes;
          }(),
          Frames { 0.5f, -1.0f } },
        { "WAV cut inside its samples", "cut.wav", wav (1, 1, 16, 2, fromHex ("00400000")), "damaged: it ends before the audio it announces" },
    };
    return cases;
}

// Either reader is set and refusal is empty, or reader is null and refusal says why.
struct Opened
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::String refusal;
};

// As the loader and the key detector open a file.
Opened openAsPad (const juce::File& file)
{
    juce::AudioFormatManager formats;
    drovane::registerPadFormats (formats);
    // The refusal starts empty and is filled only on one of the failing paths below.
    Opened opened { drovane::createPadReader (formats, file), {} };

    // A reader that opens can still be dropped if a read to its end fails. That is the only path
    // that gives the fixed "ends before" refusal the cut case expects.
    if (opened.reader == nullptr)
        opened.refusal = drovane::whyUnreadable (formats, file);
    else if (! drovane::readsToItsEnd (*opened.reader, file))
        opened = { nullptr, "damaged: it ends before the audio it announces" };

    return opened;
}

class DamagedPcmFiles : public ::testing::TestWithParam<size_t>
{
protected:
    // Writes a copy of the bytes. cut.wav alone loses its last 2 bytes, so its data chunk states 4
    // bytes but holds 2. EXPECT is used rather than ASSERT because this helper returns a value.
    juce::File write (const DamagedCase& c)
    {
        auto bytes = c.bytes;
        if (juce::String (c.name) == "cut.wav")
            bytes.resize (bytes.size() - 2);

        const auto file = folder.path (c.name);
        EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        return file;
    }

    testsupport::TemporaryAudioFolder folder;
};

TEST_P (DamagedPcmFiles, OpenAndPlayWhatTheyHoldOrAreRefusedWithWhy)
{
    const auto& c = damagedCases()[GetParam()];
    SCOPED_TRACE (c.what);
    const auto file = write (c);
    auto opened = openAsPad (file);

    // A refusal case checks the null reader and the exact text, then stops.
    if (const auto* refusal = std::get_if<const char*> (&c.gives))
    {
        EXPECT_EQ (opened.reader, nullptr);
        EXPECT_EQ (opened.refusal, *refusal);
        return;
    }

    const auto& frames = std::get<std::vector<float>> (c.gives);
    ASSERT_NE (opened.reader, nullptr) << opened.refusal;
    // The length must match the expected frame count exactly, so a reader that pads or trims a
    // file fails here.
    ASSERT_EQ (opened.reader->lengthInSamples, (juce::int64) frames.size());

    juce::AudioBuffer<float> read (2, (int) frames.size());
    // Reads into two channels, but only channel 0 is compared with the expected frames.
    ASSERT_TRUE (opened.reader->read (&read, 0, read.getNumSamples(), 0, true, true));
    for (size_t n = 0; n < frames.size(); ++n)
        EXPECT_FLOAT_EQ (read.getSample (0, (int) n), frames[n]) << "frame " << n;

    // The stream decodes its resident opening through the same reader, looped.
    PadStream stream (file, std::move (opened.reader));
    float frame[2] {};
    ASSERT_TRUE (stream.readFrame (0, 0.0f, frame));
    // Only the first channel of the stream's first frame is checked against the reader's first
    // frame.
    EXPECT_FLOAT_EQ (frame[0], frames[0]);
}

// One test per case index in [0, size).
INSTANTIATE_TEST_SUITE_P (Files, DamagedPcmFiles, ::testing::Range ((size_t) 0, damagedCases().size()),
                          [] (const auto& test)
                          {
                              std::string name = damagedCases()[test.param].name;
                              for (auto& c : name)
                                  c = std::isalnum ((unsigned char) c) ? c : '_';
                              return name;
                          });

// Opening a FIFO waits until something writes to it: no reader, the loader and listening
// alike, ever opens one, and each says why.
TEST (PadFileAdmission, OnlyRegularFilesAreOpened)
{
    testsupport::TemporaryAudioFolder folder;
    // The name has an audio extension, so an extension check alone would not refuse it.
    const auto fifo = folder.path ("C.wav");
    // Permissions 0600. The test never opens the FIFO itself, since an open would wait for a
    // writer.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    juce::AudioFormatManager formats;
    drovane::registerPadFormats (formats);
    EXPECT_EQ (drovane::createPadReader (formats, fifo), nullptr);
    EXPECT_FALSE (PadStream::isStreamable (fifo));

    drovane::KeyDetector detector;
    juce::String error;
    // listenToFile must return no value and fill error with the fixed reason below.
    EXPECT_FALSE (drovane::listenToFile (fifo, formats, detector, error).has_value());
    EXPECT_EQ (error, "not a regular file (a folder, pipe or device is never read)");
}
} // namespace
