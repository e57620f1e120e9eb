/*
 * Builds and drives the plug-in window. The constructor creates the frame controls, wires their
 * callbacks to the processor, registers every component for scaling and for the static layer, then
 * sizes the window to the screen and starts a 24 Hz timer. Pages switch through showPage, which
 * toggles the page buttons, refreshes the Melody Lab panel or browser and reruns resized. resized
 * recomputes the scale, lays out the frame in canvas units, has ParameterControls place the page's
 * controls and applies one scale transform to every registered component. The timer polls the
 * processor's melody flag, output peak, program number and change counter to keep the toggle,
 * enabling, meter, control values and preset boxes in step.
 */
#include "editor/PluginEditor.h"
#include "editor/FrameRules.h"
#include "editor/Palette.h"
#include "sounds/FactoryBank.h"

#include <BinaryData.h>

namespace
{
using juce::Rectangle;

// Frame controls on the canvas.
const Rectangle<int> sizeBoxArea { 24, 72, 160, 30 };
// Rectangles are x, y, width, height in canvas units; the scale transform set in resized maps them
// to window pixels, so these never change with the window size.
const Rectangle<int> savePatchArea { 782, 20, 145, 30 };
const Rectangle<int> loadPatchArea { 939, 20, 153, 30 };
const Rectangle<int> categoryBoxArea { 24, 105, 186, 34 };
const Rectangle<int> previousArea { 220, 105, 30, 34 };
const Rectangle<int> presetBoxArea { 260, 105, 672, 34 };
const Rectangle<int> nextArea { 942, 105, 30, 34 };
const Rectangle<int> panicArea { 988, 105, 108, 34 };
const Rectangle<int> statusArea { 24, 139, 1072, 14 };
const Rectangle<int> melodyOnArea { 566, 490, 154, 25 };
const Rectangle<int> keyboardArea { 24, 779, 1072, 65 };
const Rectangle<int> panelArea { 24, 153, 1072, 539 }; // the Melody Lab panel and the preset browser

// The page buttons, left to right from x 220, 126 apart.
constexpr EditorPage pageOrder[] { EditorPage::sound,   EditorPage::movement,  EditorPage::design, EditorPage::modEnv,
                                   EditorPage::effects, EditorPage::melodyLab, EditorPage::browser };
// Position 0 gives x 220 and position 6 (BROWSER) gives 220 + 756 = 976, so the last 116-wide
// button ends at 1092.
Rectangle<int> pageButtonArea (int position)
{
    return { 220 + 126 * position, 72, 116, 30 };
}

// Each tick the meter shows the larger of the new peak and 0.86 times the last value, so at 24
// ticks a second a level of 1.0 with no new peak falls to about 0.30 after 8 ticks, a third of a
// second.
constexpr float refreshHz = 24.0f;
constexpr float meterFall = 0.86f; // per timer tick

const char* const melodyOnTip =
    "ON plays the Melody Lab grid through the shared arp. OFF plays normal MIDI keys. Edit notes in MELODY LAB.";
} // namespace

