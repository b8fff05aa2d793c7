// Saved-state reading and writing shared by both plug-ins' state code; message thread.
#include "SavedState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace
{
// The framework's parser loops forever on a processing instruction followed by text inside an
// element. The only one a saved state has is the declaration in front.
bool isParserSafe (std::string_view text)
{
    const auto start = text.find_first_not_of (" \t\r\n");
    if (start != std::string_view::npos && text.substr (start, 5) == "<?xml")
    {
        const auto declarationEnd = text.find ("?>", start);
        if (declarationEnd == std::string_view::npos)
            return false;
        text.remove_prefix (declarationEnd + 2);
    }

    return text.find ("<?") == std::string_view::npos;
}

// Well-formed XML names each attribute once per element. The framework's parser lets a
// repeat through, and its tree would then read one copy and save the other.
bool hasUniqueAttributes (const juce::XmlElement& root)
{
    std::vector<const juce::XmlElement*> pending { &root };

    while (! pending.empty())
    {
        const auto* element = pending.back();
        pending.pop_back();

        juce::StringArray names;
        for (int i = 0; i < element->getNumAttributes(); ++i)
            names.add (element->getAttributeName (i));
        names.sort (false);

        for (int i = 1; i < names.size(); ++i)
            if (names[i] == names[i - 1])
                return false;

        for (const auto* child : element->getChildIterator())
            pending.push_back (child);
    }

    return true;
}

// Well-formed UTF-8 only. The framework's own check lets overlong forms, surrogates and
// stray continuation bytes through; its parser then reads them as characters that the
// next save writes out in a form no reader accepts, and the project could not reopen.
bool isWellFormedUtf8 (std::string_view text)
{
    for (size_t i = 0; i < text.size();)
    {
        const auto lead = (unsigned char) text[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // The range of the first continuation byte rules out overlong forms, surrogates
        // and code points above U+10FFFF; the others are plain continuations.
        int extra = 0;
        unsigned char low = 0x80, high = 0xbf;

        if (lead >= 0xc2 && lead <= 0xdf)      extra = 1;
        else if (lead == 0xe0)                 { extra = 2; low = 0xa0; }
        else if (lead == 0xed)                 { extra = 2; high = 0x9f; }
        else if (lead >= 0xe1 && lead <= 0xef) extra = 2;
        else if (lead == 0xf0)                 { extra = 3; low = 0x90; }
        else if (lead == 0xf4)                 { extra = 3; high = 0x8f; }
        else if (lead >= 0xf1 && lead <= 0xf3) extra = 3;
        else                                   return false;

        if (text.size() - i <= (size_t) extra)
            return false;

        for (int k = 1; k <= extra; ++k)
        {
            const auto next = (unsigned char) text[i + (size_t) k];
            if (next < low || next > high)
                return false;
            low = 0x80;
            high = 0xbf;
        }

        i += (size_t) extra + 1;
    }

    return true;
}

} // namespace

namespace drovane
{
std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes)
{
    constexpr int headerSize = 8;   // magic number, then the text's length

    if (data == nullptr || sizeInBytes <= headerSize)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    const auto textLength = juce::jmin (sizeInBytes - headerSize, (int) juce::ByteOrder::littleEndianInt (bytes + 4));

    if (textLength <= 0)
        return {};

    const auto* textStart = bytes + headerSize;
    const std::string_view text (textStart, (size_t) (std::find (textStart, textStart + textLength, '\0') - textStart));
    if (! isWellFormedUtf8 (text) || ! isParserSafe (text))
        return {};

    auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
    return xml != nullptr && hasUniqueAttributes (*xml) ? std::move (xml) : nullptr;
}

juce::ValueTree readStateTree (const void* data, int sizeInBytes, const juce::Identifier& expectedType)
{
    // The tag is compared exactly: the framework's own check ignores letter case, and the
    // tree would then carry the foreign spelling into every later save.
    const auto xml = readStateXml (data, sizeInBytes);
    if (xml == nullptr || xml->getTagName() != expectedType.toString())
        return {};

    return juce::ValueTree::fromXml (*xml);
}

void restoreParameters (juce::AudioProcessorValueTreeState& parameters, const juce::ValueTree& tree)
{
    parameters.replaceState (tree);

    // The framework leaves alone a parameter whose value already rounds to the restored one:
    // a button a host had set to 0.527 would still read 0.527 where "on" was restored. Its
    // tree holds the restored value, so setting it exactly calls no listener, only the host.
    for (auto* parameter : parameters.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (const auto* restored = parameters.getRawParameterValue (ranged->getParameterID()))
                if (const auto value = ranged->convertTo0to1 (restored->load()); ranged->getValue() != value)
                    ranged->setValueNotifyingHost (value);
}

void writeStateTree (const juce::ValueTree& tree, juce::MemoryBlock& destData)
{
    if (const auto xml = tree.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

void appendParam (juce::ValueTree& tree, const juce::String& id, int value)
{
    juce::ValueTree child ("PARAM");
    child.setProperty ("id", id, nullptr);
    child.setProperty ("value", value, nullptr);
    tree.appendChild (child, nullptr);
}

void setParam (juce::ValueTree& tree, const juce::String& id, int value)
{
    auto child = tree.getChildWithProperty ("id", id);

    if (child.isValid())
        child.setProperty ("value", value, nullptr);
    else
        appendParam (tree, id, value);
}
} // namespace drovane
