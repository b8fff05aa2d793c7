#pragma once

#include "pads/editor/DrovaneEditor.h"
#include "shared/PluginHeader.h"
#include "tests/pads/ProcessorProbe.h"
#include "tests/support/HeadlessEditor.h"
#include "tests/support/TestAudioFiles.h"

#include <gtest/gtest.h>

#include <stdexcept>

// A processor with its editor open in a window, as a host shows it, and ways to
// reach the editor's controls by their component IDs.
class EditorTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { testsupport::ignoreXErrors(); }

    EditorTest()
    {
        // On screen as in a host, so the editor paints and buttons release their flash.
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    ~EditorTest() override { closeEditor(); }

    void closeEditor()
    {
        if (editor != nullptr)
        {
            processor.editorBeingDeleted (editor.get());
            editor.reset();
        }
    }

    template <typename ComponentType>
    ComponentType& child (const juce::String& componentID) const
    {
        auto* found = dynamic_cast<ComponentType*> (editor->zoom.content.findChildWithID (componentID));

        if (found == nullptr)
            throw std::runtime_error ("no control " + componentID.toStdString());

        return *found;
    }

    /** A click as the user makes it, through the button and the messages it posts. */
    void click (const juce::String& componentID) const { testsupport::click (child<juce::Button> (componentID)); }

    /** Runs the window's messages until it has listened to the files it was given and
        placed them, as its timer does. */
    void waitWhileListening() const
    {
        while (child<juce::Button> ("assignAudio").getButtonText().startsWith ("Listening"))
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    /** Assigns a short WAV to a key and waits for the loader. */
    juce::String assign (int key, const juce::String& fileName)
    {
        return probe.load (key, audioFolder.write (fileName, {}));
    }

    /** Assigns a file that is no audio at all and waits for the loader to refuse it. */
    juce::String assignBroken (int key, const juce::String& fileName)
    {
        const auto file = audioFolder.path (fileName);
        file.replaceWithText ("not audio");
        return probe.load (key, file);
    }

    /** Waits until the loader has filled a key from that source, or taken its fill away
        for nothing, and shows it. */
    void waitForFill (int key, std::optional<keyfill::Source> source)
    {
        ASSERT_TRUE (probe.waitFor ([&] { return probe.isFilledFrom (key, source); })) << "key " << key;
        editor->timerCallback();
    }

    DrovaneProcessor processor;
    ProcessorProbe probe { processor };
    testsupport::TemporaryAudioFolder audioFolder;
    std::unique_ptr<DrovaneEditor> editor { dynamic_cast<DrovaneEditor*> (processor.createEditorIfNeeded()) };
};
