/*
 * Turns repeated --set ID=VALUE flags into (id, float) pairs, then pushes them onto a processor.
 * parameterSets does all checking up front against the parameter table. This leaves
 * applyParameterSets only two jobs: find each published parameter and normalise its value.
 * applyParameterSets looks up the spec by id without checking the index, so it expects ids that
 * came through parameterSets.
 */
#include "ParameterSets.h"

#include "OfflineHost.h"
#include "shell/ParameterTable.h"
#include "shell/ParameterValues.h"

#include <cmath>
#include <cstdlib>

namespace cli
{
std::vector<ParameterSet> parameterSets (Args& args)
{
    std::vector<ParameterSet> values;
    for (const auto& s : args.all ("--set"))
    {
        const auto text = juce::String (s);
        // The id is everything before the first '=' and the value everything after it. "ID=1=2"
        // therefore gives the value text "1=2", which then fails as a number.
        const auto id = text.upToFirstOccurrenceOf ("=", false, false);
        const auto valueText = text.fromFirstOccurrenceOf ("=", false, false).trim();
        const int index = kv::paramIndex (id.toStdString());
        if (! text.contains ("=") || index < 0)
            throw UsageError { "--set needs ID=VALUE with a known parameter id (kelvane-cli params), not '" + s + "'" };
        char* end = nullptr;
        const double v = std::strtod (valueText.toRawUTF8(), &end);
        // strtod must use up the whole trimmed text; "inf" and "nan" parse but are refused by the
        // isfinite check.
        if (valueText.isEmpty() || *end != '\0' || ! std::isfinite (v))
            throw UsageError { "--set " + id.toStdString() + " needs a number, not '" + valueText.toStdString() + "'" };
        // Checked as the parameter holds it: "0.001" is the float nearest 0.001, the
        // documented minimum of attack, and is accepted.
        const auto& spec = kv::specs[(size_t) index];
        if (! kv::accepts (spec, kv::toParameterFloat (v)))
            throw UsageError { "--set " + id.toStdString() + "=" + valueText.toStdString() + ": " + id.toStdString() + " must be " +
                               (spec.isChoice() ? "a choice index " : "") + kv::rangeText (spec) + " (kelvane-cli params)" };
        values.push_back ({ id, kv::toParameterFloat (v) });
    }
    return values;
}

bool applyParameterSets (juce::AudioProcessor& processor, const std::vector<ParameterSet>& sets, juce::String& missing)
{
    for (const auto& [id, value] : sets)
    {
        auto* parameter = host::findParameter (processor, id);
        if (parameter == nullptr)
        {
            missing = id;
            return false;
        }
        const auto& spec = kv::specs[(size_t) kv::paramIndex (id.toStdString())];
        const auto range = juce::NormalisableRange<float> (spec.minimum, spec.maximum, 0.0f, spec.skew);
        // A choice index is divided by the top index (at least 1), so index 2 of 0..4 becomes 0.5.
        // Other values go through the skewed range the way a host's normalised value would.
        const float normalised = spec.isChoice() ? value / std::max (1.0f, spec.maximum) : range.convertTo0to1 (value);
        parameter->setValueNotifyingHost (normalised);
    }
    return true;
}
} // namespace cli
