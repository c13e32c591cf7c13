"""Sounds: every numbered effect synthesized by sox (tones, noise, sweeps,
filters), the three music loops sequenced here and finished by sox (reverb,
level), all encoded to mp3 by lame.
"""
import math
import os
import subprocess
import tempfile
import wave

import numpy as np

RATE = 22050


def _run(args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


class Sox:
    """Builds one effect from tones in a scratch folder."""

    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    def _path(self):
        self.count += 1
        return os.path.join(self.folder, f"part{self.count}.wav")

    def tone(self, seconds, wave_type, freq, *effects):
        path = self._path()
        _run(["sox", "-n", "-r", str(RATE), "-c", "1", "-b", "16", path, "synth", f"{seconds:.3f}", wave_type, str(freq),
              *[str(e) for e in effects]])
        return path

    def seq(self, *parts):
        path = self._path()
        _run(["sox", *parts, path])
        return path

    def mix(self, *parts):
        path = self._path()
        _run(["sox", "-m", *parts, path])
        return path

    def post(self, part, *effects):
        path = self._path()
        _run(["sox", part, path, *[str(e) for e in effects]])
        return path


def note(n):
    """Frequency of a note n semitones from A4."""
    return 440.0 * 2 ** (n / 12.0)


def _arp(sx, notes, step, wave_type="sine", tail=0.25):
    parts = [sx.tone(step, wave_type, f"{note(n):.1f}", "fade", "0", f"{step:.3f}", f"{step * 0.6:.3f}") for n in notes]
    parts.append(sx.tone(tail, wave_type, f"{note(notes[-1]):.1f}", "fade", "0", f"{tail:.3f}", f"{tail:.3f}"))
    return sx.seq(*parts)


def effect(sx, cue):
    """The wav of one effect cue."""
    fade = lambda d: ("fade", "0", f"{d:.3f}", f"{d * 0.7:.3f}")
    if cue == "tap":
        return sx.tone(0.07, "sine", "1400:1900", *fade(0.07), "gain", "-4")
    if cue == "back":
        return sx.tone(0.1, "sine", "900:500", *fade(0.1), "gain", "-4")
    if cue in ("card_open", "card_reveal", "search_answered"):
        return _arp(sx, [3, 10, 15], 0.06)
    if cue == "card_open_rare":
        return sx.mix(_arp(sx, [3, 7, 10, 15, 19], 0.07), sx.tone(0.6, "sine", f"{note(27):.0f}", "tremolo", "12", "60", *fade(0.6)))
    if cue == "sold":
        return sx.seq(sx.tone(0.06, "square", f"{note(15):.0f}", *fade(0.06), "gain", "-10"),
                      sx.tone(0.18, "square", f"{note(22):.0f}", *fade(0.18), "gain", "-10"))
    if cue in ("fusion", "evolution"):
        sweep = sx.tone(1.2, "sine", "200:1600", "tremolo", "8", "50", *fade(1.2), "gain", "-3")
        sparkle = sx.tone(1.2, "pinknoise", "0", "highpass", "4000", *fade(1.2), "gain", "-18")
        return sx.mix(sweep, sparkle)
    if cue == "count_loop":
        return sx.seq(sx.tone(0.04, "square", "1800", *fade(0.04), "gain", "-14"), sx.tone(0.06, "sine", "0", "gain", "-90"))
    if cue == "level_up":
        return _arp(sx, [3, 7, 10, 15], 0.09, "triangle", 0.4)
    if cue == "scroll_tick":
        return sx.tone(0.03, "square", "2400", *fade(0.03), "gain", "-14")
    if cue == "battle_start":
        return sx.seq(sx.tone(0.3, "sawtooth", f"{note(-5):.0f}", "lowpass", "1500", *fade(0.3), "gain", "-8"),
                      sx.tone(0.8, "sawtooth", f"{note(0):.0f}", "lowpass", "2000", *fade(0.8), "gain", "-8"))
    if cue == "lock_on":
        return sx.seq(sx.tone(0.05, "square", "1200", "gain", "-12"), sx.tone(0.08, "square", "1600", *fade(0.08), "gain", "-12"))
    if cue in ("card_press", "card_rise"):
        return sx.tone(0.12, "triangle", "500:900" if cue == "card_rise" else "700", *fade(0.12), "gain", "-4")
    if cue in ("drag_a", "drag_b"):
        return sx.tone(0.05, "sine", "1000" if cue == "drag_a" else "1150", *fade(0.05), "gain", "-8")
    if cue.startswith("combo_"):
        k = int(cue[-1])
        chime = sx.tone(0.35, "pluck", f"{note(3 + 2 * k):.1f}", *fade(0.35))
        octave = sx.tone(0.35, "sine", f"{note(15 + 2 * k):.1f}", *fade(0.35), "gain", "-8")
        return sx.mix(chime, octave)
    if cue in ("card_effect_a", "card_effect_b", "skill"):
        up = {"card_effect_a": "400:1200", "card_effect_b": "600:1800", "skill": "300:2400"}[cue]
        return sx.mix(sx.tone(0.4, "sine", up, *fade(0.4), "gain", "-4"),
                      sx.tone(0.4, "whitenoise", "0", "highpass", "5000", *fade(0.4), "gain", "-20"))
    if cue == "attack_fire":
        return sx.mix(sx.tone(0.45, "brownnoise", "0", "lowpass", "1200", *fade(0.45), "gain", "4"),
                      sx.tone(0.45, "sawtooth", "180:60", *fade(0.45), "gain", "-10"))
    if cue == "attack_water":
        return sx.mix(sx.tone(0.4, "pinknoise", "0", "bandpass", "1500", "600", *fade(0.4)),
                      sx.tone(0.4, "sine", "300:900", "tremolo", "30", "80", *fade(0.4), "gain", "-6"))
    if cue == "attack_thunder":
        return sx.mix(sx.tone(0.35, "whitenoise", "0", "overdrive", "20", *fade(0.35), "gain", "-6"),
                      sx.tone(0.35, "square", "90:40", *fade(0.35), "gain", "-8"))
    if cue == "attack_light":
        return sx.mix(*(sx.tone(0.5, "sine", f"{note(n):.1f}", *fade(0.5), "gain", "-8") for n in (15, 19, 22, 27)))
    if cue == "attack_dark":
        return sx.mix(sx.tone(0.5, "square", "220:55", "tremolo", "14", "70", "lowpass", "1200", *fade(0.5), "gain", "-6"),
                      sx.tone(0.5, "brownnoise", "0", "lowpass", "500", *fade(0.5), "gain", "-4"))
    if cue == "enemy_dies":
        return sx.mix(sx.tone(0.5, "sawtooth", "400:60", "lowpass", "1500", *fade(0.5), "gain", "-6"),
                      sx.tone(0.5, "brownnoise", "0", *fade(0.5), "gain", "-8"))
    if cue == "box_drop":
        return sx.seq(sx.tone(0.08, "triangle", "300", *fade(0.08)), sx.tone(0.1, "triangle", "220", *fade(0.1)))
    if cue == "gems_resolved":
        return sx.tone(0.15, "pluck", f"{note(10):.1f}", *fade(0.15))
    if cue == "team_hit":
        return sx.mix(sx.tone(0.25, "brownnoise", "0", "lowpass", "800", *fade(0.25), "gain", "6"),
                      sx.tone(0.25, "sine", "120:50", *fade(0.25)))
    if cue == "heal":
        return sx.mix(_arp(sx, [10, 14, 17, 22], 0.08, "sine", 0.35),
                      sx.tone(0.67, "sine", f"{note(34):.0f}", "tremolo", "16", "80", *fade(0.67), "gain", "-14"))
    if cue == "victory":
        return _arp(sx, [3, 7, 10, 15, 10, 15], 0.12, "triangle", 0.8)
    if cue == "defeat":
        return _arp(sx, [7, 6, 5, 3, -2], 0.22, "triangle", 0.9)
    if cue == "percent_damage":
        return sx.tone(0.5, "sine", "1800:200", "tremolo", "20", "60", *fade(0.5), "gain", "-4")
    if cue == "boss_wave":
        return sx.mix(sx.tone(1.6, "sawtooth", f"{note(-26):.0f}", "tremolo", "6", "40", "lowpass", "600", *fade(1.6)),
                      sx.tone(1.6, "square", f"{note(-19):.0f}", "lowpass", "800", *fade(1.6), "gain", "-8"))
    if cue.startswith("summon_start"):
        pitch = {"summon_start": "150:900", "summon_start_special": "120:1200", "summon_start_friend": "200:700"}[cue]
        return sx.mix(sx.tone(1.5, "sine", pitch, "tremolo", "10", "40", *fade(1.5)),
                      sx.tone(1.5, "pinknoise", "0", "highpass", "3000", *fade(1.5), "gain", "-16"))
    if cue.startswith("summon_end"):
        top = {"summon_end": 15, "summon_end_special": 22, "summon_end_friend": 10}[cue]
        return sx.mix(_arp(sx, [top - 12, top - 8, top - 5, top], 0.1, "triangle", 0.9),
                      sx.tone(1.3, "sine", f"{note(top - 24):.0f}", *fade(1.3), "gain", "-6"))
    if cue == "first_clear_gems":
        return _arp(sx, [15, 19, 22, 27, 31], 0.06, "sine", 0.5)
    raise ValueError(f"no recipe for sound cue {cue}")


# --- music ----------------------------------------------------------------------------

SONGS = {
    # bpm, key offset (semitones from A4), progression (chord roots in scale degrees), mood
    "home": (104, -9, [0, 5, 3, 4], "major"),
    "battle": (144, -7, [0, 5, 6, 4], "minor"),
    "boss": (156, -10, [0, 1, 5, 4], "minor"),
}
SCALES = {"major": [0, 2, 4, 5, 7, 9, 11], "minor": [0, 2, 3, 5, 7, 8, 10]}


def _voice(freq, seconds, shape, volume):
    t = np.arange(int(seconds * RATE)) / RATE
    phase = 2 * np.pi * freq * t
    if shape == "square":
        wave_ = np.sign(np.sin(phase)) * 0.6
    elif shape == "saw":
        wave_ = 2 * (freq * t % 1.0) - 1
    elif shape == "triangle":
        wave_ = 2 * np.abs(2 * (freq * t % 1.0) - 1) - 1
    else:
        wave_ = np.sin(phase) + 0.3 * np.sin(2 * phase)
    envelope = np.minimum(1.0, t / 0.01) * np.exp(-t * (3.0 / max(seconds, 0.05)))
    return wave_ * envelope * volume


def compose(mood_name, seconds=30.0, seed=1):
    bpm, key, progression, mood = SONGS[mood_name]
    scale = SCALES[mood]
    rng = np.random.default_rng(seed)
    beat = 60.0 / bpm
    bar = beat * 4
    bars = max(4, int(round(seconds / bar)))
    total = int(bars * bar * RATE)
    out = np.zeros(total + RATE, dtype=np.float64)

    def put(at, samples):
        start = int(at * RATE)
        out[start:start + len(samples)] += samples[: len(out) - start]

    def degree(d, octave=0):
        return key + scale[d % 7] + 12 * (d // 7 + octave)

    melody_rhythm = [1, 0.5, 0.5, 1, 1] if mood == "major" else [0.5, 0.5, 0.5, 0.5, 1, 1]
    for b in range(bars):
        root = progression[b % len(progression)]
        t0 = b * bar
        for d in (0, 2, 4):  # pad chord
            put(t0, _voice(note(degree(root + d)), bar, "triangle", 0.10))
        for k in range(4 if mood == "major" else 8):  # bass
            step = bar / (4 if mood == "major" else 8)
            put(t0 + k * step, _voice(note(degree(root, -1)), step * 0.9, "saw" if mood == "minor" else "sine", 0.22))
        t = t0
        for length in melody_rhythm:  # melody from the chord's tones and neighbours
            d = root + int(rng.choice([0, 2, 4, 7, 1, 5]))
            put(t, _voice(note(degree(d, 1)), length * beat * 0.95, "square" if mood == "minor" else "sine", 0.16))
            t += length * beat
        for k in range(4 if mood == "major" else 8):  # percussion: noise ticks and a low thump
            step = bar / (4 if mood == "major" else 8)
            n = int(0.05 * RATE)
            noise = rng.standard_normal(n) * np.exp(-np.arange(n) / (0.01 * RATE)) * 0.08
            put(t0 + k * step, noise)
            if k % (2 if mood == "major" else 4) == 0:
                put(t0 + k * step, _voice(55.0, 0.15, "sine", 0.5))
    out = out[:total]
    # The loop's end fades into its start.
    fade = int(0.05 * RATE)
    out[-fade:] *= np.linspace(1, 0, fade)
    out[:fade] *= np.linspace(0, 1, fade)
    out /= max(1e-6, np.max(np.abs(out))) / 0.8
    return out


def write_wav(path, samples):
    data = (np.clip(samples, -1, 1) * 32767).astype("<i2").tobytes()
    with wave.open(path, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(RATE)
        f.writeframes(data)


def encode_mp3(wav, mp3, bitrate):
    _run(["lame", "--quiet", "-b", str(bitrate), wav, mp3])


def make_sound(name, kind, cue, out_dir):
    """Writes out_dir/name; returns its path."""
    target = os.path.join(out_dir, name)
    with tempfile.TemporaryDirectory() as folder:
        sx = Sox(folder)
        if kind == "music":
            raw = os.path.join(folder, "raw.wav")
            write_wav(raw, compose(cue, 30.0, seed=len(cue) * 97 + ord(cue[0])))
            wav = sx.post(raw, "reverb", "30", "50", "60", "gain", "-n", "-2")
            encode_mp3(wav, target, 64)
        else:
            wav = sx.post(effect(sx, cue), "gain", "-n", "-3", "pad", "0.01", "0.02")
            encode_mp3(wav, target, 64)
    return target
