/*
 * Tests the render tool's output code against real files in a fresh temporary folder: the WAV and
 * MIDI writers, the staged AudioFileWriter (create, write, then finish), the plug-in bundle
 * installer and the demo pads. The file tests check that a finished file only ever reaches its
 * target name by a rename, after an fsync of that same inode. They also check that it keeps the
 * old file's permission bits, and that a failure or a node appearing at the target leaves no
 * temporary file behind. Swapping output::diskCalls() routes the writers' sync and rename through
 * recorders that append to the shared diskLog. The install tests point HOME at a scratch folder
 * for the duration of each call.
 */
#include "tools/render/DemoPads.h"
#include "tools/render/Install.h"
#include "tools/render/OutputFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <map>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#if JUCE_LINUX
 #include <sys/inotify.h>
#endif

namespace
{
// Gives each test its own folder: the temp-file name from createTempFile becomes a directory in
// SetUp, and TearDown removes it with everything left inside.
class OutputFilesTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder = juce::File::createTempFile ("render-output");
};

/** installBundles run by the tool at toolPath for a user whose home is home. */
bool installAs (const juce::File& home, const juce::StringArray& bundles, const juce::File& toolPath, juce::String& error)
{
    // HOME is swapped only around the call, so the install lands in the given folder; the result
    // is kept first so HOME is restored whether the install succeeds or not.
    const juce::String realHome (std::getenv ("HOME"));
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    const auto installed = installBundles (bundles, toolPath, error);
    setenv ("HOME", realHome.toRawUTF8(), 1);
    return installed;
}

juce::AudioBuffer<float> ramp (int frames)
{
    juce::AudioBuffer<float> audio (2, frames);
    for (int n = 0; n < frames; ++n)
    {
        audio.setSample (0, n, (float) n / frames - 0.5f);
        audio.setSample (1, n, 0.25f - (float) n / (2 * frames));
    }
    return audio;
}

std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    // The reader takes the stream and deletes it if opening fails; a file that is not a WAV yields
    // nullptr.
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
}

TEST_F (OutputFilesTest, WavHoldsTheSamplesAt24BitsOrAsFloats)
{
    const auto audio = ramp (4800);
    // The same ramp is written once as 24-bit integers and once as 32-bit floats, to two separate
    // files.
    for (const auto floatSamples : { false, true })
    {
        const auto file = folder.getChildFile (floatSamples ? "float.wav" : "int.wav");
        juce::String error;
        ASSERT_TRUE (output::writeAudio (file, audio, 48000.0, floatSamples, error)) << error;

        const auto reader = openWav (file);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->bitsPerSample, floatSamples ? 32u : 24u);
        EXPECT_EQ (reader->usesFloatingPointData, floatSamples);
        EXPECT_EQ (reader->lengthInSamples, 4800);
        juce::AudioBuffer<float> back (2, 4800);
        reader->read (&back, 0, 4800, 0, true, true);
        // Every seventh frame is compared. Floats must round-trip exactly, and integers within
        // 1/8388608, one step of a 24-bit sample.
        for (int channel = 0; channel < 2; ++channel)
            for (int n = 0; n < 4800; n += 7)
                EXPECT_NEAR (back.getSample (channel, n), audio.getSample (channel, n), floatSamples ? 0.0f : 1.0f / 8388608.0f);
    }
    // Exactly the two targets may remain, so any staging file left beside them fails the test.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2) << "no temporary files left";
}

TEST_F (OutputFilesTest, AFailedWriteReportsAndLeavesNothing)
{
    // The parent folder "gone" does not exist, so neither writer can create anything; both must
    // fail with an error, and the WAV error must name the path.
    const auto missing = folder.getChildFile ("gone").getChildFile ("bed.wav");
    juce::String error;
    EXPECT_FALSE (output::writeAudio (missing, ramp (100), 48000.0, false, error));
    EXPECT_TRUE (error.contains (missing.getFullPathName())) << error;
    error = {};
    juce::MidiMessageSequence notes;
    EXPECT_FALSE (output::writeMidi (missing.withFileExtension ("mid"), notes, 120.0, 48000.0, error));
    EXPECT_TRUE (error.isNotEmpty());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0);
}

