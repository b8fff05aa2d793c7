// session_state: edits a plug-in's own saved state inside an Ardour session, as a
// project reopened with other pad files would hold it. Ardour keeps a VST3's state as
// base64 of a preset stream ("VST3" header, the component's bytes, a chunk list) and a
// JUCE LV2 plug-in's as the framework's own base64 text of the plug-in's bytes.
//   session_state <vst3|lv2> <saved text> [file<key>=<path> | selectedKey=<key> | <parameter id>=<value> ...]
// prints the edited text, written as the plug-in writes its state; with no edits it
// prints the state's XML instead. The saved text "new" (LV2 only) starts from a state
// with no files and every parameter at its default, for hosts loaded with a state of ours.
#include "pads/processor/PadState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>

namespace
{
constexpr int headerSize = 48;   // "VST3", version, 32-character class id, list offset

juce::MemoryBlock pluginBytes (const juce::String& format, const juce::String& text, juce::MemoryBlock& header)
{
    juce::MemoryBlock bytes;
    if (format == "lv2")
    {
        bytes.fromBase64Encoding (text);
        return bytes;
    }
    juce::MemoryOutputStream decoded;
    juce::Base64::convertFromBase64 (decoded, text);
    const auto stream = decoded.getMemoryBlock();
    if (stream.getSize() < headerSize || stream.toString().substring (0, 4) != "VST3")
        return {};
    header.replaceAll (stream.getData(), headerSize);
    const auto listOffset = (size_t) juce::ByteOrder::littleEndianInt64 (static_cast<const char*> (stream.getData()) + 40);
    if (listOffset > stream.getSize())
        return {};
    bytes.replaceAll (static_cast<const char*> (stream.getData()) + headerSize, listOffset - headerSize);
    return bytes;
}

juce::String savedText (const juce::String& format, const juce::MemoryBlock& bytes, juce::MemoryBlock header)
{
    if (format == "lv2")
        return bytes.toBase64Encoding();

    juce::MemoryOutputStream stream;
    const auto listOffset = (juce::int64) (headerSize + bytes.getSize());
    stream.write (header.getData(), 40);
    stream.writeInt64 (listOffset);
    stream.write (bytes.getData(), bytes.getSize());
    stream.write ("List", 4);
    stream.writeInt (1);
    stream.write ("Comp", 4);
    stream.writeInt64 (headerSize);
    stream.writeInt64 ((juce::int64) bytes.getSize());
    return juce::Base64::toBase64 (stream.getData(), stream.getDataSize());
}
void setParameter (PadState& state, const juce::String& id, double value)
{
    if (! state.parameters.isValid())
        state.parameters = juce::ValueTree (PadState::parametersType);
    auto parameter = state.parameters.getChildWithProperty ("id", id);
    if (! parameter.isValid())
    {
        parameter = juce::ValueTree ("PARAM");
        parameter.setProperty ("id", id, nullptr);
        state.parameters.appendChild (parameter, nullptr);
    }
    parameter.setProperty ("value", value, nullptr);
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc < 3)
    {
        std::cerr << "usage: session_state <vst3|lv2> <saved text> [file<key>=<path> | selectedKey=<key> ...]\n";
        return 2;
    }
    const juce::String format (argv[1]);
    juce::MemoryBlock header;
    auto bytes = pluginBytes (format, juce::String (argv[2]).trim(), header);
    if (format == "lv2" && juce::String (argv[2]) == "new")
        writePadState ({}, bytes);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (bytes.getData(), (int) bytes.getSize());
    if (xml == nullptr)
    {
        std::cerr << "session_state: no plug-in state in the " << format << " text\n";
        return 1;
    }
    if (argc == 3)
    {
        std::cout << xml->toString().toStdString();
        return 0;
    }
    auto state = readPadState (bytes.getData(), (int) bytes.getSize());
    if (! state.has_value())
    {
        std::cerr << "session_state: the " << format << " text holds no Velloran state\n";
        return 1;
    }
    for (int i = 3; i < argc; ++i)
    {
        const juce::String assignment (argv[i]);
        const auto name = assignment.upToFirstOccurrenceOf ("=", false, false);
        const auto value = assignment.fromFirstOccurrenceOf ("=", false, false);
        const auto key = name.fromFirstOccurrenceOf ("file", false, false).getIntValue();
        if (name == "selectedKey")
            state->selectedKey = value.getIntValue();
        else if (name.startsWith ("file") && PadPlayer::isKey (key))
            state->files[(size_t) key] = juce::File (value);
        else if (name.isNotEmpty() && value.containsOnly ("0123456789.-"))
            setParameter (*state, name, value.getDoubleValue());
        else
        {
            std::cerr << "session_state: cannot set " << name << "\n";
            return 2;
        }
    }
    juce::MemoryBlock edited;
    writePadState (*state, edited);
    std::cout << savedText (format, edited, header);
    return 0;
}
