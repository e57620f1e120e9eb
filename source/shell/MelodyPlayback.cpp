#include "PluginProcessor.h"

// Melody playback is not built yet: MELODY ON silences the keys and keeps the clock.
void KelvaneProcessor::renderMelodyStep() noexcept {}

