#pragma once
// The names of the factory bank: 24 categories of ten sounds, in bank order. Entry i
// belongs to category i / 10 and is sound i % 10 of it. Constant data, readable at
// compile time so that tables elsewhere can name a category or a sound by its text.

#include <array>
#include <stdexcept>
#include <string_view>

namespace kv
{
inline constexpr int numCategories = 24;
inline constexpr int presetsPerCategory = 10;
inline constexpr int numPresets = numCategories * presetsPerCategory;

// clang-format off
inline constexpr std::array<const char*, numCategories> categoryNames {
    "Psy Bass",
    "Goa Lead",
    "Acid",
    "Arp",
    "Sequence",
    "Pluck",
    "Pad",
    "FX",
    "FM / Metallic",
    "Dark Psy",
    "Zaps",
    "LFO Rhythms",
    "303 Acid",
    "Melodic Arps",
    "Atmospheres",
    "Stabs",
    "Psy FX",
    "Formant",
    "Evolving Pads",
    "Psy Lead II",
    "Psy Rolling Bass",
    "Psy Squelch",
    "Psy FM Motion",
    "Psy Goa Lines",
};

inline constexpr std::array<const char*, numPresets> presetNames {
    // Psy Bass
    "Root Pressure", "Triplet Engine", "Granite Roller", "Sub Ritual", "Elastic Pulse", "Forest Floor", "Night Runner", "Kick Companion", "Liquid Rubber", "Deep Circuit",
    // Goa Lead
    "Astral Thread", "Sun Temple", "Lotus Spiral", "Mandala Flight", "Desert Ray", "Golden Serpent", "Eastern Horizon", "Karma Current", "Solar Memory", "Third Eye",
    // Acid
    "Acid Spring", "Chrome Coil", "Phosphor Bite", "Resonant Fossil", "Lime Tunnel", "Liquid Stone", "Copper Tongue", "Spore Line", "Neon Alchemy", "Melted Quartz",
    // Arp
    "Crystal Steps", "Fractal Ladder", "Orbit Runner", "Prism Cascade", "Cave Constellation", "Lotus Clock", "Photon Trail", "Spiral Code", "Moonlit Relay", "Infinite Stair",
    // Sequence
    "Jungle Clock", "Binary Totem", "Tribal Current", "Ritual Machine", "Quantum March", "Bamboo Voltage", "Ghost Grid", "Permutation", "Forest Relay", "Circuit Prayer",
    // Pluck
    "Amber Drop", "Glass Seed", "Bamboo Spark", "Tiny Galaxy", "Moon Pebble", "Silica Bell", "Water Temple", "Opal Rain", "Dew Signal", "Quartz String",
    // Pad
    "Cavern Breath", "Nebula Veil", "Blue Mycelium", "Distant Ceremony", "Mineral Cloud", "Dawn Portal", "Ancient Air", "Luminous Moss", "Slow Eclipse", "Ocean Within",
    // FX
    "Portal Rise", "Alien Echo", "Meteor Dust", "Stalactite Call", "Cave Transmission", "Spore Burst", "Gravity Well", "Shimmer Field", "Tunnel Whisper", "Warp Beacon",
    // FM / Metallic
    "Iron Lotus", "Cyber Cricket", "Bronze Gong", "Electric Insect", "Prism Teeth", "Magnetic Temple", "Silver Mantis", "Copper Star", "Plasma Chime", "Glass Reactor",
    // Dark Psy
    "Shadow Root", "Black Mycelium", "Underworld Pulse", "Night Fungus", "Obsidian Tongue", "Deep Shaman", "Hidden Network", "Void Spiral", "Twilight Fang", "Basalt Ritual",
    // Zaps
    "Photon Zap", "Laser Scorpion", "Bubble Strike", "Elastic Alien", "Quantum Pew", "Ion Whip", "Descending Comet", "Bionic Droplet", "Vacuum Ping", "Reverse Sting",
    // LFO Rhythms
    "Talking Vine", "Helical Gate", "Panorama Pulse", "Morphing Moth", "Binary Wobble", "Octave Tremor", "Rolling Prism", "Liquid PWM", "Stutter Moss", "Phase Ritual",
    // 303 Acid
    "Acid Anaconda", "Silver Slide", "Copper Accent", "Resonant Steps", "Midnight 303", "Rubber Temple", "Forest Acid", "Spiral Voltage", "Eastern Acid", "Squelch Ceremony",
    // Melodic Arps
    "Lotus Melody", "Goa Navigator", "Minor Constellation", "Eastern Lantern", "Dancing Geometry", "Astral Sequencer", "Fractal Story", "Sunrise Circuit", "Triplet Oracle", "Kaleidoscope",
    // Atmospheres
    "Cave Ecosystem", "Interstellar Fog", "Alien Monastery", "Submerged Garden", "Glacial Breath", "Bioluminescence", "Distant Beacon", "Suspended Matter", "Mycelium Sky", "Dream Excavation",
    // Stabs
    "Ritual Chord", "Chrome Stab", "Prism Brass", "Forest Knock", "Acid Chord", "Electric Clav", "Crystal Punch", "Temple Hit", "Plasma Stack", "Tribal Spark",
    // Psy FX
    "UFO Flyby", "Spore Telemetry", "Gravity Dive", "Insect Swarm", "Neural Transmission", "Stellar Sweep", "Liquid Creature", "Wormhole Return", "Machine Whisper", "Broken Satellite",
    // Formant
    "Vowel Totem", "Talking Quartz", "Alien Throat", "Ceramic Resonator", "Forest Mouth", "Spectral Bamboo", "Glass Vocal", "Mantis Speech", "Liquid Reed", "Bronze Breath",
    // Evolving Pads
    "Slow Metamorphosis", "Orbiting Temple", "Aurora Canopy", "Ancient Hologram", "Ocean Nebula", "Lunar Mycelium", "Shifting Horizon", "Sacred Vapour", "Infinite Cavern", "Solar Bloom",
    // Psy Lead II
    "Goa Supernova", "Acid Falcon", "FM Firefly", "Synaptic Lead", "Laser Lotus", "Galactic Serpent", "Electric Mandala", "Forest Resonance", "Plasma Voice", "Orbit Rider",
    // Psy Rolling Bass
    "Dry Sixteenth", "Round Offbeat", "Rubber Gallop", "Tight Saw Roller", "Pulse Runner", "Low Forest Roll", "Clickless Anchor", "Biting Midbass", "Compact Subline", "Night Gallop",
    // Psy Squelch
    "Wet Acid Tongue", "Resin Squelch", "Organic Chirp", "Nasal Serpent", "Liquid Jaw", "Forest Bubble", "Resonant Bark", "Metallic Croak", "Twisted Reed", "Acid Reply",
    // Psy FM Motion
    "FM Tick Talk", "Clockwork Mantis", "Stereo Tendril", "Syncopated Machine", "Binary Insect", "Morphing Circuit", "Tribal Tremolo", "Rubber Robot", "Alien Morse", "Helix Conversation",
    // Psy Goa Lines
    "Goa Minor Drive", "Acid Caravan", "Forest Stepper", "Eastern Pulse", "Lotus Sixteenths", "Rubber Spiral", "Night Circuitry", "Sun Temple Run", "Triplet Shaman", "Goa Dawn Reply",
};
// clang-format on

// Position of a category in the list. Used in constant tables, where an unknown name
// stops the build.
constexpr int categoryIndex (std::string_view name)
{
    for (int i = 0; i < numCategories; ++i)
        if (name == categoryNames[(size_t) i])
            return i;
    throw std::invalid_argument ("unknown category");
}

// Bank index of a sound, by its name. As above, meant for constant tables.
constexpr int presetIndex (std::string_view name)
{
    for (int i = 0; i < numPresets; ++i)
        if (name == presetNames[(size_t) i])
            return i;
    throw std::invalid_argument ("unknown preset");
}
} // namespace kv
