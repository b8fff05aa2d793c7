#pragma once

#include "EditorProbe.h"
#include "tests/support/HeadlessEditor.h"
#include "tests/support/ParameterHelpers.h"

#include <gtest/gtest.h>

// A processor with its editor open, as a host would show it.
struct EditorFixture : testing::Test
{
    DrovaneV2Processor processor;
    std::unique_ptr<DrovaneV2Editor> editor = std::make_unique<DrovaneV2Editor> (processor);
    DrovaneV2EditorProbe ui { *editor };

    void set (const juce::String& id, float plainValue) { testsupport::setPlain (processor.parameters, id, plainValue); }
    float value (const juce::String& id) { return testsupport::plain (processor.parameters, id); }

    /** A click as the framework delivers it: posted, then handled by the message loop. */
    static void click (juce::Button& button) { testsupport::click (button); }
};
