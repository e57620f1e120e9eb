// Loads the built LV2 bundle through JUCE's LV2 hosting, as an LV2 host would. The sanitizer
// build makes no LV2 bundle: there these tests are skipped.

#include "ProcessorFixture.h"

#include <functional>

using namespace testing_support;

namespace
{
// The instance is prepared with these values and every render uses them too, so saved and reopened
// instances run under the same conditions.
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
// load asks the format for this URI among the plug-ins the bundle search found; if it is not
// listed, the test fails.
constexpr const char* uri = "https://kelvane.dev/plugins/kelvane";

class Lv2Bundle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // KELVANE_LV2_BUNDLE is a path fixed at build time; an empty path or one that is not a
        // directory skips the test instead of failing it.
        const juce::File bundle (juce::String (KELVANE_LV2_BUNDLE));
        if (juce::String (KELVANE_LV2_BUNDLE).isEmpty() || ! bundle.isDirectory())
            GTEST_SKIP() << "no LV2 bundle in this build";
        format = std::make_unique<juce::LV2PluginFormat>();
        // The search is pointed at the bundle's parent directory, not recursively, so that load
        // can then find the plug-in by its URI.
        format->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);
    }

    // Returns nullptr after recording a failure, so each caller must ASSERT on the result. On
    // success the instance is set to no inputs and two outputs and is prepared before it is
    // returned, which host::render relies on.
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, uri);
        if (found.isEmpty())
        {
            ADD_FAILURE() << "the LV2 world does not list " << uri;
            return nullptr;
        }
        juce::String error;
        auto instance = format->createInstanceFromDescription (*found[0], rate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        if (instance != nullptr)
        {
            instance->setPlayConfigDetails (0, 2, rate, blockSize);
            instance->prepareToPlay (rate, blockSize);
        }
        return instance;
    }

    // The hosted plug-in is matched by display name: the name comes from kv::specs at the index
    // kv::paramIndex gives for the id. getName (100) allows names of up to 100 characters.
    static juce::AudioProcessorParameter* named (juce::AudioProcessor& p, const char* id)
    {
        const auto& spec = kv::specs[(size_t) kv::paramIndex (id)];
        for (auto* param : p.getParameters())
            if (param->getName (100) == spec.name)
                return param;
        ADD_FAILURE() << "no parameter named " << spec.name;
        return nullptr;
    }

    static host::RenderSettings settingsFor (int64_t samples)
    {
        host::RenderSettings s;
        s.sampleRate = rate;
        s.blockSize = blockSize;
        s.totalSamples = samples;
        return s;
    }

    // One note, 57, held from sample 100 to sample 15000 inside 24000 samples, which is half a
    // second at 48 kHz.
    static juce::AudioBuffer<float> play (juce::AudioProcessor& p)
    {
        const auto notes = host::sortedEvents (
            { { 100, juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100) }, { 15000, juce::MidiMessage::noteOff (1, 57) } });
        return host::render (p, notes, settingsFor (24000));
    }

    std::unique_ptr<juce::LV2PluginFormat> format;
};
} // namespace

TEST_F (Lv2Bundle, PublishesEveryParameterAndTheFactoryPrograms)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "Kelvane");
    EXPECT_EQ (plugin->getNumPrograms(), kv::numPresets);
    for (const auto& spec : kv::specs)
        EXPECT_NE (named (*plugin, spec.id), nullptr);
}

// The description's scale points must carry the same values as the choices they label.
TEST_F (Lv2Bundle, ChoiceLabelsReadBackForTheirValues)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    struct Case
    {
        const char* id;
        int index;
        const char* label;
    };
    // A choice's normalised value is index / (steps - 1). With the seven filterSelect choices that
    // the 5/6 in the state test assumes, index 2 reads at 2/6 and index 6 at 1.0.
    for (const auto& [id, index, label] :
         { Case { "filterSelect", 2, "LP 24" }, Case { "filterSelect", 0, "Legacy" }, Case { "filterSelect", 6, "BP 24" } })
    {
        auto* param = named (*plugin, id);
        ASSERT_NE (param, nullptr);
        const int steps = param->getNumSteps();
        ASSERT_GT (steps, 1) << id;
        EXPECT_EQ (param->getText ((float) index / (float) (steps - 1), 100), label) << id << " " << index;
    }
}

// A saved LV2 state keeps its edits, also when the host selected the saved program before
// restoring it. (JUCE's LV2 host keeps its own program number: the plug-in cannot report one.)
TEST_F (Lv2Bundle, RestoredStateKeepsItsEditsWhateverProgramCameBefore)
{
    // Every compared render gets the same lead-in: four silent blocks, then the note from play.
    const auto render = [] (juce::AudioProcessor& p) {
        host::render (p, {}, settingsFor (4 * blockSize));
        return play (p);
    };
    auto saved = load();
    ASSERT_NE (saved, nullptr);
    saved->setCurrentProgram (3);
    // These edits move the state away from program 3's stored values, so a restore that fell back
    // to the program would be heard.
    named (*saved, "cutoff")->setValueNotifyingHost (0.12f);
    named (*saved, "filterSelect")->setValueNotifyingHost (5.0f / 6.0f);
    host::render (*saved, {}, settingsFor (blockSize));
    juce::MemoryBlock blob;
    saved->getStateInformation (blob);
    const auto edited = render (*saved);
    // The edited sound must be audible; otherwise a restore that made silence would match silence
    // and pass.
    ASSERT_GT (edited.getMagnitude (0, 0, edited.getNumSamples()), 0.01f);

    struct Order
    {
        const char* what;
        std::function<void (juce::AudioProcessor&)> steps;
    };
    // The second order is a host that selects the saved program first and then restores the state;
    // the restored edits must still win over program 3.
    const Order orders[] {
        { "state only", [&] (juce::AudioProcessor& p) { p.setStateInformation (blob.getData(), (int) blob.getSize()); } },
        { "program, then the state",
          [&] (juce::AudioProcessor& p) {
              p.setCurrentProgram (3);
              p.setStateInformation (blob.getData(), (int) blob.getSize());
          } },
    };
    for (const auto& order : orders)
    {
        auto reopened = load();
        ASSERT_NE (reopened, nullptr);
        order.steps (*reopened);
        const auto actual = render (*reopened);
        // The largest sample-by-sample difference over both channels must be exactly zero, not
        // merely small.
        float worst = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < actual.getNumSamples(); ++i)
                worst = std::max (worst, std::abs (actual.getSample (c, i) - edited.getSample (c, i)));
        EXPECT_EQ (worst, 0.0f) << order.what;
    }
}
