// DrovaneEditor's ways to give it files: the file chooser and files dropped onto the window; message thread.
#include "pads/editor/DrovaneEditor.h"

#include "pads/editor/PadFilesGiven.h"
#include "pads/engine/PadFormats.h"

#include <algorithm>

namespace
{
juce::Array<juce::File> filesOf (const juce::StringArray& paths)
{
    juce::Array<juce::File> files;
    for (const auto& path : paths)
        files.add (juce::File (path));
    return files;
}

bool isSingleFile (const juce::StringArray& paths)
{
    return paths.size() == 1 && ! juce::File (paths[0]).isDirectory();
}
} // namespace

void DrovaneEditor::chooseFile()
{
    report = {};
    chooser = std::make_unique<juce::FileChooser> ("Choose pad audio", juce::File(), drovane::padFilePatterns(),
                                                   true, false, nullptr);

    // A single file goes to the key shown now, whatever is selected when the dialog
    // closes; and the editor may be gone by then.
    const auto key = shownKey;
    fileButton.setEnabled (false);

    constexpr auto dialogFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                               | juce::FileBrowserComponent::canSelectMultipleItems;

    showFileDialog (*chooser, dialogFlags, [editor = juce::Component::SafePointer<DrovaneEditor> (this), key] (const juce::Array<juce::File>& results)
    {
        if (editor != nullptr)
            editor->filesChosen (key, results);
    });
}

void DrovaneEditor::filesChosen (int key, juce::Array<juce::File> results)
{
    results.removeIf ([] (const juce::File& file) { return ! file.existsAsFile(); });

    if (results.size() == 1)
        place (placedOnKey (key, results.getFirst()), false);
    else if (results.size() > 1)
        placeByNameAndSound (results);

    fileButton.setEnabled (true);
    timerCallback();
}

//==============================================================================
bool DrovaneEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    return std::any_of (files.begin(), files.end(), [] (const juce::String& path)
    {
        const juce::File file (path);
        return file.isDirectory() || file.hasFileExtension (drovane::padFileExtensions);
    });
}

void DrovaneEditor::fileDragEnter (const juce::StringArray& files, int x, int y)
{
    // Read once per drag: a folder is listed when it arrives, not at every move.
    keysByName = placePadFiles (filesOf (files)).placedKeys;
    showDropTargets (files, { x, y });
}

void DrovaneEditor::fileDragMove (const juce::StringArray& files, int x, int y)
{
    showDropTargets (files, { x, y });
}

void DrovaneEditor::fileDragExit (const juce::StringArray& files)
{
    keysByName.clear();
    showDropTargets (files, { -1, -1 });
}

void DrovaneEditor::filesDropped (const juce::StringArray& files, int x, int y)
{
    const auto key = keyTakingDrop (files, { x, y });
    keysByName.clear();
    showDropTargets (files, { -1, -1 });

    if (key >= 0)
        place (placedOnKey (key, juce::File (files[0])), true);
    else
        placeByNameAndSound (filesOf (files));

    timerCallback();
}

// One file over a key button goes to that key, over the file button to the selected key.
int DrovaneEditor::keyTakingDrop (const juce::StringArray& files, juce::Point<int> position) const
{
    position = zoom.content.getLocalPoint (this, position);   // where it lies in the layout at 100 %

    if (! isSingleFile (files))
        return -1;

    for (int key = 0; key < DrovaneProcessor::numKeys; ++key)
        if (pads[(size_t) key]->getBounds().contains (position))
            return key;

    return fileButton.getBounds().contains (position) ? shownKey : -1;
}

void DrovaneEditor::showDropTargets (const juce::StringArray& files, juce::Point<int> position)
{
    const auto key = keyTakingDrop (files, position);

    for (int k = 0; k < DrovaneProcessor::numKeys; ++k)
    {
        auto& pad = *pads[(size_t) k];
        const auto takes = key >= 0 ? k == key : std::find (keysByName.begin(), keysByName.end(), k) != keysByName.end();

        if (pad.dropTarget != takes)
        {
            pad.dropTarget = takes;
            pad.repaint();
        }
    }
}

void DrovaneEditor::place (const drovane::Placement& placement, bool reportPlainAssignment)
{
    const auto found = processor.assignFiles (placement.placed.byKey);
    const auto foundAny = std::any_of (found.begin(), found.end(), [] (const juce::File& file) { return file != juce::File(); });

    report = reportPlainAssignment || foundAny ? describePlacement (placement, found) : PlacementReport {};
}

// Files placed by their names and their sound are placed once the job has listened to
// them all; timerCallback takes the result.
void DrovaneEditor::placeByNameAndSound (const juce::Array<juce::File>& files)
{
    report = {};
    placementJob.start (files);
}