TEST_F (OutputFilesTest, ANewRenderReplacesTheOldFileWhole)
{
    const auto file = folder.getChildFile ("bed.wav");
    // The old content is about 1.1 MB, far larger than the new file.
    ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString ("old render ", 100000)));
    juce::String error;
    ASSERT_TRUE (output::writeAudio (file, ramp (100), 48000.0, false, error)) << error;
    EXPECT_EQ (openWav (file)->lengthInSamples, 100);
    // A 100-frame 24-bit stereo file is 600 bytes of audio plus a header, so a size under 1000
    // shows that no tail of the older, longer content survived.
    EXPECT_LT (file.getSize(), 1000);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

#if JUCE_LINUX
// A reader (or a crash) mid-write must never find a partial file under the target's name:
// the finished file only arrives there by a rename, nothing is ever written to that name.
TEST_F (OutputFilesTest, TheTargetIsOnlyEverRenamedIntoPlace)
{
    const auto wav = folder.getChildFile ("bed.wav"), midi = folder.getChildFile ("notes.mid");
    for (const auto& target : { wav, midi })
        ASSERT_TRUE (target.replaceWithText ("an older render"));

    // The descriptor is non-blocking, so the read loop below stops once the queued events are
    // drained instead of waiting for more.
    const auto watch = inotify_init1 (IN_NONBLOCK);
    ASSERT_GE (watch, 0);
    // Creating, modifying or closing a file opened for writing under the target name would each
    // raise an event; a rename into the name raises only IN_MOVED_TO.
    ASSERT_GE (inotify_add_watch (watch, folder.getFullPathName().toRawUTF8(),
                                  IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO), 0);

    juce::String error;
    ASSERT_TRUE (output::writeAudio (wav, ramp (4800), 48000.0, false, error)) << error;
    juce::MidiMessageSequence notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100));
    ASSERT_TRUE (output::writeMidi (midi, notes, 120.0, 48000.0, error)) << error;

    std::map<juce::String, std::vector<juce::uint32>> eventsByName;
    // Events are variable-length: each is an inotify_event header followed by len bytes of name,
    // so the buffer is aligned for the header and walked by that sum.
    alignas (inotify_event) char buffer[16384];
    for (auto length = read (watch, buffer, sizeof (buffer)); length > 0; length = read (watch, buffer, sizeof (buffer)))
        for (auto* at = buffer; at < buffer + length;)
        {
            const auto* event = reinterpret_cast<const inotify_event*> (at);
            // Events with no name concern the watched folder itself and are grouped under an empty
            // key.
            eventsByName[juce::String (event->len > 0 ? event->name : "")].push_back (event->mask);
            at += sizeof (inotify_event) + event->len;
        }
    close (watch);

    for (const auto& target : { wav, midi })
    {
        const auto& events = eventsByName[target.getFileName()];
        // A target that was opened, written or created in place would collect more than this one
        // event.
        ASSERT_EQ (events.size(), 1u) << target.getFileName() << ": written in place";
        EXPECT_EQ (events.front(), (juce::uint32) IN_MOVED_TO) << target.getFileName();
    }
    EXPECT_EQ (openWav (wav)->lengthInSamples, 4800);
}
#endif

// The calls that put a finished file in place, in order, each with the inode it concerns.
std::vector<std::pair<std::string, ino_t>> diskLog;

// Logs the inode behind the descriptor, then delegates to fsync; if fstat fails, the zeroed stat
// logs inode 0.
int recordSync (int descriptor)
{
    struct stat node {};
    ::fstat (descriptor, &node);
    diskLog.push_back ({ "sync", node.st_ino });
    return ::fsync (descriptor);
}

int recordRename (const char* from, const char* to)
{
    // The source is stat'ed before the rename, so the logged inode is the staged file's, which is
    // the target's inode once the rename succeeds.
    struct stat node {};
    ::stat (from, &node);
    diskLog.push_back ({ "rename", node.st_ino });
    return ::rename (from, to);
}

