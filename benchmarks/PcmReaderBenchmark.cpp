/*
 * Times reading two generated one-minute PCM files through interchangeable PageReader
 * implementations. Each run opens its reader once and then, in every iteration, reads a fixed list
 * of page starts. The file fixtures are written on first use and shared by every run on that file.
 * Benchmarks are registered during static initialisation: two files, two ways of reading and two
 * or three readers, giving eight or twelve runs. readPages times each run with its own clock and
 * reports a per-frame cost, and each JUCE run leaves its cost in a slot that later runs of the
 * same file and mode divide by.
 */
#include "pads/engine/PadFormats.h"
#include "tests/support/TestAudioFiles.h"

#include <benchmark/benchmark.h>

#if DROVANE_BENCHMARK_SNDFILE
 #include <sndfile.h>
#endif

#include <vector>

// Reading an uncompressed pad file as the stream reads it: straight through in pages, and
// one page at each of many scattered positions (a seek per page, as a loop restarts or the
// key changes). Velloran's own WAV/AIFF reader against JUCE's, the baseline measured in the
// same run ("x_juce"), and, where it is installed, libsndfile.
namespace
{
// This also sizes the page buffer and the libsndfile interleaved buffer, so no read may ask for
// more frames than this.
constexpr int pageFrames = 32769;   // what PadStream reads a page with
// At 48 kHz this is 2,880,000 frames. Reading straight through takes 88 pages: 87 full ones, then
// 2,880,000 - 87 × 32769 = 29,097 frames.
constexpr double seconds = 60.0;
constexpr int seeks = 32;

// The folder is declared before the file, so it already exists when the constructor writes into
// it.
struct Fixture
{
    testsupport::TemporaryAudioFolder folder;
    juce::File file;

    Fixture (testsupport::AudioFileType type, int bits, const char* name)
    {
        testsupport::TestAudio audio;
        audio.type = type;
        audio.sampleRate = 48000.0;
        audio.frames = (juce::int64) (seconds * audio.sampleRate);
        audio.bitsPerSample = bits;
        file = folder.write (name, audio);
    }
};

const Fixture& wav16()
{
    // A function-local static, so the file is written once on first use, shared by every benchmark
    // on it, and kept until the program ends.
    static const Fixture fixture (testsupport::AudioFileType::wav, 16, "pad16.wav");
    return fixture;
}

const Fixture& aiff24()
{
    static const Fixture fixture (testsupport::AudioFileType::aiff, 24, "pad24.aiff");
    return fixture;
}

std::vector<juce::int64> scatteredStarts (juce::int64 frames)
{
    // The fixed seed gives the same positions in every run and for every reader, so their timings
    // read the same pages.
    juce::Random random (7);
    std::vector<juce::int64> starts;
    for (int i = 0; i < seeks; ++i)
        starts.push_back ((juce::int64) (random.nextDouble() * (double) (frames - pageFrames)));
    return starts;
}

// A reader reads `count` frames from `start` into the two-channel buffer.
struct PageReader
{
    // The virtual destructor is needed because readers are owned through
    // std::unique_ptr<PageReader>.
    virtual ~PageReader() = default;
    virtual juce::int64 frames() const = 0;
    virtual void read (juce::AudioBuffer<float>& page, juce::int64 start, int count) = 0;
};

struct FormatReader final : PageReader
{
    explicit FormatReader (std::unique_ptr<juce::AudioFormatReader> opened) : reader (std::move (opened)) {}
    juce::int64 frames() const override { return reader->lengthInSamples; }
    // Both channel flags are set, so the reader fills channels 0 and 1 of the page.
    void read (juce::AudioBuffer<float>& page, juce::int64 start, int count) override { reader->read (&page, 0, count, start, true, true); }
    std::unique_ptr<juce::AudioFormatReader> reader;
};

std::unique_ptr<PageReader> ownReader (const juce::File& file)
{
    juce::AudioFormatManager formats;
    // The manager holds the pad formats, and createPadReader opens the file through them.
    drovane::registerPadFormats (formats);
    return std::make_unique<FormatReader> (drovane::createPadReader (formats, file));
}

std::unique_ptr<PageReader> juceReader (const juce::File& file)
{
    juce::AudioFormatManager formats;
    // The basic formats include WAV and AIFF, the two fixture types.
    formats.registerBasicFormats();
    return std::make_unique<FormatReader> (std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file)));
}

