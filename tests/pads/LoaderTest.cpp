#include "ProcessorProbe.h"
#include "StatusTexts.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ParameterHelpers.h"
#include "tests/support/Patience.h"
#include "tests/support/TestAudioFiles.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using testsupport::AudioFileType;
using testsupport::TestAudio;

using namespace statustext;

namespace
{

TestAudio shortAudio (AudioFileType type = AudioFileType::wav, double rate = 48000.0, juce::int64 frames = 4800)
{
    TestAudio audio;
    audio.type = type;
    audio.sampleRate = rate;
    audio.frames = frames;
    return audio;
}

// Opens no file of its own: it runs a callback while the loader is busy opening a
// "*.hook" file, so a test can act at exactly that moment.
class OpeningHookFormat : public juce::AudioFormat
{
public:
    explicit OpeningHookFormat (std::function<void()> hook)
        : juce::AudioFormat ("Opening hook", ".hook"), onOpen (std::move (hook)) {}

    juce::Array<int> getPossibleSampleRates() override { return {}; }
    juce::Array<int> getPossibleBitDepths() override { return {}; }
    bool canDoStereo() override { return false; }
    bool canDoMono() override { return false; }

    juce::AudioFormatReader* createReaderFor (juce::InputStream* stream, bool deleteStreamIfOpeningFails) override
    {
        onOpen();

        if (deleteStreamIfOpeningFails)
            delete stream;

        return nullptr;
    }

    using juce::AudioFormat::createWriterFor;
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override
    {
        return nullptr;
    }

private:
    std::function<void()> onOpen;
};

class PadLoader : public ::testing::Test
{
protected:
    juce::File write (const juce::String& name, const TestAudio& audio = shortAudio()) const
    {
        return folder.write (name, audio);
    }

    /** The file a key's stream plays in the audio thread's bank, or an empty path. */
    juce::File playedFile (int key) const
    {
        auto* stream = probe.stream (key);
        return stream != nullptr ? stream->file : juce::File();
    }

    testsupport::TemporaryAudioFolder folder;
    DrovaneProcessor processor;
    ProcessorProbe probe { processor };
};
} // namespace

TEST_F (PadLoader, StartsWithNoFilesAndEmptyStatus)
{
    processor.acquireBank();

    for (int key = 0; key < DrovaneProcessor::numKeys; ++key)
    {
        EXPECT_EQ (processor.getLoadStatus (key), "");
        EXPECT_EQ (processor.getFileName (key), "");
        EXPECT_EQ (probe.stream (key), nullptr);
    }
}

TEST_F (PadLoader, IgnoresKeysOutsideTheOctave)
{
    const auto file = write ("a.wav");

    for (const auto key : { -1, 12, 1000 })
    {
        EXPECT_FALSE (processor.loadFile (key, file)) << key;
        EXPECT_EQ (processor.getLoadStatus (key), "") << key;
        EXPECT_EQ (processor.getFileName (key), "") << key;
    }
}