// A crash just after the rename must not leave a short file under the target's name: the
// data reaches the disk before the file takes the name.
TEST_F (OutputFilesTest, TheFinishedFileIsOnDiskBeforeItTakesTheName)
{
    const auto wav = folder.getChildFile ("bed.wav"), midi = folder.getChildFile ("notes.mid");
    // The hooks are restored before any assertion, so a failing write cannot leave the recorders
    // installed for later tests.
    const auto saved = output::diskCalls();
    output::diskCalls() = { recordSync, recordRename };
    diskLog.clear();
    juce::String error;
    const auto wroteAudio = output::writeAudio (wav, ramp (4800), 48000.0, false, error);
    const auto wroteMidi = output::writeMidi (midi, {}, 120.0, 48000.0, error);
    output::diskCalls() = saved;
    ASSERT_TRUE (wroteAudio && wroteMidi) << error;

    const auto inodeOf = [] (const juce::File& file)
    {
        struct stat node {};
        ::stat (file.getFullPathName().toRawUTF8(), &node);
        return node.st_ino;
    };
    // Each file must be synced and then renamed, both on the inode that now holds the target name,
    // with the WAV completed before the MIDI file.
    const std::vector<std::pair<std::string, ino_t>> expected {
        { "sync", inodeOf (wav) }, { "rename", inodeOf (wav) }, { "sync", inodeOf (midi) }, { "rename", inodeOf (midi) }
    };
    EXPECT_EQ (diskLog, expected);
}

// What stands at a path: its kind and, for a regular file, its bytes and mode.
juce::String describeNode (const juce::File& file)
{
    struct stat node {};
    // lstat does not follow links, so a symbolic link at the path is described as itself.
    if (::lstat (file.getFullPathName().toRawUTF8(), &node) != 0)
        return "nothing";
    if (! S_ISREG (node.st_mode))
        return "node of type " + juce::String ((int) (node.st_mode & S_IFMT));
    // Masking with 07777 keeps the set-ID and sticky bits along with the permissions, and the
    // content shows whether the file was touched.
    return "file " + juce::String ((int) (node.st_mode & 07777)) + " " + file.loadFileAsString();
}

// A render takes a while: what appears at the target meanwhile is looked at again just
// before the rename, and anything but a writable regular file is left alone.
TEST_F (OutputFilesTest, WhatAppearsAtTheTargetDuringTheRenderIsLeftAlone)
{
    // Each arrival puts something at the target after the audio is written but before finish. Each
    // arrival's label is also the text finish must put in its error.
    const std::pair<const char*, std::function<void (const juce::File&)>> arrivals[] {
        { "is a folder", [] (const juce::File& target) { target.createDirectory(); } },
        { "is a FIFO", [] (const juce::File& target) { ::mkfifo (target.getFullPathName().toRawUTF8(), 0644); } },
        { "is read-only", [] (const juce::File& target)
          {
              target.replaceWithText ("someone's file");
              ::chmod (target.getFullPathName().toRawUTF8(), 0444);
          } },
    };
    for (const auto& [refusal, arrive] : arrivals)
    {
        const auto target = folder.getChildFile ("bed.wav");
        juce::String error;
        auto writer = output::AudioFileWriter::create (target, 48000.0, 2, false, error);
        ASSERT_NE (writer, nullptr) << error;
        ASSERT_TRUE (writer->write (ramp (4800)));
        arrive (target);
        const auto before = describeNode (target);

        // finish must refuse rather than rename over whatever arrived.
        EXPECT_FALSE (writer->finish (error)) << refusal;
        EXPECT_TRUE (error.contains (refusal)) << error;
        // The writer is destroyed before the checks, so whatever cleanup it does on destruction
        // has run by the time only the target is expected to remain.
        writer.reset();
        EXPECT_EQ (describeNode (target), before) << refusal;
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << refusal << ": temporary file left";
        ::chmod (target.getFullPathName().toRawUTF8(), 0644);
        target.isDirectory() ? target.deleteRecursively() : target.deleteFile();
    }
}

