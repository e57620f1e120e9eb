// Loads the built VST3 bundle through JUCE's hosting classes, as a DAW would.

#include "ProcessorFixture.h"

using namespace testing_support;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

std::unique_ptr<juce::AudioPluginInstance> loadBundle()
{
    juce::String error;
    auto instance = host::loadVst3 (KELVANE_VST3_BUNDLE, rate, blockSize, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

std::vector<host::TimedEvent> twoNotes()
{
    return host::sortedEvents ({ { 100, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) },
                                 { 7000, juce::MidiMessage::noteOn (2, 67, (juce::uint8) 80) },
                                 { 20000, juce::MidiMessage::noteOff (1, 60) },
                                 { 30000, juce::MidiMessage::noteOff (2, 67) } });
}

host::RenderSettings settingsFor (int64_t samples)
{
    host::RenderSettings s;
    s.sampleRate = rate;
    s.blockSize = blockSize;
    s.totalSamples = samples;
    return s;
}
} // namespace

TEST (Vst3Bundle, PublishesNameParametersTextsAndPrograms)
{
    auto plugin = loadBundle();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "Kelvane");
    EXPECT_EQ (plugin->getNumPrograms(), kv::numPresets);
    EXPECT_EQ (plugin->getProgramName (0), juce::String (kv::presets()[0].name));
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 0);
    EXPECT_TRUE (plugin->acceptsMidi());

    KelvaneProcessor reference;
    for (int i = 0; i < kv::numParams; ++i)
    {
        const auto& spec = kv::specs[(size_t) i];
        auto* hosted = host::findParameter (*plugin, spec.id);
        ASSERT_NE (hosted, nullptr) << spec.id;
        EXPECT_EQ (hosted->getName (100), juce::String (spec.name));
        EXPECT_EQ (hosted->getCurrentValueAsText(), reference.parameters.getParameter (spec.id)->getCurrentValueAsText()) << spec.id;
    }
}

TEST (Vst3Bundle, RendersSampleAccuratelyAndBitIdenticalToTheLinkedProcessor)
{
    auto plugin = loadBundle();
    ASSERT_NE (plugin, nullptr);
    KelvaneProcessor linked;
    for (auto* p : { (juce::AudioProcessor*) plugin.get(), (juce::AudioProcessor*) &linked })
        p->setCurrentProgram (3);

    const auto settings = settingsFor (48000);
    const auto fromBundle = host::render (*plugin, twoNotes(), settings);
    const auto fromLinked = host::render (linked, twoNotes(), settings);

    EXPECT_EQ (firstSoundingSample (fromBundle, 0.0f), 100);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < settings.totalSamples; ++i)
            ASSERT_EQ (fromBundle.getSample (c, i), fromLinked.getSample (c, i)) << "channel " << c << " sample " << i;
}

TEST (Vst3Bundle, StateBlobRestoresParametersAndProgramInAFreshInstance)
{
    auto first = loadBundle();
    ASSERT_NE (first, nullptr);
    first->setCurrentProgram (7);
    host::findParameter (*first, "cutoff")->setValueNotifyingHost (0.25f);
    host::findParameter (*first, "filterSelect")->setValueNotifyingHost (4.0f / 6.0f);
    // Hosted parameter edits reach the plug-in with the next processed block.
    host::render (*first, {}, settingsFor (blockSize));

    juce::MemoryBlock blob;
    first->getStateInformation (blob);
    ASSERT_GT (blob.getSize(), 0u);

    auto second = loadBundle();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (second->getCurrentProgram(), 7);

    // What the first instance was told, applied to a linked processor, is the reference.
    KelvaneProcessor reference;
    reference.setCurrentProgram (7);
    reference.parameters.getParameter ("cutoff")->setValueNotifyingHost (0.25f);
    reference.parameters.getParameter ("filterSelect")->setValueNotifyingHost (4.0f / 6.0f);
    for (const auto& spec : kv::specs)
        EXPECT_FLOAT_EQ (host::findParameter (*second, spec.id)->getValue(), reference.parameters.getParameter (spec.id)->getValue())
            << spec.id;
    EXPECT_EQ (host::findParameter (*second, "filterSelect")->getCurrentValueAsText(), "HP 24");
}

