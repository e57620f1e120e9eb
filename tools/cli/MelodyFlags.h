#pragma once
// The Melody Lab phrase from command-line flags, shared by the commands that make one.
//
//   --key --octave --scale --harmony --progression --length --style --range --density
//   --accents --slides --gate --swing --tempo --seed   (integers; missing ones keep the
//   phrase record's defaults), then the phrase is generated from the seed;
//   --then-mutate SEED2 afterwards sets the seed to SEED2 and mutates the phrase.
//
// Values that are whole numbers but outside a setting's range are kept (and nothing is
// generated), so the caller's validation refuses the record; text that is not a
// number is a usage error.

#include "Cli.h"
#include "melody/Melody.h"

namespace cli
{
// `tempoFlag` names the phrase's own tempo: "--tempo", or another name where --tempo
// already means the host's.
kv::Melody melodyFromFlags (Args& args, const char* tempoFlag = "--tempo");
} // namespace cli
