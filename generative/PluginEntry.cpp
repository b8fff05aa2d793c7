// Ostrevo's entry point for the plug-in formats; kept apart from the processor's code
// so that tests and tools can hold Ostrevo and Velloran in one program.
#include "generative/processor/DrovaneV2Processor.h"
#include "shared/DisplayLoss.h"
#include "shared/HeldMessageThreadDeletion.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    drovane::keepHostAliveWhenDisplayEnds();
    return new HeldMessageThreadDeletion<DrovaneV2Processor>();
}
