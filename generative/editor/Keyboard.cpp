// DrovaneV2Editor's pitch keyboard (Keyboard, its Emitters and the editor's keys and locks); message thread.
#include "generative/editor/DrovaneV2Editor.h"

namespace
{
// Geometry: 35 white keys of 36 pixels under a 35-pixel strip for the padlocks.
constexpr int whiteKeyWidth = 36, whiteKeyHeight = 102;
// A black key starts 10 pixels left of the next white key's edge, so its 20 pixels straddle the
// boundary; keys start at y 35, below the padlocks at 14 to 33.
constexpr int blackKeyWidth = 20, blackKeyHeight = 65, blackKeyOffset = 10;
constexpr int keyTop = 35;
constexpr int lockWidth = 16, lockHeight = 19, lockTop = 14;
// 35 white keys of 36 pixels give a width of 1260; white keys end at 137, 8 pixels short of the
// 145-pixel height.
constexpr int keyboardWidth = 35 * whiteKeyWidth, keyboardHeight = 145;

// Particles rise from a key's top edge to y 5 and are repainted in that strip only.
constexpr int particleStripTop = 5, particleStripHeight = 30;
// At velocity 127 six particles are born per 950 ms life, one per ring slot: the interval is about
// 158 ms, so the seventh spawn reuses the first slot only once that particle has reached its full
// life.
constexpr int fastestSpawnsPerLife = 6;

// Glow radius, pixels risen over a whole life, and the radius of the brighter core.
struct ParticleSize
{
    float radius, rise, coreRadius;
};

// Slots 1 and 4 of each ring use the large size, the rest the small one.
constexpr ParticleSize smallParticle { 1.55f, 26.9f, 0.9f };
constexpr ParticleSize largeParticle { 1.9f, 26.2f, 1.25f };

const juce::Colour glowColour { 0xff43c6b1 };
const juce::Colour coreColour { 0xff91f5e2 };

// Key colours: sounding, then by colour of key and selection.
const juce::Colour soundingKeyColour { 0xff43c6b1 };
const juce::Colour selectedBlackKeyColour { 0xff456ac3 }, unselectedBlackKeyColour { 0xff20252c };
const juce::Colour selectedWhiteKeyColour { 0xff93aefa }, unselectedWhiteKeyColour { 0xffe0e5e8 };
const juce::Colour keyTextColour { 0xff141d22 };

bool isBlack (int gridIndex) { return juce::MidiMessage::isMidiNoteBlack (drovanev2::gridLowNote + gridIndex); }

juce::String noteName (int gridIndex)
{
    // Sharps and the octave are included, with middle C named C4, so MIDI note 60 reads "C4".
    return juce::MidiMessage::getMidiNoteName (drovanev2::gridLowNote + gridIndex, true, true, 4);
}
} // namespace

//==============================================================================
bool DrovaneV2Editor::Keyboard::Emitter::update (double now, int velocity)
{
    // Faster spawning with harder notes: velocity 64 gives 64 × 6 / 127 ≈ 3.02 spawns per life, an
    // interval of about 314 ms; velocities under about 21 are held at one per life, 950 ms.
    const auto interval = lifeMs / juce::jmax (1.0, velocity * (double) fastestSpawnsPerLife / 127.0);

    // A lastSpawn of 0 means never, so a key that starts sounding spawns on its first tick;
    // velocity 0 spawns nothing while older particles fade out.
    if (velocity > 0 && (lastSpawn <= 0 || now - lastSpawn >= interval))
    {
        const auto drift = (juce::Random::getSystemRandom().nextFloat() - 0.5f) * 16.0f;
        // The ring slot after the last one written is overwritten; next wraps from 5 back to 0.
        particles[next] = { now, drift };
        lastSpawn = now;
        next = (next + 1) % particles.size();
    }

    // The result rests on the last spawn only, not on each slot.
    return isActive (now);
}

bool DrovaneV2Editor::Keyboard::Emitter::isActive (double now) const noexcept
{
    // Every particle was born at or before lastSpawn, so once the newest is a full life old none
    // can still be drawn.
    return lastSpawn > 0 && now - lastSpawn < lifeMs;
}

void DrovaneV2Editor::Keyboard::paintOverChildren (juce::Graphics& g)
{
    const auto now = juce::Time::getMillisecondCounterHiRes();

    for (size_t i = 0; i < emitters.size(); ++i)
    {
        const auto& emitter = emitters[i];
        if (! emitter.isActive (now))
            continue;

        // Emitter i belongs to pitch button i; particles start at the horizontal centre of the
        // key's top edge.
        const auto key = owner->pitchButtons[i].getBounds();
        const auto keyX = (float) (key.getX() + key.getWidth() / 2);
        const auto keyY = (float) key.getY();

        for (size_t slot = 0; slot < emitter.particles.size(); ++slot)
        {
            const auto& particle = emitter.particles[slot];
            // Slots never used (born 0) and particles past their life are skipped.
            if (particle.born <= 0 || now - particle.born >= Emitter::lifeMs)
                continue;

            // Age runs from 0 at birth to just under 1 at the end of the life.
            const auto age = (float) ((now - particle.born) / Emitter::lifeMs);
            const auto& size = (slot == 1 || slot == 4) ? largeParticle : smallParticle;
            // The sideways drift grows to 1.3 times over the life. A small particle over a key at
            // y 35 starts at 33.45 and ends near 6.55, inside the repainted strip from 5 to 35.
            const juce::Point<float> centre { keyX + particle.drift * (1.0f + 0.3f * age),
                                              keyY - size.radius - size.rise * age };
            // At age 0.0625 alpha is 0.5 × 0.9375 ≈ 0.47; it peaks at age 0.125 (0.875) and falls
            // to 0 at the end.
            const auto alpha = juce::jmin (8.0f * age, 1.0f) * (1.0f - age);   // quick fade-in, slow fade-out

            g.setColour (glowColour.withAlpha (alpha * 0.25f));
            g.fillEllipse (juce::Rectangle<float> (size.radius * 2.0f, size.radius * 2.0f).withCentre (centre));
            g.setColour (coreColour.withAlpha (alpha));
            g.fillEllipse (juce::Rectangle<float> (size.coreRadius * 2.0f, size.coreRadius * 2.0f).withCentre (centre));
        }
    }
}

