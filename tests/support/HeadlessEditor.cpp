#include "tests/support/HeadlessEditor.h"
#include "tests/support/QuietXErrors.h"

namespace testsupport
{
void ignoreXErrors()
{
   #if JUCE_LINUX || JUCE_BSD
    installQuietXErrorHandler();
   #endif
}

juce::Image render (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

juce::File savePicture (const juce::Image& image, const juce::String& name)
{
    const juce::File folder (DROVANE_TEST_PICTURES);
    folder.createDirectory();

    auto file = folder.getChildFile (name + ".png");
    file.deleteFile();

    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return file;
}

void runMessageLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

void click (juce::Button& button)
{
    struct ClickSeen : juce::Button::Listener
    {
        bool seen = false;
        void buttonClicked (juce::Button*) override { seen = true; }
    } listener;

    button.addListener (&listener);
    button.triggerClick();
    // The framework releases a flashed button at its next paint, which a hidden one never gets.
    for (auto waited = 0; (! listener.seen || (button.isDown() && button.isShowing())) && waited < 5000; waited += 5)
        runMessageLoop (5);
    button.removeListener (&listener);
}

int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    area = area.getIntersection (image.getBounds());
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (coloursClose (pixels.getPixelColour (x, y), colour, tolerance))
                ++count;

    return count;
}

bool coloursClose (juce::Colour a, juce::Colour b, int tolerance)
{
    const auto near = [tolerance] (juce::uint8 x, juce::uint8 y) { return std::abs ((int) x - (int) y) <= tolerance; };

    return near (a.getAlpha(), b.getAlpha()) && near (a.getRed(), b.getRed())
        && near (a.getGreen(), b.getGreen()) && near (a.getBlue(), b.getBlue());
}
} // namespace testsupport
