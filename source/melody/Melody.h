#pragma once
// The Melody Lab phrase record. Placeholder until the phrase model lands: it carries
// only what the processor's hand-over needs.

namespace kv
{
struct Melody
{
    int tempo = 145;
    int seed = 1;

    bool valid() const noexcept { return tempo >= 20 && tempo <= 400; }
    void generate (bool /*mutate*/) noexcept {}
    bool operator== (const Melody& o) const noexcept { return tempo == o.tempo && seed == o.seed; }
};

struct MelodyArp
{
    int mode = 0;
    int rate = 1;
    int octaves = 1;
    float gate = 0.65f;
};
} // namespace kv