KelvaneEditor::KelvaneEditor (KelvaneProcessor& p) : juce::AudioProcessorEditor (p), processor (p)
{
    setLookAndFeel (&look);
    setSize (frame::canvasWidth, frame::canvasHeight);

    // Id 1 is fit-to-screen and percent entry i gets id i + 2, which sizeChosen maps back by
    // subtracting 2.
    sizeBox.addItem ("SIZE / FIT SCREEN", 1);
    for (int i = 0; i < (int) std::size (frame::sizePercents); ++i)
        sizeBox.addItem ("SIZE / " + juce::String (frame::sizePercents[i]) + "%", i + 2);
    logo = juce::ImageCache::getFromMemory (BrandData::Logo_png, BrandData::Logo_pngSize);
    logoArea = frame::visibleArea (logo);
    // logoVisible is cut only when visibleArea finds a non-empty part, so otherwise it stays a
    // null image.
    if (! logoArea.isEmpty())
        logoVisible = logo.getClippedImage (logoArea);
    categoryBox.addItem ("All sounds", frame::allSoundsId);
    // One entry per whole block of soundsPerCategory presets, named from the block's first preset
    // and given id block + 2.
    for (int c = 0; c < kv::numPresets / frame::soundsPerCategory; ++c)
        categoryBox.addItem (kv::presets()[(size_t) (c * frame::soundsPerCategory)].category, c + 2);
    // Asynchronous, so categoryChanged runs later from the message loop, not during construction.
    categoryBox.setSelectedId (frame::allSoundsId, juce::sendNotificationAsync);

    sizeBox.setComponentID (sizeBoxId);
    categoryBox.setComponentID (categoryBoxId);
    presetBox.setComponentID (presetBoxId);
    statusLine.setComponentID (statusLineId);
    sizeBox.onChange = [this] { sizeChosen(); };
    categoryBox.onChange = [this] { categoryChanged(); };
    presetBox.onChange = [this] {
        // Item ids are program + 1 because a ComboBox id of 0 means no selection; a box with
        // nothing selected loads nothing.
        if (presetBox.getSelectedId() > 0)
            processor.setCurrentProgram (presetBox.getSelectedId() - 1);
    };
    previousButton.onClick = [this] { stepPreset (-1); };
    nextButton.onClick = [this] { stepPreset (+1); };
    panicButton.onClick = [this] {
        // Channel 0 releases held keys on all channels; the melody stops and the reset flag is
        // left for the processor to act on.
        processor.keyboardState.allNotesOff (0);
        processor.melodyPlaying = false;
        processor.resetRequested = true;
    };
    melodyOnToggle.setTooltip (melodyOnTip);
    melodyOnToggle.onClick = [this] { processor.setMelodyPlaying (melodyOnToggle.getToggleState()); };
    savePatchButton.onClick = [this] { choosePatch (true); };
    loadPatchButton.onClick = [this] { choosePatch (false); };
    for (auto shown : pageOrder)
        pageButton (shown)->onClick = [this, shown] { showPage (shown); };

    for (juce::Component* c : std::initializer_list<juce::Component*> { &modButton, &effectsButton, &categoryBox, &presetBox, &sizeBox,
                                                                        &previousButton, &nextButton, &panicButton, &keyboard, &soundButton,
                                                                        &movementButton, &designButton, &melodyLabButton, &melodyOnToggle,
                                                                        &browserButton, &savePatchButton, &loadPatchButton, &statusLine })
        addAndMakeVisible (c);
    statusLine.setColour (juce::Label::textColourId, juce::Colour (palette::muted));
    statusLine.setFont (juce::Font (11.0f));
    // Keys from MIDI note 24 to 96 can be played; the visible strip starts at note 36 with 23-unit
    // keys.
    keyboard.setAvailableRange (24, 96);
    keyboard.setLowestVisibleKey (36);
    keyboard.setKeyWidth (23.0f);
    keyboard.setColour (juce::MidiKeyboardComponent::whiteNoteColourId, juce::Colour (0xffbec9c8));
    keyboard.setColour (juce::MidiKeyboardComponent::blackNoteColourId, juce::Colour (palette::bg));
    keyboard.setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, juce::Colour (palette::accent).withAlpha (0.7f));

    // Until this exists resized returns at once, so the setSize at the top laid nothing out;
    // fitScreen below is the first real layout.
    controls = std::make_unique<ParameterControls> (processor, *this);
    addAndMakeVisible (waveEditor);
    waveScan.connect (waveEditor, *this);

    // Every component in this list receives the scale transform in resized, so its bounds stay in
    // canvas units.
    scaled = { &melodyOnToggle,  &modButton,     &effectsButton,   &waveEditor,      &sizeBox,     &categoryBox,    &presetBox,
               &previousButton,  &nextButton,    &panicButton,     &keyboard,        &soundButton, &movementButton, &designButton,
               &melodyLabButton, &browserButton, &savePatchButton, &loadPatchButton, &statusLine };
    // The Melody Lab panel and the preset browser join the list here, after the status line.
    melodyPanel.setComponentID (melodyPanelId);
    // Both panels are added hidden; resized shows each one only on its own page.
    addChildComponent (melodyPanel);
    scaled.push_back (&melodyPanel);
    addChildComponent (browser);
    scaled.push_back (&browser);
    // The parameter controls are appended after the frame components and the two panels.
    controls->collectScaled (scaled);

    // Everything but the knobs, the macro sliders and the pages' own panels draws from the
    // static layer; waveEditor draws nothing.
    std::vector<juce::Component*> baked { &melodyOnToggle,  &modButton,       &effectsButton, &sizeBox,         &categoryBox,
                                          &presetBox,       &previousButton,  &nextButton,    &panicButton,     &keyboard,
                                          &soundButton,     &movementButton,  &designButton,  &melodyLabButton, &browserButton,
                                          &savePatchButton, &loadPatchButton, &statusLine };
    // Each listed component is registered with staticLayer, which resized invalidates in full on
    // every layout.
    controls->collectStatic (baked);
    for (auto* c : baked)
        staticLayer.bake (*c);

    setResizable (true, true);
    // Limits are the canvas size times minScale and maxScale, rounded, and the fixed aspect ratio
    // keeps any drag a uniform scale.
    setResizeLimits (juce::roundToInt (frame::canvasWidth * frame::minScale), juce::roundToInt (frame::canvasHeight * frame::minScale),
                     juce::roundToInt (frame::canvasWidth * frame::maxScale), juce::roundToInt (frame::canvasHeight * frame::maxScale));
    getConstrainer()->setFixedAspectRatio ((double) frame::canvasWidth / frame::canvasHeight);
    fitScreen();

    // Every parameter page once, so every control carries its component ID from the start.
    for (auto first : { EditorPage::modEnv, EditorPage::effects, EditorPage::design, EditorPage::movement, EditorPage::sound })
        showPage (first);

    // Both values are taken before the first tick so the timer does not treat the current program
    // or change count as new; the direct timerCallback fills the toggle, enabling and meter at
    // once.
    lastProgram = processor.currentProgram;
    lastUnreportedChanges = processor.unreportedValueChanges;
    refreshPresets();
    timerCallback();
    startTimerHz ((int) refreshHz);
}

