#!/usr/bin/env python3
"""Checks a recording of tones played one after another: each tone is heard in turn, and from
the first tone's start to the last tone's start the sound never drops out for more than 3 ms
(a 1 ms window below 2 % of the tones' level counts as silent)."""
import sys

from e2e_signal import goertzel, read_mono

MAX_GAP_MS = 3


def main(path, freqs):
    rate, mono = read_mono(path)
    # Where each tone is first heard (50 ms windows).
    n = rate // 20
    starts = []
    for freq in freqs:
        after = starts[-1] if starts else 0
        found = None
        for s in range(after, len(mono) - n, n):
            chunk = mono[s:s + n]
            if goertzel(chunk, rate, freq) > 0.2 and all(
                    goertzel(chunk, rate, f) < goertzel(chunk, rate, freq) for f in freqs if f != freq):
                found = s
                break
        if found is None:
            print("the %d Hz tone was never heard" % freq)
            return 1
        starts.append(found)
    # 1 ms windows from the first tone's onset (inside its first 50 ms window) to 0.2 s past
    # the last tone's start.
    m = rate // 1000
    level = max(abs(x) for x in mono[starts[0]:starts[0] + rate])
    onset = next(s for s in range(starts[0], len(mono) - m, m)
                 if max(abs(x) for x in mono[s:s + m]) >= 0.02 * level)
    run = longest = 0
    at = 0
    for s in range(onset, min(len(mono) - m, starts[-1] + rate // 5), m):
        peak = max(abs(x) for x in mono[s:s + m])
        run = run + 1 if peak < 0.02 * level else 0
        if run > longest:
            longest, at = run, s
    print("tones at %s s; longest drop-out %d ms" % (
        ", ".join("%.2f" % (s / rate) for s in starts), longest))
    if longest > MAX_GAP_MS:
        print("a drop-out of %d ms at %.3f s" % (longest, at / rate))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], [int(f) for f in sys.argv[2:]]))
