// The phrase the Melody Lab shows is the processor's phrase: after the panel's own edits
// and after changes made elsewhere (a restored state, a loaded patch) that the panel's
// timer or the page being shown picks up.

#include "MelodyPanelFixture.h"

using namespace testing_support;

namespace
{
// Builds a phrase from a non-default length, key, scale and seed. Each case installs it somewhere
// other than the panel and expects it to replace the default phrase.
kv::Melody otherPhrase()
{
    kv::Melody m;
    m.length = 16;
    m.key = 7;
    m.scale = 10;
    m.seed = 99;
    m.generate (false);
    return m;
}

struct MelodyPanelSync : MelodyPanelFixture
{
    juce::TemporaryFile patch { ".kvpatch" };

    // Another instance's state, carrying `otherPhrase`.
    juce::MemoryBlock otherState()
    {
        // A separate processor instance serialises its state, so the phrase arrives only through
        // setStateInformation, as a host restore would deliver it.
        KelvaneProcessor other;
        EXPECT_TRUE (other.setMelody (otherPhrase()));
        juce::MemoryBlock state;
        other.getStateInformation (state);
        return state;
    }

    // Checks the panel's copy of the phrase and also the seed, length and key widgets, since these
    // are refreshed apart from the grid.
    void expectShownIsProcessors()
    {
        const auto m = processor.getMelody();
        EXPECT_TRUE (panel().shownMelody() == m);
        EXPECT_EQ (control<juce::TextEditor> (MelodyPanel::seedId).getText(), juce::String (m.seed));
        EXPECT_EQ (control<juce::ComboBox> ("length").getText(), juce::String (m.length) + " steps");
        EXPECT_EQ (control<juce::ComboBox> ("key").getText(), kv::melodyKeyNames[(size_t) m.key]);
    }
};

struct SyncCase
{
    const char* what;
    // A plain function pointer is enough because every case is a lambda that captures nothing.
    void (*act) (MelodyPanelSync&);
};

TEST_F (MelodyPanelSync, ShownPhraseEqualsTheProcessorsAfterEveryChange)
{
    const SyncCase cases[] {
        { "GENERATE",
          [] (MelodyPanelSync& f) {
              f.typeSeed ("777");
              f.press ("GENERATE");
          } },
        { "MUTATE", [] (MelodyPanelSync& f) { f.press ("MUTATE"); } },
        { "restored state",
          [] (MelodyPanelSync& f) {
              const auto state = f.otherState();
              f.processor.setStateInformation (state.getData(), (int) state.getSize());
              // The waiting time lets the panel's timer notice the processor's new phrase.
              runMessages (150);
          } },
        { "loaded patch",
          [] (MelodyPanelSync& f) {
              KelvaneProcessor other;
              ASSERT_TRUE (other.setMelody (otherPhrase()));
              ASSERT_TRUE (other.savePatchFile (f.patch.getFile()));
              ASSERT_TRUE (f.processor.loadPatchFile (f.patch.getFile()));
              runMessages (150);
          } },
        { "restored while another page showed",
          [] (MelodyPanelSync& f) {
              f.editor->showPage (EditorPage::sound);
              const auto state = f.otherState();
              f.processor.setStateInformation (state.getData(), (int) state.getSize());
              // No messages are pumped here: showing the page must refresh the panel by itself,
              // without waiting for its timer.
              f.editor->showMelodyPage();
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Every case starts from a default phrase. The check at 615 rules out a pass in which the
        // action changed nothing.
        showPhrase (kv::Melody {});
        const auto before = processor.getMelody();
        c.act (*this);
        EXPECT_FALSE (processor.getMelody() == before);
        expectShownIsProcessors();
    }
}

TEST_F (MelodyPanelSync, MelodyOnAndThePlayingStepFollowTheProcessor)
{
    auto& toggle = control<juce::ToggleButton> (MelodyPanel::melodyOnId);
    toggle.triggerClick();
    runMessages();
    EXPECT_TRUE (processor.melodyPlaying.load());

    // The store goes straight to the processor's flag, bypassing the toggle. After the wait at
    // 628, the toggle must reflect it on its own.
    processor.melodyPlaying = false; // the processor switches it off (stop, PANIC)
    runMessages (150);
    EXPECT_FALSE (toggle.getToggleState());

    processor.melodyPlaying = true;
    runMessages (150);
    toggle.triggerClick(); // off again by hand: nothing plays, no step shows
    runMessages();
    EXPECT_FALSE (processor.melodyPlaying.load());
    // A display step of -1 means no step is marked as playing.
    EXPECT_EQ (processor.displayStep.load(), -1);
}
} // namespace
