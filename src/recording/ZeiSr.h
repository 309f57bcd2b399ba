// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Export of a recording as a sigrok session file (.sr), the input of
// sigrok-cli's protocol decoders and of PulseView: a zip archive with a
// "version" file, a "metadata" file (sample rate, 32 probes named as in the
// VCD, 4 bytes per sample: E0 E1 A0 A1, E0.0 = probe 1) and the samples in
// chunks "logic-1-1", "logic-1-2", ... The recording holds changes; the
// samples are the values in force at each sample time of the chosen rate,
// computed while the archive is written, so no copy of them is held.
#include "recording/ZeiExp.h"

#include <cstdint>

class SpePuf;

// The rate to sample a recording of cycles at: the median interval of the
// sides' cycles, as a whole number of samples per second (1 Hz .. 1 MHz);
// 1 kHz where too few cycles ran to say.
uint64_t SrZykRate(const ZeiAuf& auf);

// The rate at which no two changes of [von, bis] fall into one sample, so
// that every edge keeps its own sample: one sample period no longer than
// the shortest time between two changes there, and at least mindestHz (a
// decoder wants several samples a bit). At most 1 MHz, the resolution of
// the time stamps.
uint64_t SrRate(const ZeiAuf& auf, qint64 von, qint64 bis, uint64_t mindestHz);

// The most samples one session file holds here (1 GiB of samples); a
// longer recording at its lossless rate is refused, never thinned out.
inline constexpr uint64_t SrMaxPro = uint64_t(1) << 28;

// The number of samples for [von, bis] at rateHz: one at von and one for
// every further sample time up to bis.
uint64_t SrProben(qint64 von, qint64 bis, uint64_t rateHz);

// Writes the session of [von, bis] sampled at rateHz. Markers go into a
// text file "marken.txt" in the archive (sigrok ignores it) with their
// sample numbers. False when writing failed (the stream holds the reason).
bool SrSch(const ZeiAuf& auf, const BitNam& namen, qint64 von, qint64 bis, uint64_t rateHz, SpePuf& aus);