TEST_F (PadLoader, EveryInputEndsInItsStatusWithOnlyItsOwnKeyTouched)
{
    const auto garbage = [this]
    {
        juce::MemoryBlock bytes (4096);
        juce::Random (7).fillBitsRandomly (bytes.getData(), bytes.getSize());
        const auto file = folder.path ("garbage.wav");
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    };

    struct Case
    {
        const char* what;
        std::function<juce::File()> make;
        juce::String status;
    };

    const Case cases[] = {
        { "wav", [&] { return write ("a.wav"); }, ready },
        { "aiff", [&] { return write ("a.aiff", shortAudio (AudioFileType::aiff)); }, ready },
        { "flac", [&] { return write ("a.flac", shortAudio (AudioFileType::flac)); }, ready },
        { "mp3", [] { return testsupport::mp3Fixture(); }, ready },
        { "mono", [&] { auto a = shortAudio(); a.channels = 1; return write ("mono.wav", a); }, ready },
        { "8 kHz", [&] { return write ("8k.wav", shortAudio (AudioFileType::wav, 8000.0)); }, ready },
        { "384 kHz", [&] { return write ("384k.wav", shortAudio (AudioFileType::wav, 384000.0)); }, ready },
        { "empty path", [] { return juce::File(); }, unassigned },
        { "missing file", [&] { return folder.path ("nowhere.wav"); }, missing },
        { "zero bytes", [&] { auto f = folder.path ("zero.wav"); f.create(); return f; }, missing },
        { "garbage", garbage, missing },
        { "fifo", [&] { auto f = folder.path ("pipe.wav"); ::mkfifo (f.getFullPathName().toRawUTF8(), 0600); return f; }, missing },
        { "no frames", [&] { return write ("none.wav", shortAudio (AudioFileType::wav, 48000.0, 0)); }, emptyOrBadRate },
        { "4 kHz", [&] { return write ("4k.wav", shortAudio (AudioFileType::wav, 4000.0)); }, emptyOrBadRate },
        { "400 kHz", [&] { return write ("400k.wav", shortAudio (AudioFileType::wav, 400000.0)); }, emptyOrBadRate },
    };

    // A neighbour that must survive every load on key 0.
    ASSERT_EQ (probe.load (11, write ("neighbour.wav")), ready);
    auto* neighbour = probe.stream (11);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_EQ (probe.load (0, write ("previous.wav")), ready);

        const auto file = c.make();
        EXPECT_EQ (probe.load (0, file), c.status);
        EXPECT_EQ (processor.getFileName (0), file.getFileName());   // kept whatever the outcome
        // A key whose own file failed may be filled from its neighbour, never play its own.
        EXPECT_EQ (probe.stream (0) != nullptr && ! processor.getFill (0).has_value(), c.status == ready);
        if (c.status == ready)
        {
            EXPECT_EQ (playedFile (0), file);
        }

        EXPECT_EQ (probe.stream (11), neighbour);
        EXPECT_EQ (processor.getLoadStatus (11), ready);
    }
}

TEST_F (PadLoader, TruncatedFilesFailCleanly)
{
    // Cut in the middle of the sample data, a file announces more audio than it holds:
    // the status sends the user to the file. Cut inside the header, nothing is recognised.
    struct Case
    {
        AudioFileType type;
        const char* name;
        std::size_t keptBytes;   // 0: a third of the file
        juce::String status;
    };

    const Case cases[] = {
        { AudioFileType::wav, "cut.wav", 0, diskFailed },
        { AudioFileType::aiff, "cut.aiff", 0, diskFailed },
        { AudioFileType::flac, "cut.flac", 0, diskFailed },
        { AudioFileType::wav, "header.wav", 20, missing },
        { AudioFileType::flac, "header.flac", 20, missing },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = write (c.name, shortAudio (c.type, 48000.0, 200000));

        juce::MemoryBlock data;
        file.loadFileAsData (data);
        file.replaceWithData (data.getData(), c.keptBytes > 0 ? c.keptBytes : data.getSize() / 3);

        EXPECT_EQ (probe.load (0, file), c.status);
        EXPECT_EQ (probe.stream (0) != nullptr, c.status == ready);
    }
}

TEST_F (PadLoader, OnlyTheNewestOfTwoQuickRequestsLoads)
{
    const auto first = write ("first.wav");
    const auto second = write ("second.wav");

    for (int round = 0; round < 20; ++round)
    {
        processor.loadFile (3, first);
        processor.loadFile (3, second);

        EXPECT_EQ (probe.settledStatus (3), ready);
        processor.acquireBank();
        EXPECT_EQ (playedFile (3), second);
        EXPECT_EQ (processor.getFileName (3), "second.wav");
    }
}

TEST_F (PadLoader, AnEmptyFileRemovesTheKeysStream)
{
    ASSERT_EQ (probe.load (2, write ("a.wav")), ready);
    ASSERT_NE (probe.stream (2), nullptr);

    EXPECT_EQ (probe.load (2, juce::File()), unassigned);
    EXPECT_EQ (probe.stream (2), nullptr);
}

TEST_F (PadLoader, ADeletedFileReportsADiskFailureOnceItsStreamIsWanted)
{
    // Long enough to need the disk beyond the resident opening.
    const auto file = write ("long.wav", shortAudio (AudioFileType::wav, 48000.0, 300000));
    ASSERT_EQ (probe.load (0, file), ready);

    juce::Thread::sleep (400);   // the idle stream closes its file
    ASSERT_TRUE (file.deleteFile());
    probe.stream (0)->wantedPosition.store (200000);

    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) testsupport::stuckAfterMs;
    while (processor.getLoadStatus (0) != diskFailed && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (5);

    EXPECT_EQ (processor.getLoadStatus (0), diskFailed);
    EXPECT_NE (probe.stream (0), nullptr);   // the stream stays; the render covers the gaps
}

