// The headers of WAV, RF64, AIFF and AIFF-C files, walked chunk by chunk and trusted no further than the file reaches.
#include "PcmLayout.h"

#include <cmath>
#include <cstring>
#include <optional>

namespace drovane
{
namespace
{
// Real files hold a dozen chunks; a header made of thousands of tiny ones is not worth walking.
constexpr int mostChunks = 4096;

using Bytes = std::array<juce::uint8, 40>;

juce::uint32 readLe (const juce::uint8* bytes, int count) noexcept
{
    juce::uint32 value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

juce::uint32 readBe (const juce::uint8* bytes, int count) noexcept
{
    juce::uint32 value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

juce::uint64 readLe64 (const juce::uint8* bytes) noexcept
{
    return (juce::uint64) readLe (bytes, 4) | ((juce::uint64) readLe (bytes + 4, 4) << 32);
}

bool isTag (const juce::uint8* bytes, const char* tag) noexcept { return std::memcmp (bytes, tag, 4) == 0; }

juce::String tagText (const juce::uint8* bytes)
{
    juce::String text;
    for (int i = 0; i < 4; ++i)
        text << (bytes[i] >= 32 && bytes[i] < 127 ? (juce::juce_wchar) bytes[i] : (juce::juce_wchar) '?');
    return text;
}

// Reads up to count bytes of a chunk's body; how many it got.
int readBody (juce::InputStream& input, juce::int64 at, Bytes& body, juce::uint64 chunkSize)
{
    body.fill (0);
    const auto count = (int) juce::jmin ((juce::uint64) body.size(), chunkSize);
    return input.setPosition (at) ? input.read (body.data(), count) : 0;
}

struct Chunk
{
    juce::uint8 id[4];
    juce::int64 bodyStart;
    juce::uint64 size;
};

// Calls visit for each chunk from start on, in order, while it returns true; stops at the
// end of the file or at a chunk that would reach past it (after visiting it: the data
// chunk of a file cut short does). Sizes are read with readSize's byte order.
template <typename ReadSize, typename Visit>
std::optional<PcmRefusal> walkChunks (juce::InputStream& input, juce::int64 start, ReadSize readSize, Visit visit)
{
    const auto fileLength = input.getTotalLength();
    auto at = start;

    for (int count = 0; at + 8 <= fileLength; ++count)
    {
        if (count == mostChunks)
            return PcmRefusal ("damaged: its header holds more than " + juce::String (mostChunks) + " chunks");

        juce::uint8 header[8];
        if (! input.setPosition (at) || input.read (header, 8) != 8)
            break;

        Chunk chunk { {}, at + 8, readSize (header + 4) };
        std::memcpy (chunk.id, header, 4);

        if (! visit (chunk))
            break;

        const auto next = (juce::uint64) chunk.bodyStart + chunk.size + (chunk.size & 1);   // bodies are padded to even
        if (next > (juce::uint64) fileLength)
            break;

        at = (juce::int64) next;
    }

    return std::nullopt;
}

juce::String describeBits (int bits, bool isFloat)
{
    return juce::String (bits) + "-bit " + (isFloat ? "floating-point" : "integer") + " samples";
}

// Integer samples sit left-justified in whole bytes: 12 bits in two, 20 in three.
// Eight bits and fewer are signed in AIFF, unsigned in WAV.
std::variant<SampleEncoding, PcmRefusal> integerEncoding (int bits, SampleEncoding eightBit)
{
    if (bits > 0)
    {
        switch ((bits + 7) / 8)
        {
            case 1: return eightBit;
            case 2: return SampleEncoding::signed16;
            case 3: return SampleEncoding::signed24;
            case 4: return SampleEncoding::signed32;
            default: break;
        }
    }

    return PcmRefusal (describeBits (bits, false) + " cannot be decoded");
}

// Sets layout's encoding, or says why the samples cannot be decoded.
std::optional<PcmRefusal> setEncoding (PcmLayout& layout, std::variant<SampleEncoding, PcmRefusal> encoding)
{
    if (auto* refusal = std::get_if<PcmRefusal> (&encoding))
        return *refusal;

    layout.encoding = std::get<SampleEncoding> (encoding);
    return std::nullopt;
}

std::variant<PcmLayout, PcmRefusal> finish (PcmLayout layout, juce::uint64 dataBytes, bool hasData, juce::int64 fileLength)
{
    if (layout.channels <= 0)
        return PcmRefusal ("it names no channels");

    if (! hasData)
        return PcmRefusal ("damaged: it has no sound data chunk");

    if (layout.dataStart > fileLength)
        return PcmRefusal ("damaged: its sound data starts past its end");

    // Bounded, so that every byte offset of a frame fits a signed 64-bit position.
    constexpr auto mostDataBytes = (juce::uint64) 1 << 60;
    layout.frames = (juce::int64) (juce::jmin (dataBytes, mostDataBytes) / (juce::uint64) layout.frameBytes());
    return layout;
}
} // namespace

int PcmLayout::bytesPerSample() const noexcept
{
    switch (encoding)
    {
        case SampleEncoding::unsigned8:
        case SampleEncoding::signed8:  return 1;
        case SampleEncoding::signed16: return 2;
        case SampleEncoding::signed24: return 3;
        case SampleEncoding::signed32:
        case SampleEncoding::float32:  return 4;
        case SampleEncoding::float64:  return 8;
    }

    return 1;
}

//==============================================================================
std::variant<PcmLayout, PcmRefusal> readWavLayout (juce::InputStream& input)
{
    juce::uint8 riff[12];
    if (! input.setPosition (0) || input.read (riff, 12) != 12 || ! (isTag (riff, "RIFF") || isTag (riff, "RF64")) || ! isTag (riff + 8, "WAVE"))
        return PcmRefusal ("not a WAV file");

    const auto isRf64 = isTag (riff, "RF64");
    PcmLayout layout;
    juce::uint64 dataBytes = 0, rf64DataBytes = 0;
    bool hasFormat = false, hasData = false;
    std::optional<PcmRefusal> refusal;

    const auto walked = walkChunks (input, 12, [] (const juce::uint8* b) { return (juce::uint64) readLe (b, 4); },
                                    [&] (const Chunk& chunk)
    {
        Bytes body;

        if (isTag (chunk.id, "ds64") && isRf64 && readBody (input, chunk.bodyStart, body, chunk.size) >= 16)
        {
            rf64DataBytes = readLe64 (body.data() + 8);
        }
        else if (isTag (chunk.id, "fmt ") && ! hasFormat)
        {
            if (readBody (input, chunk.bodyStart, body, chunk.size) < 16)
            {
                refusal = "damaged: its format chunk is cut short";
                return false;
            }

            hasFormat = true;
            auto tag = (int) readLe (body.data(), 2);
            layout.channels = (int) readLe (body.data() + 2, 2);
            layout.sampleRate = (double) readLe (body.data() + 4, 4);
            const auto blockAlign = (int) readLe (body.data() + 12, 2);
            layout.bitsPerSample = (int) readLe (body.data() + 14, 2);

            if (tag == 0xfffe && chunk.size >= 40)   // extensible: the real tag opens the subformat
                tag = (int) readLe (body.data() + 24, 2);

            if (tag == 1)
                refusal = setEncoding (layout, integerEncoding (layout.bitsPerSample, SampleEncoding::unsigned8));
            else if (tag == 3 && (layout.bitsPerSample == 32 || layout.bitsPerSample == 64))
                layout.encoding = layout.bitsPerSample == 32 ? SampleEncoding::float32 : SampleEncoding::float64;
            else if (tag == 3)
                refusal = describeBits (layout.bitsPerSample, true) + " cannot be decoded";
            else
                refusal = "compressed audio (WAV format " + juce::String::toHexString (tag).paddedLeft ('0', 4) + ") cannot be decoded";

            if (! refusal && layout.channels > 0 && blockAlign != layout.frameBytes())
                refusal = describeBits (layout.bitsPerSample, tag == 3) + " in frames of " + juce::String (blockAlign)
                        + " bytes for " + juce::String (layout.channels) + " channels cannot be decoded";

            return ! refusal && ! hasData;
        }
        else if (isTag (chunk.id, "data") && ! hasData)
        {
            hasData = true;
            layout.dataStart = chunk.bodyStart;
            dataBytes = isRf64 && chunk.size == 0xffffffff ? rf64DataBytes : chunk.size;
            return ! hasFormat;
        }

        return true;
    });

    if (walked)
        return *walked;
    if (refusal)
        return *refusal;
    if (! hasFormat)
        return PcmRefusal ("damaged: it has no format chunk");

    return finish (layout, dataBytes, hasData, input.getTotalLength());
}

//==============================================================================
namespace
{
// The 80-bit extended float AIFF states its rate in; NaN where it names no number.
double readExtended (const juce::uint8* bytes) noexcept
{
    const auto exponent = (int) (readBe (bytes, 2) & 0x7fff);
    const auto mantissa = ((juce::uint64) readBe (bytes + 2, 4) << 32) | readBe (bytes + 6, 4);

    if (exponent == 0x7fff)
        return std::nan ("");

    const auto magnitude = std::ldexp ((double) mantissa, exponent - 16383 - 63);
    return (bytes[0] & 0x80) != 0 ? -magnitude : magnitude;
}

// AIFF-C's compression types that hold plain samples.
std::variant<SampleEncoding, PcmRefusal> aiffEncoding (const juce::uint8* compression, int bits, bool& bigEndian)
{
    bigEndian = ! isTag (compression, "sowt");

    if (isTag (compression, "NONE") || isTag (compression, "twos") || isTag (compression, "sowt"))
        return integerEncoding (bits, SampleEncoding::signed8);
    if (isTag (compression, "raw ") && bits == 8)
        return SampleEncoding::unsigned8;
    if (isTag (compression, "fl32") || isTag (compression, "FL32"))
        return SampleEncoding::float32;
    if (isTag (compression, "fl64") || isTag (compression, "FL64"))
        return SampleEncoding::float64;

    return PcmRefusal ("compressed audio (AIFF-C '" + tagText (compression) + "') cannot be decoded");
}
} // namespace

std::variant<PcmLayout, PcmRefusal> readAiffLayout (juce::InputStream& input)
{
    juce::uint8 form[12];
    if (! input.setPosition (0) || input.read (form, 12) != 12 || ! isTag (form, "FORM") || ! (isTag (form + 8, "AIFF") || isTag (form + 8, "AIFC")))
        return PcmRefusal ("not an AIFF file");

    const auto isAifc = isTag (form + 8, "AIFC");
    PcmLayout layout;
    layout.bigEndian = true;
    juce::int64 announcedFrames = 0;
    juce::uint64 soundBytes = 0;
    bool hasCommon = false, hasSound = false;
    std::optional<PcmRefusal> refusal;

    const auto walked = walkChunks (input, 12, [] (const juce::uint8* b) { return (juce::uint64) readBe (b, 4); },
                                    [&] (const Chunk& chunk)
    {
        Bytes body;

        if (isTag (chunk.id, "COMM") && ! hasCommon)
        {
            const auto got = readBody (input, chunk.bodyStart, body, chunk.size);
            if (got < (isAifc ? 22 : 18))
            {
                refusal = "damaged: its common chunk is cut short";
                return false;
            }

            hasCommon = true;
            layout.channels = (int) (juce::int16) readBe (body.data(), 2);
            announcedFrames = (juce::int64) readBe (body.data() + 2, 4);
            layout.bitsPerSample = (int) (juce::int16) readBe (body.data() + 6, 2);
            layout.sampleRate = readExtended (body.data() + 8);

            const juce::uint8 uncompressed[] = { 'N', 'O', 'N', 'E' };
            refusal = setEncoding (layout, aiffEncoding (isAifc ? body.data() + 18 : uncompressed, layout.bitsPerSample, layout.bigEndian));
            return ! refusal && ! hasSound;
        }

        if (isTag (chunk.id, "SSND") && ! hasSound)
        {
            // The offset is where the first frame lies past the two fields; it must lie inside the chunk.
            const auto got = readBody (input, chunk.bodyStart, body, chunk.size);
            const auto offset = got >= 8 ? (juce::uint64) readBe (body.data(), 4) : chunk.size;

            if (chunk.size < 8 || offset > chunk.size - 8)
            {
                refusal = "damaged: its sound data starts past its chunk";
                return false;
            }

            hasSound = true;
            layout.dataStart = chunk.bodyStart + 8 + (juce::int64) offset;
            soundBytes = chunk.size - 8 - offset;
            return ! hasCommon;
        }

        return true;
    });

    if (walked)
        return *walked;
    if (refusal)
        return *refusal;
    if (! hasCommon)
        return PcmRefusal ("damaged: it has no common chunk");

    // A file of no frames may leave its sound data out.
    if (announcedFrames == 0 && ! hasSound && layout.channels > 0)
        return layout;

    auto result = finish (layout, soundBytes, hasSound, input.getTotalLength());

    // The frame count is the common chunk's. A sound chunk with no room for them all
    // contradicts it: the frames past it would be read from whatever follows.
    if (auto* found = std::get_if<PcmLayout> (&result))
    {
        if (found->frames < announcedFrames)
            return PcmRefusal ("damaged: its sound chunk holds fewer frames than it announces");

        found->frames = announcedFrames;
    }

    return result;
}
} // namespace drovane
