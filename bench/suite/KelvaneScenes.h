#pragma once
// Kelvane's own scenes, played through KelvaneProcessor::processBlock, and the sounds
// the peer comparison uses.

#include "SuiteTools.h"
#include "shell/PluginProcessor.h"

#include <memory>

namespace suite
{
// A processor set to 48 kHz stereo with 512-sample blocks, on factory program 0.
std::unique_ptr<KelvaneProcessor> preparedKelvane();

// Sets a parameter by its id to a plain value (a choice by its index).
void setParameter (KelvaneProcessor& processor, const char* id, float plainValue);

// Every parameter to the heaviest sound (tests/scenes/WorstCaseScene.h), the one the
// engine benchmarks and the reference test play.
void setWorstCaseSound (KelvaneProcessor& processor);

int soundingVoices (const KelvaneProcessor& processor) noexcept;

// Runs every scene (or only scene `only`, 1..5) `repetitions` times and prints one
// line per scene.
void runScenes (int repetitions, int only = 0);
} // namespace suite
