/*
 * Carries out the editor test helpers: snapshots saved as PNG files, message-loop waits until a
 * click or an editor's deletion has happened, pixel counts near a colour, and a check of a zoomed
 * editor against its full-size picture by size, control bounds and tile-by-tile difference after
 * scaling back.
 */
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
    // JUCE's FileOutputStream writes after an existing file's contents, so the old picture is
    // removed first.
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
    // The loop below waits in 5 ms slices, at most 5 s, until the listener has seen the click and
    // the button, if showing, is no longer down; a hidden button's down state is not waited on.
    button.triggerClick();
    // The framework releases a flashed button at its next paint, which a hidden one never gets.
    for (auto waited = 0; (! listener.seen || (button.isDown() && button.isShowing())) && waited < 5000; waited += 5)
        runMessageLoop (5);
    button.removeListener (&listener);
}

void closeHostedEditor (juce::AudioProcessor& processor, juce::AudioProcessorEditor* editor)
{
    // Taken off the screen first so the host's embedding posts no further move messages for it.
    editor->removeFromDesktop();
    bool closed = false;
    // Posted behind the messages already queued, so those arrive before the editor is deleted; the
    // loop below spins until this has run.
    juce::MessageManager::callAsync ([&]
    {
        processor.editorBeingDeleted (editor);
        delete editor;
        closed = true;
    });
    while (! closed)
        runMessageLoop (5);
}

int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    // Clipped to the image, so an area reaching past its edges counts only the pixels that exist.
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
    // Inclusive per channel, alpha included: with tolerance 3, 100 and 103 are close but 100 and
    // 104 are not.
    const auto near = [tolerance] (juce::uint8 x, juce::uint8 y) { return std::abs ((int) x - (int) y) <= tolerance; };

    return near (a.getAlpha(), b.getAlpha()) && near (a.getRed(), b.getRed())
        && near (a.getGreen(), b.getGreen()) && near (a.getBlue(), b.getBlue());
}
testing::AssertionResult showsTheLayoutZoomed (juce::Component& editor, juce::Component& content,
                                               const juce::Image& atFullSize, float zoom, const juce::String& name)
{
    const auto picture = render (editor);
    // Saved before any check, so a failing run still leaves its picture to look at.
    savePicture (picture, name + "-zoom-" + juce::String (juce::roundToInt (zoom * 100.0f)));

    // E.g. an 800 × 500 picture at 125 % expects 1000 × 625.
    const auto expectedSize = atFullSize.getBounds().toFloat().transformedBy (juce::AffineTransform::scale (zoom)).toNearestInt();
    if (picture.getBounds() != expectedSize)
        return testing::AssertionFailure() << "the picture is " << picture.getBounds().toString() << ", not " << expectedSize.toString();

    for (auto* control : content.getChildren())
    {
        // The control's bounds in the editor's coordinates, so any transform between editor and
        // content is included.
        const auto shown = editor.getLocalArea (control, control->getLocalBounds());
        if (control->isVisible() && ! picture.getBounds().contains (shown))
            return testing::AssertionFailure() << control->getName() << " " << control->getComponentID() << " lies outside, at " << shown.toString();
    }

    // Scaled back, text and edges blur a little; a part cropped, moved or drawn at the
    // wrong size differs by far more, in the tiles it covers.
    const auto back = picture.rescaled (atFullSize.getWidth(), atFullSize.getHeight(), juce::Graphics::highResamplingQuality);
    const juce::Image::BitmapData a (back, juce::Image::BitmapData::readOnly), b (atFullSize, juce::Image::BitmapData::readOnly);
    constexpr int tile = 32;
    double difference = 0;
    juce::Point<int> worstTile;

    // Only whole 32-pixel tiles are compared: at a width of 1000, 31 tiles cover 992 pixels and
    // the last 8 columns are skipped.
    for (int top = 0; top + tile <= atFullSize.getHeight(); top += tile)
        for (int left = 0; left + tile <= atFullSize.getWidth(); left += tile)
        {
            double sum = 0;
            for (int y = top; y < top + tile; ++y)
                for (int x = left; x < left + tile; ++x)
                {
                    const auto p = a.getPixelColour (x, y), q = b.getPixelColour (x, y);
                    sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) + std::abs (p.getBlue() - q.getBlue());
                }
            // Mean absolute difference per colour channel, 0 to 255, alpha left out; the largest
            // tile mean and its place are kept.
            if (const auto mean = sum / (3.0 * tile * tile); mean > difference)
            {
                difference = mean;
                worstTile = { left, top };
            }
        }

    std::cout << name << " at " << zoom << ": worst tile " << worstTile.toString() << " differs by " << difference << std::endl;
    if (difference > 30.0)
        return testing::AssertionFailure() << "scaled back to 100 %, the tile at " << worstTile.toString()
                                           << " differs by " << difference << " per channel on average";
    return testing::AssertionSuccess();
}
} // namespace testsupport