//==============================================================================
void DrovaneV2Editor::buildKeyboard()
{
    for (int i = 0; i < drovanev2::gridSize; ++i)
    {
        const auto note = drovanev2::gridLowNote + i;
        const auto name = noteName (i);

        auto& key = pitchButtons[(size_t) i];
        key.setTitle (name);
        key.setTooltip (name);
        // Only C keys, where the note is a multiple of 12, carry their name as text and the
        // property that draws it at the bottom.
        if (note % 12 == 0)
        {
            key.setButtonText (name);
            key.getProperties().set (FlatLook::octaveLabel, true);
        }
        // A key click toggles that pitch in the processor, then refreshes keys and readouts right
        // away.
        key.onClick = [this, note]
        {
            generativeProcessor.togglePitch (note);
            timerCallback();
        };
        keyboard.addAndMakeVisible (key);

        auto& lock = lockButtons[(size_t) i];
        lock.setTitle ("Lock " + name);
        lock.setTooltip ("Hold " + name + " as a drone");
        lock.onClick = [this, note]
        {
            generativeProcessor.toggleLock (note);
            timerCallback();
        };
        // Locks start hidden; refreshKeys shows one only while its pitch is selected.
        keyboard.addChildComponent (lock);
    }

    // Black keys lie over their white neighbours.
    for (int i = 0; i < drovanev2::gridSize; ++i)
        if (isBlack (i))
            pitchButtons[(size_t) i].toFront (false);
}

void DrovaneV2Editor::layoutKeyboard()
{
    keyboard.setSize (keyboardWidth, keyboardHeight);

    // Counts white keys so far: a white key starts at 36 × that count, a black key 10 pixels
    // before the next white key, e.g. if the grid starts on C, C# spans 26 to 46.
    int whiteKeysBefore = 0;
    for (int i = 0; i < drovanev2::gridSize; ++i)
    {
        const auto x = whiteKeyWidth * whiteKeysBefore;
        const auto key = isBlack (i) ? juce::Rectangle<int> (x - blackKeyOffset, keyTop, blackKeyWidth, blackKeyHeight)
                                     : juce::Rectangle<int> (x, keyTop, whiteKeyWidth, whiteKeyHeight);
        if (! isBlack (i))
            ++whiteKeysBefore;

        pitchButtons[(size_t) i].setBounds (key);
        // Each padlock is centred over its key: a key centred at 36 puts the 16-pixel lock at x
        // 28.
        lockButtons[(size_t) i].setBounds (key.getX() + key.getWidth() / 2 - lockWidth / 2, lockTop, lockWidth, lockHeight);
    }
}

void DrovaneV2Editor::refreshKeys()
{
    // Bit i of these masks stands for grid index i, matching the bit built below.
    const auto selected = generativeProcessor.selectedPitches();
    const auto locked = generativeProcessor.lockedPitches();
    const auto now = juce::Time::getMillisecondCounterHiRes();
    bool anyParticles = false;

    for (size_t i = 0; i < pitchButtons.size(); ++i)
    {
        const auto velocity = generativeProcessor.publishedVelocities[i].load();
        // update runs first so every emitter ticks on each pass even once anyParticles is true;
        // written the other way round, short-circuiting would skip the later keys.
        anyParticles = keyboard.emitters[i].update (now, velocity) || anyParticles;

        const auto bit = std::uint64_t { 1 } << i;
        const auto isSelected = (selected & bit) != 0;
        lockButtons[i].setVisible (isSelected);
        lockButtons[i].setToggleState ((locked & bit) != 0, juce::dontSendNotification);

        // A sounding key shows the sounding colour whatever its selection; otherwise colour
        // depends on black or white and on selection.
        const auto colour = velocity > 0 ? soundingKeyColour
                          : isBlack ((int) i) ? (isSelected ? selectedBlackKeyColour : unselectedBlackKeyColour)
                                              : (isSelected ? selectedWhiteKeyColour : unselectedWhiteKeyColour);
        pitchButtons[i].setColour (juce::TextButton::buttonColourId, colour);
        pitchButtons[i].setColour (juce::TextButton::textColourOffId, keyTextColour);
    }

    // One more repaint after the last active tick clears the final frame.
    if (anyParticles || keyboard.particlesShown)
        keyboard.repaint (0, particleStripTop, keyboard.getWidth(), particleStripHeight);
    // Remembered so that the tick after the last active one still repaints the strip once.
    keyboard.particlesShown = anyParticles;
}