KelvaneEditor::~KelvaneEditor()
{
    // The wave scan ends and the timer stops first, so no tick reaches controls after it is reset.
    waveScan.end();
    stopTimer();
    // The editor is detached from the member look before the members are destroyed.
    setLookAndFeel (nullptr);
    controls.reset(); // its attachments go before its controls
}

// ---- page model --------------------------------------------------------------------

juce::TextButton* KelvaneEditor::pageButton (EditorPage shown)
{
    // The array is indexed by the EditorPage value, so its order must follow the enum's values,
    // the same order as pageOrder.
    juce::TextButton* const buttons[] { &soundButton,   &movementButton,  &designButton, &modButton,
                                        &effectsButton, &melodyLabButton, &browserButton };
    return buttons[(int) shown];
}

void KelvaneEditor::showMovementPage (bool movement)
{
    showPage (movement ? EditorPage::movement : EditorPage::sound);
}
void KelvaneEditor::showDesignPage()
{
    showPage (EditorPage::design);
}
void KelvaneEditor::showModPage()
{
    showPage (EditorPage::modEnv);
}
void KelvaneEditor::showEffectsPage()
{
    showPage (EditorPage::effects);
}
void KelvaneEditor::showMelodyPage()
{
    showPage (EditorPage::melodyLab);
}
void KelvaneEditor::showBrowserPage()
{
    showPage (EditorPage::browser);
}

void KelvaneEditor::showPage (EditorPage shown)
{
    // Only the chosen page's button is toggled on; dontSendNotification keeps any click callback
    // from firing.
    page = shown;
    for (auto p : pageOrder)
        pageButton (p)->setToggleState (p == page, juce::dontSendNotification);
    // The Melody Lab panel and the preset browser refresh here, before the layout.
    if (page == EditorPage::melodyLab)
        melodyPanel.refresh();
    if (page == EditorPage::browser)
        browser.refresh();
    // resized sets the layout and visibility for the new page; repaint redraws its painted groups.
    resized();
    repaint();
}

bool KelvaneEditor::onParameterPage() const noexcept
{
    // The five remaining pages count as parameter pages, the only ones that show the wave editor.
    return page != EditorPage::melodyLab && page != EditorPage::browser;
}

// ---- layout ------------------------------------------------------------------------

void KelvaneEditor::layoutFrame()
{
    sizeBox.setBounds (sizeBoxArea);
    savePatchButton.setBounds (savePatchArea);
    loadPatchButton.setBounds (loadPatchArea);
    categoryBox.setBounds (categoryBoxArea);
    previousButton.setBounds (previousArea);
    presetBox.setBounds (presetBoxArea);
    nextButton.setBounds (nextArea);
    panicButton.setBounds (panicArea);
    statusLine.setBounds (statusArea);
    melodyOnToggle.setBounds (melodyOnArea);
    keyboard.setBounds (keyboardArea);
    for (int i = 0; i < (int) std::size (pageOrder); ++i)
        pageButton (pageOrder[i])->setBounds (pageButtonArea (i));
    waveEditor.setBounds (WaveEditor::canvasBounds());
    // Both panels share panelArea; resized keeps at most one of them visible.
    melodyPanel.setBounds (panelArea);
    browser.setBounds (panelArea);
}

void KelvaneEditor::resized()
{
    // setSize during construction reaches here before controls exists.
    if (controls == nullptr)
        return; // still under construction
    scale = frame::scaleFor (getWidth(), getHeight());
    // The static layer is invalidated before any bounds change.
    staticLayer.invalidateAll();
    layoutFrame();
    waveEditor.setVisible (onParameterPage());
    // MELODY ON shows only on the SOUND page.
    melodyOnToggle.setVisible (page == EditorPage::sound);
    melodyPanel.setVisible (page == EditorPage::melodyLab);
    browser.setVisible (page == EditorPage::browser);
    controls->layout (page);

    // One uniform scale for every registered component, for example canvas x 220 at scale 0.75
    // lands at window x 165.
    const auto transform = juce::AffineTransform::scale ((float) scale);
    for (auto* c : scaled)
        c->setTransform (transform);
    // Shows the actual percentage, for example scale 0.875 reads SIZE / 88%, without running
    // sizeChosen.
    sizeBox.setText ("SIZE / " + juce::String (juce::roundToInt (100.0 * scale)) + "%", juce::dontSendNotification);
}

