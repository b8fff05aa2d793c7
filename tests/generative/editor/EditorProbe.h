/*
 * Gives tests direct access to the editor's controls by binding one reference to each of them when
 * the probe is built around an existing editor. The probe owns nothing: every member aliases a
 * member of that editor, so it must not outlive it. Each reference takes its type from the
 * editor's declaration through decltype, so a control whose type changes needs no edit here.
 */
#pragma once

#include "generative/editor/DrovaneV2Editor.h"

// The editor's controls, for tests that look at them or click them as a user would.
struct DrovaneV2EditorProbe
{
    // Only the editor reference is bound here; every other reference comes from its default member
    // initializer, which runs after this one in declaration order.
    explicit DrovaneV2EditorProbe (DrovaneV2Editor& e) : editor (e) {}

    // Must stay the first member declared: the references below read it in their initializers, and
    // members are initialised in declaration order, so any reference declared above it would bind
    // through an unbound reference.
    DrovaneV2Editor& editor;
    // decltype of the member names its exact declared type, and the added & makes this an alias
    // rather than a copy; a new control needs one more line in this same form.
    decltype (DrovaneV2Editor::playButton)& playButton = editor.playButton;
    decltype (DrovaneV2Editor::tabs)& tabs = editor.tabs;
    decltype (DrovaneV2Editor::performancePage)& performancePage = editor.performancePage;
    decltype (DrovaneV2Editor::modulationPage)& modulationPage = editor.modulationPage;
    decltype (DrovaneV2Editor::ccReadouts)& ccReadouts = editor.ccReadouts;
    decltype (DrovaneV2Editor::ccLabels)& ccLabels = editor.ccLabels;
    decltype (DrovaneV2Editor::modulatorDials)& modulatorDials = editor.modulatorDials;
    decltype (DrovaneV2Editor::controlLabels)& controlLabels = editor.controlLabels;
    decltype (DrovaneV2Editor::globalCombos)& globalCombos = editor.globalCombos;
    decltype (DrovaneV2Editor::rootInputLabels)& rootInputLabels = editor.rootInputLabels;
    decltype (DrovaneV2Editor::presetBox)& presetBox = editor.presetBox;
    decltype (DrovaneV2Editor::syncToggle)& syncToggle = editor.syncToggle;
    decltype (DrovaneV2Editor::rootButtons)& rootButtons = editor.rootButtons;
    decltype (DrovaneV2Editor::copyButton)& copyButton = editor.copyButton;
    decltype (DrovaneV2Editor::fadeInSlider)& fadeInSlider = editor.fadeInSlider;
    decltype (DrovaneV2Editor::fadeInLabel)& fadeInLabel = editor.fadeInLabel;
    decltype (DrovaneV2Editor::jumpDial)& jumpDial = editor.jumpDial;
    decltype (DrovaneV2Editor::velocityDial)& velocityDial = editor.velocityDial;
    decltype (DrovaneV2Editor::performanceDials)& performanceDials = editor.performanceDials;
    decltype (DrovaneV2Editor::globalToggles)& globalToggles = editor.globalToggles;
    decltype (DrovaneV2Editor::keyboard)& keyboard = editor.keyboard;
    decltype (DrovaneV2Editor::keyboardViewport)& keyboardViewport = editor.keyboardViewport;
    decltype (DrovaneV2Editor::pitchButtons)& pitchButtons = editor.pitchButtons;
    decltype (DrovaneV2Editor::lockButtons)& lockButtons = editor.lockButtons;
};