#if DROVANE_BENCHMARK_SNDFILE
// Frames come interleaved: split into the page's channels, as a reader for the stream would.
struct SndfileReader final : PageReader
{
    // info is value-initialised and declared before handle, so it exists when sf_open fills it
    // with the file's frames and channel count.
    explicit SndfileReader (const juce::File& file) : handle (sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &info))
    {
        interleaved.resize ((size_t) pageFrames * (size_t) info.channels);
    }
    ~SndfileReader() override { sf_close (handle); }
    juce::int64 frames() const override { return info.frames; }

    void read (juce::AudioBuffer<float>& page, juce::int64 start, int count) override
    {
        // It seeks before every page, even when reading straight through, just as the JUCE readers
        // are given a start on every call.
        sf_seek (handle, start, SEEK_SET);
        const auto got = (int) sf_readf_float (handle, interleaved.data(), count);
        for (int channel = 0; channel < 2; ++channel)
        {
            auto* out = page.getWritePointer (channel);
            // A mono file fills both channels from channel 0; channels past the second are not
            // copied.
            const auto from = juce::jmin (channel, info.channels - 1);
            // Only the frames actually returned are copied; the rest of the page keeps its earlier
            // contents.
            for (int i = 0; i < got; ++i)
                out[i] = interleaved[(size_t) i * (size_t) info.channels + (size_t) from];
        }
    }

    SF_INFO info {};
    SNDFILE* handle;
    std::vector<float> interleaved;
};

std::unique_ptr<PageReader> sndfileReader (const juce::File& file) { return std::make_unique<SndfileReader> (file); }
#endif

using Open = std::unique_ptr<PageReader> (*) (const juce::File&);

// Pages straight through the file, or one page at each scattered position.
void readPages (benchmark::State& state, const Fixture& (*fixture)(), Open open, bool scattered, double& juceBaseline, bool isJuce)
{
    // The file is opened and the start list built before begin is taken, so neither is timed.
    auto reader = open (fixture().file);
    const auto total = reader->frames();
    std::vector<juce::int64> starts;
    if (scattered)
        starts = scatteredStarts (total);
    else
        for (juce::int64 start = 0; start < total; start += pageFrames)
            starts.push_back (start);

    juce::AudioBuffer<float> page (2, pageFrames);
    juce::int64 frames = 0;
    const auto begin = juce::Time::getHighResolutionTicks();

    for (auto _ : state)
    {
        for (const auto start : starts)
        {
            // Only the last straight page is short, e.g. 29,097 frames; scattered pages are always
            // pageFrames long.
            const auto count = (int) juce::jmin ((juce::int64) pageFrames, total - start);
            reader->read (page, start, count);
            frames += count;
        }
        // This keeps the compiler from dropping reads whose output is never used.
        benchmark::DoNotOptimize (page.getReadPointer (0));
    }

    // This is wall-clock time over every iteration of this call, divided by every frame read in
    // them.
    const auto nsPerFrame = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - begin) * 1.0e9 / (double) frames;
    // A JUCE run stores its own cost, so its x_juce is 1. The other readers divide by the cost of
    // the JUCE run for the same file and mode.
    if (isJuce)
        juceBaseline = nsPerFrame;

    state.SetItemsProcessed (frames);
    state.counters["ns_per_frame"] = nsPerFrame;
    if (juceBaseline > 0.0)
        state.counters["x_juce"] = nsPerFrame / juceBaseline;
}

// Registered in order: JUCE's reader first, for each file and way of reading.
const bool registered = []
{
    struct Reader { const char* name; Open open; };
    static const Reader readers[] = {
        { "juce", juceReader },
        { "own", ownReader },
#if DROVANE_BENCHMARK_SNDFILE
        { "libsndfile", sndfileReader },
#endif
    };
    struct File { const char* name; const Fixture& (*fixture)(); };
    static const File files[] = { { "wav16", wav16 }, { "aiff24", aiff24 } };
    // Indexed [file][scattered]. It is static so that the references captured below stay valid
    // after this lambda returns.
    static double baselines[2][2] {};

    for (int f = 0; f < 2; ++f)
        for (int scattered = 0; scattered < 2; ++scattered)
            for (const auto& reader : readers)
            {
                // For example "PcmRead/aiff24/scattered/own".
                const auto name = std::string ("PcmRead/") + files[f].name + (scattered ? "/scattered/" : "/straight/") + reader.name;
                auto& baseline = baselines[f][scattered];
                // The JUCE reader is recognised by its function pointer, not by its name.
                const auto isJuce = reader.open == juceReader;
                benchmark::RegisterBenchmark (name.c_str(), [=, &baseline] (benchmark::State& state)
                                              { readPages (state, files[f].fixture, reader.open, scattered != 0, baseline, isJuce); })
                    ->Unit (benchmark::kMillisecond);
            }

    return true;
}();
} // namespace