// A render replacing a file keeps who may read and write it (and, run by root, its owner).
TEST_F (OutputFilesTest, AReplacedFileKeepsItsPermissionBits)
{
    // The set-group-ID (02000) and sticky (01000) bits are included, since a plain copy of the
    // permissions alone would lose them.
    for (const auto mode : { 0640, 0604, 02640, 01640 })   // set-group-ID and sticky bits too
    {
        const auto wav = folder.getChildFile ("bed.wav"), midi = folder.getChildFile ("notes.mid");
        for (const auto& file : { wav, midi })
        {
            ASSERT_TRUE (file.replaceWithText ("an older render"));
            ::chmod (file.getFullPathName().toRawUTF8(), (mode_t) mode);
            // Only root may hand a file to another owner, so ownership is set and checked just
            // when running as root.
            if (::geteuid() == 0)
                ::chown (file.getFullPathName().toRawUTF8(), 65534, 65534);
        }
        juce::String error;
        ASSERT_TRUE (output::writeAudio (wav, ramp (100), 48000.0, false, error)) << error;
        ASSERT_TRUE (output::writeMidi (midi, {}, 120.0, 48000.0, error)) << error;
        for (const auto& file : { wav, midi })
        {
            struct stat node {};
            ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &node), 0);
            EXPECT_EQ (node.st_mode & 07777, (mode_t) mode) << file.getFileName();
            if (::geteuid() == 0)
            {
                EXPECT_EQ (node.st_uid, 65534u) << file.getFileName();
            }
        }
    }
}

// A copy that fails half-way (here: a disk that fills up) leaves the user's plug-in
// folder as it was: the older bundle in place and no half-copied one beside it.
TEST_F (OutputFilesTest, AFailedInstallLeavesNoHalfCopiedBundle)
{
    const auto built = folder.getChildFile ("built"), home = folder.getChildFile ("home");
    const auto bundle = built.getChildFile ("Velloran.lv2");
    const auto older = home.getChildFile (".lv2").getChildFile ("Velloran.lv2");
    ASSERT_TRUE (bundle.createDirectory() && older.createDirectory());
    ASSERT_TRUE (bundle.getChildFile ("a-manifest.ttl").replaceWithText ("small"));
    // A zeroed 1 MiB binary, far above the child's 64 KiB file size limit, while the small
    // manifest fits under it.
    juce::MemoryBlock large (1 << 20, true);
    ASSERT_TRUE (bundle.getChildFile ("z-binary.so").replaceWithData (large.getData(), large.getSize()));
    ASSERT_TRUE (older.getChildFile ("manifest.ttl").replaceWithText ("the older bundle"));

    // The file size limit is set in a forked child, so it cannot affect the test process.
    const auto child = fork();
    if (child == 0)
    {
        const rlimit limit { 1 << 16, 1 << 16 };
        // Writes past 64 KiB raise SIGXFSZ. Ignoring it makes the write fail with an error instead
        // of killing the child, so the install itself must notice and return false.
        setrlimit (RLIMIT_FSIZE, &limit);
        std::signal (SIGXFSZ, SIG_IGN);
        juce::String error;
        _exit (installAs (home, { bundle.getFullPathName() }, built.getChildFile ("drovane-render"), error) ? 0 : 1);
    }
    int status = 0;
    ::waitpid (child, &status, 0);
    // Exit status 1 means the install reported its failure, as opposed to succeeding or dying by a
    // signal.
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 1) << "the install did not fail";

    const auto entries = home.getChildFile (".lv2").findChildFiles (juce::File::findFilesAndDirectories, false, "*");
    // Only the older bundle may be present; on failure, the message names the last entry found,
    // such as a partial copy.
    ASSERT_EQ (entries.size(), 1) << entries[entries.size() - 1].getFileName();
    EXPECT_EQ (older.getChildFile ("manifest.ttl").loadFileAsString(), "the older bundle");
}

