"""Compares two WAV exports: prints their levels and the level of their difference.
Exit 0 when the difference stays 40 dB below the first export, 1 otherwise."""
import sys
import wave


def samples(path):
    with wave.open(path) as w:
        width, data = w.getsampwidth(), w.readframes(w.getnframes())
    return [int.from_bytes(data[i:i + width], "little", signed=True) for i in range(0, len(data), width)], width


def rms(values):
    return (sum(v * v for v in values) / max(1, len(values))) ** 0.5


before, width = samples(sys.argv[1])
after, _ = samples(sys.argv[2])
full_scale = float(1 << (8 * width - 1))
difference = [a - b for a, b in zip(before, after)] + [1 << 30] * abs(len(before) - len(after))
level, residue = rms(before) / full_scale, rms(difference) / full_scale
print("before %.6f  after %.6f  difference %.6f (full scale 1)" % (level, rms(after) / full_scale, residue))
sys.exit(0 if level > 1e-4 and residue <= 0.01 * level else 1)
