#!/usr/bin/env python3
"""Writes the dictation tones of this folder: mono 16-bit WAVs at 48 kHz, synthesised here.

Run it again after changing a recipe; the WAVs are committed beside it and built into the program.
"""
import math
import random
import struct
import wave
from pathlib import Path

RATE = 48000


def envelope(t, attack, decay):
    """A short rise, then an exponential fall."""
    if t < attack:
        return t / attack
    return math.exp(-(t - attack) / decay)


def chime(notes, length=0.22, gap=0.07):
    """Soft sine notes one after another, with a touch of the octave."""
    out = [0.0] * (int(RATE * (length + gap * (len(notes) - 1))) + 2)
    for n, freq in enumerate(notes):
        start = int(RATE * gap * n)
        for i in range(int(RATE * length)):
            t = i / RATE
            v = math.sin(2 * math.pi * freq * t) + 0.25 * math.sin(4 * math.pi * freq * t)
            out[start + i] += 0.38 * envelope(t, 0.006, 0.06) * v
    return out


def knock(pitches, length=0.09, gap=0.08, seed=1):
    """Wooden knocks: a bright decaying partial pair with a burst of noise at the onset."""
    rnd = random.Random(seed)
    out = [0.0] * (int(RATE * (length + gap * (len(pitches) - 1))) + 2)
    for n, freq in enumerate(pitches):
        start = int(RATE * gap * n)
        for i in range(int(RATE * length)):
            t = i / RATE
            body = math.sin(2 * math.pi * freq * t) + 0.5 * math.sin(2 * math.pi * freq * 2.76 * t)
            noise = rnd.uniform(-1, 1) * math.exp(-t / 0.004)
            out[start + i] += 0.42 * envelope(t, 0.001, 0.018) * body + 0.2 * noise
    return out


def drum(hits, length=0.2, gap=0.11, seed=2):
    """Low drum hits: a sine that falls in pitch, with a soft noise skin."""
    rnd = random.Random(seed)
    out = [0.0] * (int(RATE * (length + gap * (len(hits) - 1))) + 2)
    for n, (high, low) in enumerate(hits):
        start = int(RATE * gap * n)
        phase = 0.0
        for i in range(int(RATE * length)):
            t = i / RATE
            freq = low + (high - low) * math.exp(-t / 0.03)
            phase += 2 * math.pi * freq / RATE
            skin = rnd.uniform(-1, 1) * math.exp(-t / 0.012)
            out[start + i] += 0.6 * envelope(t, 0.002, 0.07) * math.sin(phase) + 0.12 * skin
    return out


def buzz():
    """Two short low buzzes: something was refused."""
    out = []
    for _ in range(2):
        for i in range(int(RATE * 0.07)):
            t = i / RATE
            v = math.sin(2 * math.pi * 180 * t) + 0.3 * math.sin(2 * math.pi * 540 * t)
            out.append(0.4 * envelope(t, 0.004, 0.03) * v)
        out.extend([0.0] * int(RATE * 0.04))
    return out


def write(name, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = min(1.0, 0.9 / peak)
    fade = int(RATE * 0.004)
    frames = bytearray()
    for i, s in enumerate(samples):
        if i >= len(samples) - fade:
            s *= (len(samples) - i) / fade
        frames += struct.pack("<h", int(round(max(-1.0, min(1.0, s * scale)) * 32767)))
    with wave.open(str(Path(__file__).with_name(name + ".wav")), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


write("ton-sanft-start", chime([659.25, 987.77]))
write("ton-sanft-end", chime([987.77, 659.25]))
write("ton-klopfer-start", knock([1400, 1900]))
write("ton-klopfer-end", knock([1900, 1400]))
write("ton-trommel-start", drum([(220, 90), (260, 110)]))
write("ton-trommel-end", drum([(260, 110), (200, 70)]))
write("command-refused", buzz())