// The bundles land in the folders hosts scan for their format, under the user's home.
TEST_F (OutputFilesTest, InstallPutsEachBundleInItsFormatsFolder)
{
    const auto built = folder.getChildFile ("built"), home = folder.getChildFile ("home");
    juce::StringArray bundles;
    for (const auto* name : { "Ostrevo.vst3", "Ostrevo.lv2", "Velloran.vst3", "Velloran.lv2" })
    {
        const auto bundle = built.getChildFile (name);
        ASSERT_TRUE (bundle.getChildFile ("Contents").createDirectory());
        ASSERT_TRUE (bundle.getChildFile ("Contents").getChildFile ("binary").replaceWithText (name));
        bundles.add (bundle.getFullPathName());
    }
    // An older Ostrevo.lv2 is already installed, so the install must replace it, not add a second
    // entry beside it.
    ASSERT_TRUE (home.getChildFile (".lv2").getChildFile ("Ostrevo.lv2").createDirectory()) << "an older copy";

    juce::String error;
    ASSERT_TRUE (installAs (home, bundles, built.getChildFile ("tools").getChildFile ("drovane-render"), error)) << error;

    for (const auto* name : { "Ostrevo.vst3", "Ostrevo.lv2", "Velloran.vst3", "Velloran.lv2" })
    {
        const juce::File bundle (name);
        // The destination folder follows the extension: .vst3 bundles go to ~/.vst3 and everything
        // else here to ~/.lv2.
        const auto place = home.getChildFile (bundle.hasFileExtension ("vst3") ? ".vst3" : ".lv2").getChildFile (name);
        EXPECT_EQ (place.getChildFile ("Contents").getChildFile ("binary").loadFileAsString(), name);
    }
    // Apart from the hidden format folders, nothing else may appear in the home.
    EXPECT_EQ (home.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 0);
    // Two bundles per format folder, so the older Ostrevo.lv2 was replaced rather than duplicated.
    EXPECT_EQ (home.getChildFile (".vst3").getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2);
    EXPECT_EQ (home.getChildFile (".lv2").getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2);
}

// The packaged tool finds the bundles its package put where hosts look, and copies nothing,
// even on a machine that still has the build folder it was made in.
TEST_F (OutputFilesTest, InstallFromAPackageCopiesNothing)
{
    // The tool sits at usr/bin with the bundles under usr/lib/<format>, while the build folder
    // also still holds them.
    const auto built = folder.getChildFile ("built"), prefix = folder.getChildFile ("usr"), home = folder.getChildFile ("home");
    juce::StringArray bundles;
    for (const auto* name : { "Ostrevo.vst3", "Velloran.lv2" })
    {
        // The format is the extension without its dot, such as "vst3" or "lv2", naming the lib
        // subfolder.
        const auto format = juce::String (name).fromLastOccurrenceOf (".", false, false);
        ASSERT_TRUE (built.getChildFile (name).createDirectory());
        ASSERT_TRUE (prefix.getChildFile ("lib").getChildFile (format).getChildFile (name).createDirectory());
        bundles.add (built.getChildFile (name).getFullPathName());
    }
    ASSERT_TRUE (home.createDirectory());

    juce::String error;
    EXPECT_TRUE (installAs (home, bundles, prefix.getChildFile ("bin").getChildFile ("drovane-render"), error)) << error;
    // The home stays empty: no format folder is created and nothing is copied from the build
    // folder.
    EXPECT_EQ (home.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0);
}

TEST_F (OutputFilesTest, MidiFileKeepsEveryEventAtItsTime)
{
    juce::MidiMessageSequence notes;
    // Events at 0 s, 75 ms and 1.2345 s, none of which needs to fall on a beat.
    notes.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100).withTimeStamp (0.0));
    notes.addEvent (juce::MidiMessage::controllerEvent (1, 11, 64).withTimeStamp (0.075));
    notes.addEvent (juce::MidiMessage::noteOff (1, 62).withTimeStamp (1.2345));

    // The times are checked at two tempos, since they must come back the same in seconds whatever
    // tempo the file records.
    for (const auto tempo : { 120.0, 90.0 })
    {
        const auto file = folder.getChildFile ("notes.mid");
        juce::String error;
        ASSERT_TRUE (output::writeMidi (file, notes, tempo, 48000.0, error)) << error;

        juce::MidiFile read;
        juce::FileInputStream stream (file);
        ASSERT_TRUE (read.readFrom (stream));
        // Converting uses the tempo events in the file, so the written tempo and tick times must
        // agree.
        read.convertTimestampTicksToSeconds();
        ASSERT_EQ (read.getNumTracks(), 1);
        std::vector<const juce::MidiMessage*> events;
        // Meta events such as the tempo are skipped, leaving only the three added messages in
        // order.
        for (const auto* holder : *read.getTrack (0))
            if (! holder->message.isMetaEvent())
                events.push_back (&holder->message);
        ASSERT_EQ (events.size(), 3u) << tempo;
        for (size_t i = 0; i < events.size(); ++i)
            EXPECT_NEAR (events[i]->getTimeStamp(), notes.getEventTime ((int) i), 1.0 / 48000.0) << tempo << " " << i;
        EXPECT_TRUE (events[1]->isControllerOfType (11));
    }
}