//==============================================================================
class PadBanks : public PadLoader
{
protected:
    void SetUp() override
    {
        ASSERT_EQ (probe.load (0, write ("old.wav")), ready);
        oldStream = probe.stream (0);

        // Key 0 sounds mid-file, at its file's rate.
        probe.sampleRate = oldStream->sampleRate;
        probe.activeKey = 0;
        probe.padGain[0] = 1.0f;
        probe.masterGain = 0.5f;
        probe.readPosition[0] = 1234.0;
        oldStream->wantedPosition.store (1234);
    }

    // The sounding key keeps its old file until it is silent; every other key takes its
    // new file at once.
    void expectSwapWaitsFor (const std::function<void()>& silence)
    {
        const std::shared_ptr<PadStream> keepOld = probe.currentBank->streams[0];
        const auto replacement = write ("replacement.wav");
        const auto other = write ("other.wav");
        ASSERT_EQ (probe.load (0, replacement), ready);
        ASSERT_EQ (probe.load (7, other), ready);

        // Several blocks later the old file still plays; the other key plays its new one.
        for (int block = 0; block < 3; ++block)
            processor.acquireBank();

        EXPECT_EQ (probe.stream (0), oldStream);
        EXPECT_EQ (playedFile (7), other);
        EXPECT_EQ (probe.readPosition[0], 1234.0);
        EXPECT_EQ (oldStream->wantedPosition.load(), 1234);

        silence();
        processor.acquireBank();

        EXPECT_EQ (playedFile (0), replacement);
        EXPECT_EQ (oldStream->wantedPosition.load(), -1);
        EXPECT_EQ (probe.activeKey, -1);   // the render starts the new file from its first frame
        EXPECT_EQ (probe.readPosition[0], 0.0);
        EXPECT_EQ (probe.padGain[0], 0.0f);
        EXPECT_EQ (probe.dropoutGain[0], 1.0f);
    }

    PadStream* oldStream = nullptr;
};

TEST_F (PadBanks, ASilentKeysNewFileIsAdoptedWhileAnotherKeyPlays)
{
    const auto file = write ("new.wav");
    ASSERT_EQ (probe.load (5, file), ready);

    EXPECT_EQ (playedFile (5), file);
    EXPECT_EQ (probe.stream (0), oldStream);
    EXPECT_EQ (probe.padGain[0], 1.0f);
    EXPECT_EQ (probe.readPosition[0], 1234.0);
    EXPECT_EQ (probe.activeKey, 0);
    EXPECT_EQ (oldStream->wantedPosition.load(), 1234);
}

TEST_F (PadBanks, TheAudibleKeysNewFileWaitsUntilTheKeyHasFadedOut)
{
    expectSwapWaitsFor ([this] { probe.padGain[0] = 0.0f; });
}

TEST_F (PadBanks, TheAudibleKeysNewFileWaitsUntilTheMasterFadeIsSilent)
{
    expectSwapWaitsFor ([this] { probe.masterGain = 0.0f; });
}

