#!/usr/bin/env python3
"""Checks the end-to-end recording: a 440 Hz tone starts, an 880 Hz tone follows it, and the
sound then fades out (levels in between, over at least a few tenths of a second) to silence."""
import math
import sys

from e2e_signal import goertzel, read_mono

WINDOW = 0.05  # seconds


def main(path):
    rate, mono = read_mono(path)
    n = int(rate * WINDOW)
    rows = []
    for start in range(0, len(mono) - n, n):
        chunk = mono[start:start + n]
        rms = math.sqrt(sum(x * x for x in chunk) / n)
        rows.append((start / rate, rms, goertzel(chunk, rate, 440), goertzel(chunk, rate, 880)))

    first = next((r for r in rows if r[2] > 0.2), None)
    if first is None:
        print("no 440 Hz tone was heard")
        return 1
    second = next((r for r in rows if r[0] > first[0] and r[3] > 0.2 and r[3] > 2 * r[2]), None)
    if second is None:
        print("the 440 Hz tone started at %.2f s but no 880 Hz tone followed" % first[0])
        return 1
    # The steady level of the second track, then the last window still sounding.
    steady = max(r[1] for r in rows if second[0] + 0.8 <= r[0] <= second[0] + 1.6)
    loud = [r for r in rows if r[1] > 0.05 * steady]
    last = loud[-1][0]
    if last > rows[-1][0] - 0.5:
        print("the sound did not stop (still at %.2f of the level at the end)" % (rows[-1][1] / steady))
        return 1
    # A fade: windows between 10 % and 85 % of the steady level just before the end.
    between = [r for r in rows if second[0] + 1.0 < r[0] <= last and 0.10 * steady < r[1] < 0.85 * steady]
    fade_length = len(between) * WINDOW
    if fade_length < 0.3:
        print("the stop cut the sound instead of fading it (%.2f s in between)" % fade_length)
        return 1
    # Level falls monotonically (within a little jitter) across the fade.
    levels = [r[1] for r in between]
    rises = sum(1 for a, b in zip(levels, levels[1:]) if b > a * 1.1)
    if rises > 1:
        print("the level rose %d times during the fade" % rises)
        return 1
    print("440 Hz at %.2f s, 880 Hz at %.2f s, fade of %.2f s ending at %.2f s"
          % (first[0], second[0], fade_length, last))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
