// A standalone app's settings file (~/.config/<name>.settings), as the framework's
// standalone holder keeps it: the plug-in's saved state and the audio set-up.
//
//   standalone_settings write <settings> <device type> <output device> [<state.xml>]
//   standalone_settings state <settings>     the plug-in's saved state, as XML
//   standalone_settings audio <settings>     the saved audio set-up, as XML
#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>

namespace
{
juce::PropertiesFile open (const juce::File& file)
{
    // Opens with default options, loading the values already saved when the file exists.
    return juce::PropertiesFile (file, {});
}

bool write (const juce::File& settingsFile, const juce::String& deviceType, const juce::String& outputDevice,
            const juce::File& stateFile)
{
    auto settings = open (settingsFile);

    // Names the device type and output device; the input device name is set empty.
    juce::XmlElement audio ("DEVICESETUP");
    audio.setAttribute ("deviceType", deviceType);
    audio.setAttribute ("audioOutputDeviceName", outputDevice);
    audio.setAttribute ("audioInputDeviceName", "");
    // Stored as XML under audioSetup, beside any other values the file already held.
    settings.setValue ("audioSetup", &audio);

    if (stateFile != juce::File())
    {
        const auto state = juce::parseXML (stateFile);
        // A state file that does not parse as XML makes the command fail before save is called.
        if (state == nullptr)
            return false;

        juce::MemoryBlock data;
        // copyXmlToBinary gives the binary form a processor's state uses, which is then kept as
        // base64 text under filterState.
        juce::AudioProcessor::copyXmlToBinary (*state, data);
        settings.setValue ("filterState", data.toBase64Encoding());
    }
    return settings.save();
}

std::unique_ptr<juce::XmlElement> savedState (const juce::File& settingsFile)
{
    juce::MemoryBlock data;
    // Fails when filterState is not valid base64; getXmlFromBinary gives null itself when the data
    // holds no XML.
    if (! data.fromBase64Encoding (open (settingsFile).getValue ("filterState")))
        return nullptr;
    return juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize());
}

bool print (std::unique_ptr<juce::XmlElement> xml)
{
    if (xml == nullptr)
        return false;
    auto format = juce::XmlElement::TextFormat().withoutHeader();
    // No XML header and Unix line ends, so the printed text is the same on any platform.
    format.newLineChars = "\n";
    std::cout << xml->toString (format);
    return true;
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::String command (argc > 1 ? argv[1] : "");
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    // Resolved from the working directory before the command is checked; the usage path ignores
    // it.
    const auto settings = cwd.getChildFile (argc > 2 ? argv[2] : "");
    if (command == "write" && (argc == 5 || argc == 6))
        return write (settings, argv[3], argv[4], argc == 6 ? cwd.getChildFile (argv[5]) : juce::File()) ? 0 : 1;
    if (command == "state" && argc == 3)
        return print (savedState (settings)) ? 0 : 1;
    if (command == "audio" && argc == 3)
        return print (open (settings).getXmlValue ("audioSetup")) ? 0 : 1;
    std::cerr << "usage: standalone_settings write <settings> <device type> <output device> [<state.xml>]\n"
                 "       standalone_settings state|audio <settings>\n";
    return 2;
}