TEST_F (PadBanks, AReplacedStreamIsFreedByTheLoader)
{
    std::weak_ptr<PadStream> old = probe.currentBank->streams[0];
    probe.padGain[0] = 0.0f;

    ASSERT_EQ (probe.load (0, write ("replacement.wav")), ready);
    ASSERT_NE (probe.stream (0), oldStream);

    // Freed on one of the loader's next passes.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) testsupport::stuckAfterMs;
    while (! old.expired() && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (5);

    EXPECT_TRUE (old.expired());
}

TEST_F (PadBanks, AStreamStillSoundingIsNeverFreed)
{
    std::weak_ptr<PadStream> old = probe.currentBank->streams[0];

    // Publish several newer banks while the key sounds its old file.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ (probe.load (0, write ("r" + juce::String (i) + ".wav")), ready);

    juce::Thread::sleep (200);
    EXPECT_FALSE (old.expired());
    EXPECT_EQ (probe.stream (0), oldStream);
    EXPECT_EQ (probe.readPosition[0], 1234.0);
}

TEST_F (PadBanks, AcquireBankNeitherAllocatesNorFrees)
{
    ASSERT_EQ (probe.load (0, write ("replacement.wav")), ready);
    ASSERT_EQ (probe.load (4, write ("other.wav")), ready);

    testsupport::ScopedAllocationCounter counter;
    processor.acquireBank();      // deferred
    probe.padGain[0] = 0.0f;
    processor.acquireBank();      // adopted
    processor.acquireBank();      // unchanged
    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_NE (probe.stream (0), oldStream);
}

TEST_F (PadBanks, PrepareToPlayKeepsTheActiveKeyAtFullGain)
{
    processor.prepareToPlay (48000.0, 512);

    EXPECT_EQ (probe.sampleRate, 48000.0);
    EXPECT_EQ (probe.stream (0), oldStream);
    EXPECT_EQ (probe.activeKey, 0);
    EXPECT_EQ (probe.padGain[0], 1.0f);
    EXPECT_EQ (probe.fadeStartGain[0], 1.0f);
    EXPECT_EQ (probe.readPosition[0], 0.0);
    EXPECT_EQ (probe.masterGain, 0.0f);
    EXPECT_FLOAT_EQ (probe.smoothedVolume, 0.8f);
    EXPECT_EQ (probe.crossfadeStep, probe.crossfadeLength);
}

TEST_F (PadBanks, ReleaseAndPrepareRestartFromTheFirstFrame)
{
    processor.padLevel[0].store (0.7f);
    processor.releaseResources();

    EXPECT_EQ (probe.currentBank, nullptr);
    EXPECT_EQ (oldStream->wantedPosition.load(), -1);
    EXPECT_EQ (processor.padLevel[0].load(), 0.0f);

    // At the file's own rate, so that the loader has nothing to convert again.
    processor.prepareToPlay (48000.0, 256);

    EXPECT_EQ (probe.stream (0), oldStream);
    EXPECT_EQ (probe.activeKey, -1);
    EXPECT_EQ (probe.padGain[0], 0.0f);
    EXPECT_EQ (probe.readPosition[0], 0.0);
}

TEST_F (PadBanks, PrepareToPlayIgnoresAnUnusableHostRate)
{
    processor.prepareToPlay (96000.0, 512);

    for (const auto rate : { 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN() })
    {
        processor.prepareToPlay (rate, 512);
        EXPECT_EQ (probe.sampleRate, 96000.0) << rate;
    }
}

//==============================================================================
// The test thread runs the loader's passes itself, so it knows what each pass saw.
class PadLoaderPasses : public PadLoader
{
protected:
    void SetUp() override { probe.holdLoader(); }

    juce::String loadInOnePass (int key, const juce::File& file)
    {
        processor.loadFile (key, file);
        probe.runLoaderPass();
        processor.acquireBank();
        return processor.getLoadStatus (key);
    }

    /** A file that the host changes its rate to this one while it is first opened. */
    juce::File fileOpenedAtARateChange (double rate)
    {
        const auto opening = folder.path ("opening.hook");
        EXPECT_TRUE (opening.create());
        probe.formatManager.registerFormat (new OpeningHookFormat ([this, rate]
        {
            if (++opened == 1)
                processor.prepareToPlay (rate, 512);
        }), false);
        return opening;
    }

    int opened = 0;   // times the file above was opened
};

TEST_F (PadLoaderPasses, ABankAnnouncedAsBeingAcquiredOutlivesItsRetirement)
{
    processor.loadFile (0, write ("first.wav"));
    probe.runLoaderPass();

    // The audio thread has announced the published bank and not yet confirmed it.
    auto* announced = probe.publishedBank.load();
    probe.bankBeingAcquired.exchange (announced);
    std::weak_ptr<PadStream> first = announced->streams[0];

    processor.loadFile (0, write ("second.wav"));
    probe.runLoaderPass();
    ASSERT_NE (probe.publishedBank.load(), announced);
    EXPECT_FALSE (first.expired());

    probe.bankBeingAcquired.exchange (nullptr);
    probe.runLoaderPass();
    EXPECT_TRUE (first.expired());
}

TEST_F (PadLoaderPasses, AFailedKeysReplacementShowsLoadingUntilReady)
{
    ASSERT_EQ (loadInOnePass (0, write ("failing.wav")), ready);
    probe.stream (0)->readFailed = true;   // its drive went away
    probe.runLoaderPass();
    ASSERT_EQ (processor.getLoadStatus (0), diskFailed);

    // Key 0 gets a new file while the loader is busy opening key 5's.
    const auto replacement = write ("replacement.wav");
    const auto busy = folder.path ("busy.hook");
    ASSERT_TRUE (busy.create());
    probe.formatManager.registerFormat (new OpeningHookFormat ([&] { processor.loadFile (0, replacement); }), false);
    processor.loadFile (5, busy);

    probe.runLoaderPass();
    EXPECT_EQ (processor.getLoadStatus (0), loading);

    probe.runLoaderPass();
    EXPECT_EQ (processor.getLoadStatus (0), ready);
    processor.acquireBank();
    EXPECT_EQ (playedFile (0), replacement);
}

// A host that changes its rate while a file is opening: the stream made for the old rate
// is dropped, and the file is opened again for the new one.
TEST_F (PadLoaderPasses, ALoadTakenAtTheOldRateIsMadeAgain)
{
    processor.prepareToPlay (48000.0, 512);
    const auto opening = fileOpenedAtARateChange (96000.0);

    processor.loadFile (0, opening);
    probe.runLoaderPass();
    EXPECT_EQ (processor.getLoadStatus (0), loading);

    probe.runLoaderPass();
    EXPECT_EQ (opened, 2);
    EXPECT_NE (processor.getLoadStatus (0), loading);
}

// A host that goes back to the rate its streams already serve: nothing is converted again,
// and the key that showed "Loading..." in between is ready with its stream.
TEST_F (PadLoaderPasses, AStreamAlreadyAtTheHostsNewRateStaysAndIsReadyAgain)
{
    processor.prepareToPlay (48000.0, 512);
    ASSERT_EQ (loadInOnePass (0, write ("own-rate.wav")), ready);
    const auto* stream = probe.stream (0);

    processor.prepareToPlay (96000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor.getLoadStatus (0), loading);

    probe.runLoaderPass();
    processor.acquireBank();
    EXPECT_EQ (processor.getLoadStatus (0), ready);
    EXPECT_EQ (probe.stream (0), stream);
}

// A key whose own file is put off by a host's rate change waits for it: it is not filled
// from its neighbour at the new rate while it shows "Loading...".
TEST_F (PadLoaderPasses, AKeyWhoseLoadIsPutOffByARateChangeIsNotFilledMeanwhile)
{
    testsupport::setPlain (processor.parameters, "fillKeys", 1.0f);
    processor.prepareToPlay (48000.0, 512);
    ASSERT_EQ (loadInOnePass (4, write ("e.wav")), ready);
    ASSERT_TRUE (probe.isFilledFrom (0, keyfill::Source { 4, -4 }));

    processor.loadFile (0, fileOpenedAtARateChange (96000.0));
    probe.runLoaderPass();
    ASSERT_EQ (processor.getLoadStatus (0), loading);

    const auto& waiting = probe.publishedBank.load()->streams[0];
    EXPECT_TRUE (waiting == nullptr || waiting->sampleRate != 96000.0) << "filled at the new rate while loading";
    EXPECT_NE (probe.publishedBank.load()->streams[1], nullptr);   // its neighbours are filled again for it
}

// A key removed between a host's rate change and the loader's check of it ends unassigned.
TEST_F (PadLoaderPasses, AKeyRemovedAfterARateChangeIsUnassigned)
{
    testsupport::setPlain (processor.parameters, "fillKeys", 0.0f);
    processor.prepareToPlay (48000.0, 512);
    ASSERT_EQ (loadInOnePass (0, write ("c.wav")), ready);

    processor.prepareToPlay (96000.0, 512);
    processor.loadFile (0, juce::File());
    probe.runLoaderPass();
    probe.runLoaderPass();
    EXPECT_EQ (processor.getLoadStatus (0), unassigned);
}
