"""What the end-to-end checks read from a recording: its samples and the level of one tone."""
import math
import struct
import wave


def read_mono(path):
    """The recording's rate and its first channel as floats in -1..1."""
    with wave.open(path, "rb") as w:
        rate = w.getframerate()
        channels = w.getnchannels()
        frames = w.readframes(w.getnframes())
    values = struct.unpack("<%dh" % (len(frames) // 2), frames)
    return rate, [values[i] / 32768.0 for i in range(0, len(values), channels)]


def goertzel(samples, rate, freq):
    """The amplitude of `freq` in `samples` (a full-scale sine reads 1.0)."""
    k = 2.0 * math.cos(2.0 * math.pi * freq / rate)
    s1 = s2 = 0.0
    for x in samples:
        s0 = x + k * s1 - s2
        s2, s1 = s1, s0
    return math.sqrt(max(s1 * s1 + s2 * s2 - k * s1 * s2, 0.0)) * 2.0 / len(samples)