// Ardour reopens a project by selecting the saved program, then setting the state, then passing
// the values the program change reported back into the plug-in; the edits must survive that.
TEST (Vst3Bundle, ReopenedAfterItsProgramWasSelectedKeepsTheEditedSound)
{
    auto saved = loadBundle();
    ASSERT_NE (saved, nullptr);
    saved->setCurrentProgram (3);
    host::render (*saved, {}, settingsFor (blockSize));
    host::findParameter (*saved, "cutoff")->setValueNotifyingHost (0.12f);
    host::findParameter (*saved, "resonance")->setValueNotifyingHost (0.85f);
    host::findParameter (*saved, "filterSelect")->setValueNotifyingHost (5.0f / 6.0f);
    host::render (*saved, {}, settingsFor (blockSize));
    juce::MemoryBlock blob;
    saved->getStateInformation (blob);

    auto reopened = loadBundle();
    ASSERT_NE (reopened, nullptr);
    reopened->setCurrentProgram (3);
    reopened->setStateInformation (blob.getData(), (int) blob.getSize());
    // The reports travel back with the first processed blocks and the next state call.
    host::render (*reopened, {}, settingsFor (4 * blockSize));
    juce::MemoryBlock ignored;
    reopened->getStateInformation (ignored);
    host::render (*reopened, {}, settingsFor (4 * blockSize));
    EXPECT_EQ (reopened->getCurrentProgram(), 3);

    const auto settings = settingsFor (24000);
    const auto expected = host::render (*saved, twoNotes(), settings);
    const auto actual = host::render (*reopened, twoNotes(), settings);
    ASSERT_GT (expected.getMagnitude (0, 0, settings.totalSamples), 0.01f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < settings.totalSamples; ++i)
            ASSERT_EQ (actual.getSample (c, i), expected.getSample (c, i)) << "channel " << c << " sample " << i;
}

// A host that picks a program from its own thread must see the program's values in its own
// copies of the parameters at once: validators record those copies, change every parameter,
// restore the state they took and expect the copies back where they were.
TEST (Vst3Bundle, HostSeesTheValuesOfAProgramItChoseAndGetsThemBackFromItsState)
{
    auto plugin = loadBundle();
    ASSERT_NE (plugin, nullptr);
    KelvaneProcessor reference;
    for (const int program : { 7, 123, 7 })
    {
        plugin->setCurrentProgram (program);
        reference.setCurrentProgram (program);
        for (const auto& spec : kv::specs)
            ASSERT_EQ (host::findParameter (*plugin, spec.id)->getValue(), reference.parameters.getParameter (spec.id)->getValue())
                << spec.id << " after program " << program;
    }

    std::vector<float> before;
    for (const auto& spec : kv::specs)
        before.push_back (host::findParameter (*plugin, spec.id)->getValue());
    juce::MemoryBlock blob;
    plugin->getStateInformation (blob);
    juce::Random random (42);
    for (const auto& spec : kv::specs)
        host::findParameter (*plugin, spec.id)->setValue (random.nextFloat());
    plugin->setStateInformation (blob.getData(), (int) blob.getSize());
    for (size_t i = 0; i < kv::specs.size(); ++i)
        EXPECT_NEAR (host::findParameter (*plugin, kv::specs[i].id)->getValue(), before[i], 1e-6f) << kv::specs[i].id;

    // And what reaches the plug-in afterwards is the restored sound.
    host::render (*plugin, {}, settingsFor (2 * blockSize));
    juce::MemoryBlock after;
    plugin->getStateInformation (after);
    EXPECT_EQ (after, blob);
}
