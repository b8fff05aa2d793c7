// Velloran's entry point for the plug-in formats; kept apart from the processor's code
// so that tests and tools can hold Velloran and Ostrevo in one program.
#include "pads/processor/DrovaneProcessor.h"
#include "shared/DisplayLoss.h"
#include "shared/HeldMessageThreadDeletion.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    drovane::keepHostAliveWhenDisplayEnds();
    return new HeldMessageThreadDeletion<DrovaneProcessor>();
}