void KelvaneEditor::fitScreen()
{
    std::optional<juce::Rectangle<int>> userArea;
    // With no display found for the window's screen bounds, userArea stays empty and fitScale
    // receives nullopt.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
        userArea = display->userArea;
    const auto size = frame::sizeFor (frame::fitScale (userArea));
    setSize (size.x, size.y);
}

void KelvaneEditor::sizeChosen()
{
    // Id 1 fits the screen and id 3 picks the second entry of sizePercents; any other id, such as
    // 0 with no item selected, changes nothing.
    const int id = sizeBox.getSelectedId();
    if (id == 1)
        fitScreen();
    else if (id >= 2 && id < 2 + (int) std::size (frame::sizePercents))
    {
        const auto size = frame::sizeFor (frame::sizePercents[id - 2] / 100.0);
        setSize (size.x, size.y);
    }
}

// ---- presets -----------------------------------------------------------------------

void KelvaneEditor::categoryChanged()
{
    const int id = categoryBox.getSelectedId();
    // A category that does not already hold the current program loads its first preset, for
    // example id 4 loads program 2 * soundsPerCategory; All sounds and the program's own category
    // keep the program.
    if (id > frame::allSoundsId && id != frame::categoryIdOf (processor.currentProgram))
        processor.setCurrentProgram ((id - 2) * frame::soundsPerCategory);
    // lastProgram is updated here so the timer does not redo the category sync for a change the
    // frame made itself.
    lastProgram = processor.currentProgram;
    refreshPresets();
}

void KelvaneEditor::refreshPresets()
{
    presetBox.clear (juce::dontSendNotification);
    const int category = categoryBox.getSelectedId();
    const auto& bank = kv::presets();
    // Only presets in the chosen category are listed, each with its 1-based number padded to three
    // digits, for example program 6 shows as 007 with id 7.
    for (int p = 0; p < kv::numPresets; ++p)
        if (frame::inCategory (category, p))
            presetBox.addItem (juce::String (p + 1).paddedLeft ('0', 3) + "  /  " + bank[(size_t) p].name, p + 1);
    presetBox.setSelectedId (processor.currentProgram + 1, juce::dontSendNotification);
}

void KelvaneEditor::stepPreset (int delta)
{
    // steppedProgram picks the next program from the category and the current program; the result
    // is loaded, remembered as lastProgram and listed.
    processor.setCurrentProgram (frame::steppedProgram (categoryBox.getSelectedId(), processor.currentProgram, delta, kv::numPresets));
    lastProgram = processor.currentProgram;
    refreshPresets();
}

// ---- refresh -----------------------------------------------------------------------

void KelvaneEditor::timerCallback()
{
    const bool melodyPlaying = processor.melodyPlaying;
    melodyOnToggle.setToggleState (melodyPlaying, juce::dontSendNotification);
    controls->updateEnabling (melodyPlaying);
    levelMeter = juce::jmax (processor.getOutputPeak(), levelMeter * meterFall);
    // Any difference in the counter, not its size, triggers one full showCurrentValues.
    if (const int changes = processor.unreportedValueChanges; changes != lastUnreportedChanges)
    {
        lastUnreportedChanges = changes;
        controls->showCurrentValues();
    }

    const int program = processor.currentProgram;
    if (program != lastProgram)
    {
        lastProgram = program;
        const int category = categoryBox.getSelectedId();
        // A program changed elsewhere moves a specific category selection to the program's own
        // category and leaves All sounds alone, before relisting.
        if (category != frame::allSoundsId && category != frame::categoryIdOf (program))
            categoryBox.setSelectedId (frame::categoryIdOf (program), juce::dontSendNotification);
        refreshPresets();
    }
    // The preset browser refreshes while its page shows, also after the frame's own
    // program changes (arrows, preset and category boxes), which `lastProgram` skips.
    if (page == EditorPage::browser && browser.getShownProgram() != program)
        browser.refresh();
    // The whole editor repaints on every tick, 24 times a second.
    repaint();
}

// ---- wave scanning -----------------------------------------------------------------

void KelvaneEditor::editWaveAt (float x)
{
    waveScan.scanTo (x);
    repaint();
}
