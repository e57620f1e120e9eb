#pragma once
// The Melody Lab phrase from command-line flags, shared by the commands that make one.
//
//   --key --octave --scale --harmony --progression --length --style --range --density
//   --accents --slides --gate --swing --tempo --seed   (integers; missing ones keep the
//   phrase record's defaults), then the phrase is generated from the seed;
//   --then-mutate SEED2 afterwards sets the seed to SEED2 and mutates the phrase.
//
// Values that are whole numbers but outside a setting's range are kept (and nothing is
// generated), so the caller refuses the record with `melodyRefusal`; so is a seed of 0.
// Text that is not a number, and a seed above 4294967295, is a usage error.

#include "Cli.h"
#include "melody/Melody.h"

namespace cli
{
// `tempoFlag` names the phrase's own tempo: "--tempo", or another name where --tempo
// already means the host's.
kv::Melody melodyFromFlags (Args& args, const char* tempoFlag = "--tempo");

// Why the settings of `melody` make no phrase, naming the flag and its allowed values
// ("--key 12: key must be 0..11"); empty when they make one.
std::string melodyRefusal (const kv::Melody& melody, const char* tempoFlag = "--tempo");
} // namespace cli
