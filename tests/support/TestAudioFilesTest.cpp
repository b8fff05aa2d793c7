#include "tests/support/TestAudioFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

TEST (TemporaryAudioFolderTest, FoldersMadeAtTheSameTimeAreDistinct)
{
    // Test programs run side by side (ctest -j) and each makes its own folder in the
    // same temporary directory: a shared one would see its files overwritten or deleted.
    constexpr int makers = 8;

    for (int round = 0; round < 20; ++round)
    {
        std::atomic<int> waiting { makers };
        std::array<std::unique_ptr<testsupport::TemporaryAudioFolder>, makers> folders;
        std::vector<std::thread> threads;

        for (auto& folder : folders)
            threads.emplace_back ([&waiting, &folder]
            {
                for (--waiting; waiting.load() > 0;) {}

                try
                {
                    folder = std::make_unique<testsupport::TemporaryAudioFolder>();
                }
                catch (const std::exception&)
                {
                    // left empty: reported below
                }
            });

        for (auto& thread : threads)
            thread.join();

        std::set<juce::String> paths;
        for (const auto& folder : folders)
        {
            ASSERT_NE (folder, nullptr) << "round " << round << ": a folder could not be made";
            paths.insert (folder->folder().getFullPathName());
        }

        ASSERT_EQ (paths.size(), (size_t) makers) << "round " << round;
    }
}
