#include "ParameterSets.h"

#include "OfflineHost.h"
#include "shell/ParameterTable.h"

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
        const auto id = text.upToFirstOccurrenceOf ("=", false, false);
        const auto valueText = text.fromFirstOccurrenceOf ("=", false, false).trim();
        const int index = kv::paramIndex (id.toStdString());
        if (! text.contains ("=") || index < 0)
            throw UsageError { "--set needs ID=VALUE with a known parameter id, not '" + s + "'" };
        char* end = nullptr;
        const double v = std::strtod (valueText.toRawUTF8(), &end);
        if (valueText.isEmpty() || *end != '\0' || ! std::isfinite (v))
            throw UsageError { "--set " + id.toStdString() + " needs a number" };
        const auto& spec = kv::specs[(size_t) index];
        if (v < spec.minimum || v > spec.maximum)
            throw UsageError { "--set " + id.toStdString() + " must be within " + std::to_string (spec.minimum) + ".." + std::to_string (spec.maximum) };
        if (spec.isChoice() && v != std::floor (v))
            throw UsageError { "--set " + id.toStdString() + " needs a choice index, a whole number" };
        values.push_back ({ id, (float) v });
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
        const float normalised = spec.isChoice() ? value / std::max (1.0f, spec.maximum) : range.convertTo0to1 (value);
        parameter->setValueNotifyingHost (normalised);
    }
    return true;
}
} // namespace cli