// Event times become the nearest tick, not the tick before: at 120 BPM and 48 kHz a tick
// is one sample.
TEST_F (OutputFilesTest, MidiEventTimesAreRoundedToTheNearestTick)
{
    // Each pair is an event time in samples and the tick expected after rounding. For example,
    // 1000.6 rounds up to 1001 and 2000.4 rounds down to 2000, whereas truncation would give 1000
    // and 2000.
    const std::pair<double, double> cases[] { { 1000.6, 1001.0 }, { 2000.4, 2000.0 }, { 3000.9, 3001.0 } };
    juce::MidiMessageSequence notes;
    for (const auto& [ticks, expected] : cases)
        notes.addEvent (juce::MidiMessage::controllerEvent (1, 11, 64).withTimeStamp (ticks / 48000.0));

    const auto file = folder.getChildFile ("notes.mid");
    juce::String error;
    ASSERT_TRUE (output::writeMidi (file, notes, 120.0, 48000.0, error)) << error;
    juce::MidiFile read;
    juce::FileInputStream stream (file);
    ASSERT_TRUE (read.readFrom (stream));
    // At 120 BPM a quarter note lasts 0.5 s, so 24000 ticks per quarter is 48000 ticks a second,
    // one tick per sample at 48 kHz.
    ASSERT_EQ (read.getTimeFormat(), 24000);
    std::vector<double> times;
    // Without converting, timestamps stay in ticks, which here are also samples.
    for (const auto* holder : *read.getTrack (0))
        if (holder->message.isController())
            times.push_back (holder->message.getTimeStamp());
    ASSERT_EQ (times.size(), std::size (cases));
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_EQ (times[i], cases[i].second) << cases[i].first;
}

// Each demo pad is a loop: from its last frame into its first the signal bends no more
// than it does anywhere inside the file (second differences), so the seam cannot click.
TEST (DemoPadsTest, EveryPadLoopsWithoutASeam)
{
    // One pad for each of the twelve keys.
    for (int key = 0; key < 12; ++key)
    {
        const auto pad = demo::makePad (key);
        ASSERT_EQ (pad.getNumSamples(), (int) (demo::padSampleRate * demo::padSeconds));
        for (int channel = 0; channel < pad.getNumChannels(); ++channel)
        {
            const auto* samples = pad.getReadPointer (channel);
            const auto last = pad.getNumSamples() - 1;
            float largestBend = 0.0f;
            for (int n = 1; n < last; ++n)
                largestBend = std::max (largestBend, std::abs (samples[n + 1] - 2.0f * samples[n] + samples[n - 1]));
            // The two second differences that straddle the wrap: last-1, last, 0 and last, 0, 1.
            const auto seam = std::max (std::abs (samples[0] - 2.0f * samples[last] + samples[last - 1]),
                                        std::abs (samples[1] - 2.0f * samples[0] + samples[last]));
            // One percent of slack allows for float rounding in the comparison.
            EXPECT_LE (seam, largestBend * 1.01f) << "key " << key << " channel " << channel;
            // Each channel's peak must lie between 0.3 and 1.0: clearly audible, yet below full
            // scale.
            EXPECT_GT (pad.getMagnitude (channel, 0, pad.getNumSamples()), 0.3f);
            EXPECT_LT (pad.getMagnitude (channel, 0, pad.getNumSamples()), 1.0f);
        }
    }
}
} // namespace
