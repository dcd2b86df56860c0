// The fallback sound: a short cheerful jingle in C major, synthesised sample by sample and
// written as a 16-bit mono PCM WAV by the small writer below (no tools needed at build time).
#include "Assets.h"

#include <QList>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

struct Note {
    double start;  // seconds
    double length; // seconds until release
    int midi;      // MIDI note number
    double gain;
    bool bass; // soft triangle-like bass instead of the bright bell
};

// A rising arpeggio, a little turn, and a held major chord; the bass walks C - G - C.
const Note kScore[] = {
    {0.00, 0.18, 72, 0.55, false}, {0.18, 0.18, 76, 0.55, false}, {0.36, 0.18, 79, 0.55, false},
    {0.54, 0.30, 84, 0.60, false}, {0.90, 0.14, 81, 0.45, false}, {1.04, 0.14, 83, 0.45, false},
    {1.18, 1.10, 84, 0.60, false}, {1.18, 1.10, 79, 0.30, false}, {1.18, 1.10, 76, 0.30, false},
    {0.00, 0.50, 48, 0.55, true},  {0.54, 0.34, 55, 0.50, true},  {0.90, 0.26, 43, 0.50, true},
    {1.18, 1.10, 48, 0.60, true},
};
constexpr double kLength = 2.8;

double frequency(int midi)
{
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Fast attack, exponential decay, short release after the note's length.
double envelope(const Note& n, double t)
{
    const double attack = std::min(1.0, t / 0.006);
    const double decay = std::exp(-t / (n.bass ? 0.6 : 0.45));
    const double release = t < n.length ? 1.0 : std::exp(-(t - n.length) / 0.05);
    return attack * decay * release;
}

double voice(const Note& n, double t)
{
    const double w = 2 * kPi * frequency(n.midi) * t;
    if (n.bass)
        return std::sin(w) - std::sin(3 * w) / 9 + std::sin(5 * w) / 25;
    // Bell-like: fundamental, octave and a quickly fading twelfth.
    return std::sin(w) + 0.35 * std::sin(2 * w) + 0.2 * std::exp(-t / 0.08) * std::sin(3 * w);
}

QList<double> render()
{
    QList<double> mix(int(kLength * kRate), 0.0);
    for (const Note& n : kScore) {
        const int first = int(n.start * kRate);
        const int last = std::min(int(mix.size()), first + int((n.length + 0.4) * kRate));
        for (int i = first; i < last; ++i) {
            const double t = double(i - first) / kRate;
            mix[i] += n.gain * envelope(n, t) * voice(n, t);
        }
    }
    // Fade the very end so the file stops on silence.
    const int fade = kRate / 20;
    for (int i = 0; i < fade; ++i)
        mix[mix.size() - 1 - i] *= double(i) / fade;
    return mix;
}

void put16(QByteArray& b, quint16 v)
{
    b.append(char(v & 0xFF)).append(char(v >> 8));
}
void put32(QByteArray& b, quint32 v)
{
    put16(b, quint16(v & 0xFFFF));
    put16(b, quint16(v >> 16));
}

QByteArray wavFile(const QList<qint16>& samples)
{
    const quint32 dataBytes = quint32(samples.size()) * 2;
    QByteArray b;
    b.append("RIFF");
    put32(b, 36 + dataBytes);
    b.append("WAVEfmt ");
    put32(b, 16); // fmt chunk size
    put16(b, 1);  // PCM
    put16(b, 1);  // mono
    put32(b, kRate);
    put32(b, kRate * 2); // bytes per second
    put16(b, 2);         // block align
    put16(b, 16);        // bits per sample
    b.append("data");
    put32(b, dataBytes);
    for (qint16 s : samples)
        put16(b, quint16(s));
    return b;
}

} // namespace

QByteArray makeJingleWav()
{
    const QList<double> mix = render();
    double peak = 0;
    for (double v : mix)
        peak = std::max(peak, std::abs(v));
    const double scale = 0.8 * 32767 / peak;
    QList<qint16> samples;
    samples.reserve(mix.size());
    for (double v : mix)
        samples.append(qint16(std::lround(v * scale)));
    return wavFile(samples);
}
