// Generator of the headphone responses.
//
// Head responses: per loudspeaker and ear, the direct sound and three early reflections (floor, side wall, back
// wall), each delayed by its path and the ear's place on a spherical head (Woodworth's delay) and filtered by the
// head's shadow (a one-pole shelf whose high-frequency gain follows the angle between source and ear), designed
// on a 2048-point frequency grid and cut to 1024 taps. Tails: per ear, independent noise in two bands with their
// own exponential decay, so the high band dies first as in a furnished room; the level follows the room's size.
// Crosstalk pairs: the regularised inverse of the two-loudspeaker path matrix of the same head.
#include "driver/effects/HeadphoneResponseGen.h"

#include "driver/effects/HeadphoneResponses.h"

#include <cmath>
#include <complex>
#include <cstdint>

namespace {

using Complex = std::complex<double>;
const double kPi = 3.14159265358979323846;
const double kSpeedOfSound = 343.0;
const double kFs = headphone::kSampleRate;

// In-place radix-2 FFT; inverse without the 1/N scale.
void Fft(std::vector<Complex>& x, bool inverse)
{
    const size_t n = x.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(x[i], x[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double angle = 2.0 * kPi / (double)len * (inverse ? 1.0 : -1.0);
        for (size_t i = 0; i < n; i += len) {
            for (size_t k = 0; k < len / 2; ++k) {
                const Complex w = std::polar(1.0, angle * (double)k);
                const Complex u = x[i + k];
                const Complex v = x[i + k + len / 2] * w;
                x[i + k] = u + v;
                x[i + k + len / 2] = u - v;
            }
        }
    }
}

// Deterministic on every platform (the standard distributions are not).
class CNoise
{
public:
    explicit CNoise(uint32_t seed) : m_state(seed) {}
    double Uniform()  // [-1, 1)
    {
        m_state += 0x9E3779B9u;
        uint32_t z = m_state;
        z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
        z = (z ^ (z >> 13)) * 0xC2B2AE35u;
        z ^= z >> 16;
        return (double)z / 2147483648.0 - 1.0;
    }
    double Gaussian()  // Irwin-Hall approximation, unit variance
    {
        double s = 0.0;
        for (int i = 0; i < 6; ++i)
            s += Uniform();
        return s / std::sqrt(2.0);
    }

private:
    uint32_t m_state;
};

struct Head
{
    double radius;    // metres
    double earAngle;  // degrees from the front to each ear
};

struct Room
{
    double floorDelay, floorGain;  // ms after the direct sound, linear
    double wallDelay, wallGain;
    double backDelay, backGain;
    double reverbLevel;  // tail energy over the direct sound's
};

const Room kRooms[headphone::kRoomCodes] = {
    {2.4, 0.42, 4.1, 0.34, 9.0, 0.22, 0.30},
    {3.3, 0.40, 5.8, 0.33, 12.5, 0.22, 0.42},
    {4.4, 0.38, 8.0, 0.31, 17.0, 0.21, 0.58},
};

// Front-pair azimuth (degrees) and head of an angle code; the variant flag is a slightly larger head with the ears
// further back.
void AngleOf(int code, double* azimuth, Head* head)
{
    const bool variant = code == 25 || code == 30 || code == 35 || code == 40;
    *head = variant ? Head{0.0935, 100.0} : Head{0.0875, 90.0};
    switch (code) {
    case 24:
    case 25:
        *azimuth = 25.0;
        break;
    case 29:
    case 30:
    case 31:
        *azimuth = 30.0;
        break;
    case 34:
    case 35:
        *azimuth = 35.0;
        break;
    default:
        *azimuth = 40.0;
        break;
    }
}

// Angle (radians, 0..pi) between a source at azimuth az and the ear at earAz, degrees clockwise from the front.
double IncidenceAngle(double az, double earAz)
{
    const double d = (az - earAz) * kPi / 180.0;
    return std::acos(std::cos(d));
}

// Head shadow of a sphere at frequency f for incidence angle psi, and the path delay in seconds from the head's
// centre to the ear (0 when the ear faces the source, up to (pi/2 + 1) a / c on the far side).
Complex Shadow(const Head& head, double psi, double f)
{
    const double w0 = kSpeedOfSound / head.radius;
    const double minAlpha = 0.1, minAngle = 150.0 * kPi / 180.0;
    const double alpha = (1.0 + minAlpha / 2.0) + (1.0 - minAlpha / 2.0) * std::cos(psi / minAngle * kPi);
    const Complex jw(0.0, 2.0 * kPi * f);
    return (1.0 + alpha * jw / (2.0 * w0)) / (1.0 + jw / (2.0 * w0));
}

double EarDelay(const Head& head, double psi)
{
    const double a = head.radius / kSpeedOfSound;
    return psi < kPi / 2.0 ? a * (1.0 - std::cos(psi)) : a * (1.0 + psi - kPi / 2.0);
}

struct Path
{
    double azimuth;  // degrees
    double delay;    // seconds
    double gain;
    double cutoff;  // Hz of the surface's one-pole loss, 0 for none
};

// Sum of the paths heard at one ear, as 1024 taps.
void DesignResponse(const Head& head, double earAz, const Path* paths, int count, float* out)
{
    const int n = 2048;
    std::vector<Complex> h(n);
    for (int k = 0; k <= n / 2; ++k) {
        const double f = (double)k * kFs / n;
        Complex sum = 0.0;
        for (int p = 0; p < count; ++p) {
            const double psi = IncidenceAngle(paths[p].azimuth, earAz);
            const double t = paths[p].delay + EarDelay(head, psi);
            Complex v = paths[p].gain * Shadow(head, psi, f) * std::polar(1.0, -2.0 * kPi * f * t);
            if (paths[p].cutoff > 0.0)
                v /= Complex(1.0, f / paths[p].cutoff);
            sum += v;
        }
        // Bin n/2 must be real for a real response.
        h[k] = k == n / 2 ? Complex(sum.real(), 0.0) : sum;
        if (k > 0 && k < n / 2)
            h[n - k] = std::conj(sum);
    }
    Fft(h, true);
    const int taps = headphone::kHeadTaps;
    const int fade = 128;
    for (int i = 0; i < taps; ++i) {
        double v = h[i].real() / n;
        if (i >= taps - fade)
            v *= 0.5 * (1.0 + std::cos(kPi * (double)(i - (taps - fade) + 1) / fade));
        out[i] = (float)v;
    }
}

// Loudspeaker azimuths in source order L, R, C, BL, BR.
void SourceAzimuths(double front, double* az)
{
    az[0] = -front;
    az[1] = front;
    az[2] = 0.0;
    az[3] = -110.0;
    az[4] = 110.0;
}

const double kDirectGain = 0.35;
const double kBaseDelay = 12.0 / kFs;

void MakeHeadSet(int angleCode, const Room& room, float* out)
{
    double front;
    Head head;
    AngleOf(angleCode, &front, &head);
    double az[5];
    SourceAzimuths(front, az);
    for (int s = 0; s < 5; ++s) {
        const double side = az[s] < 0.0 ? -1.0 : 1.0;
        // Side-wall image: further out on the source's side; back-wall image: mirrored front to back.
        const double wallAz = side * std::fmax(std::fabs(az[s]) + 35.0, 75.0);
        const double backAz = side * (180.0 - std::fabs(az[s]));
        const Path paths[4] = {
            {az[s], kBaseDelay, kDirectGain, 0.0},
            {az[s], kBaseDelay + room.floorDelay * 1e-3, kDirectGain * room.floorGain, 9000.0},
            {wallAz, kBaseDelay + room.wallDelay * 1e-3, kDirectGain * room.wallGain, 6000.0},
            {backAz, kBaseDelay + room.backDelay * 1e-3, kDirectGain * room.backGain, 4500.0},
        };
        for (int ear = 0; ear < 2; ++ear) {
            const double earAz = ear == 0 ? -head.earAngle : head.earAngle;
            DesignResponse(head, earAz, paths, 4, out + (2 * s + ear) * headphone::kHeadTaps);
        }
    }
}

// The tail follows the head responses (it starts 1024 frames after the direct sound) and decays to about -50 dB
// at its end; its energy is the room's share of the direct sound's.
void MakeTail(CNoise& noise, const Room& room, int length, bool bright, float* left, float* right)
{
    const double start = headphone::kHeadTaps / kFs;
    const double end = (headphone::kHeadTaps + length) / kFs;
    const double rtLow = end * 60.0 / 50.0;
    const double rtHigh = rtLow * (bright ? 0.7 : 0.55);
    const double lowPole = std::exp(-2.0 * kPi * 1800.0 / kFs);
    float* ears[2] = {left, right};
    for (float* ear : ears) {
        double low = 0.0, energy = 0.0;
        std::vector<double> v(length);
        for (int i = 0; i < length; ++i) {
            const double t = start + i / kFs;
            const double x = noise.Gaussian();
            low = (1.0 - lowPole) * x + lowPole * low;
            const double high = x - low;
            const double dt = t - start;
            double y = low * std::exp(-6.9078 * dt / rtLow) + 0.6 * high * std::exp(-6.9078 * dt / rtHigh);
            const int fadeIn = 96, fadeOut = 256;
            if (i < fadeIn)
                y *= (double)i / fadeIn;
            if (i >= length - fadeOut)
                y *= 0.5 * (1.0 + std::cos(kPi * (double)(i - (length - fadeOut) + 1) / fadeOut));
            v[i] = y;
            energy += y * y;
        }
        const double gain = std::sqrt(room.reverbLevel * kDirectGain * kDirectGain / energy);
        for (int i = 0; i < length; ++i)
            ear[i] = (float)(v[i] * gain);
    }
}

// Direct and cross filters for loudspeakers at +-angle: the inverse of [[Hi, Hc], [Hc, Hi]] with Tikhonov
// regularisation, 48 frames of modelling delay, windowed to 256 taps.
void MakeCrosstalk(double angle, float* direct, float* cross)
{
    const Head head{0.0875, 90.0};
    const int n = 1024;
    const double beta = 0.02, modelDelay = 48.0 / kFs;
    std::vector<Complex> d(n), c(n);
    const double psiNear = IncidenceAngle(angle, 90.0), psiFar = IncidenceAngle(-angle, 90.0);
    for (int k = 0; k <= n / 2; ++k) {
        const double f = (double)k * kFs / n;
        const Complex hi = Shadow(head, psiNear, f) * std::polar(1.0, -2.0 * kPi * f * EarDelay(head, psiNear));
        const Complex hc = Shadow(head, psiFar, f) * std::polar(1.0, -2.0 * kPi * f * EarDelay(head, psiFar));
        const Complex det = hi * hi - hc * hc;
        const Complex inv = std::conj(det) / (std::norm(det) + beta) * std::polar(1.0, -2.0 * kPi * f * modelDelay);
        Complex vd = hi * inv, vc = -hc * inv;
        if (k == n / 2) {
            vd = vd.real();
            vc = vc.real();
        }
        d[k] = vd;
        c[k] = vc;
        if (k > 0 && k < n / 2) {
            d[n - k] = std::conj(vd);
            c[n - k] = std::conj(vc);
        }
    }
    Fft(d, true);
    Fft(c, true);
    const int taps = headphone::kCrosstalkTaps, fade = 64;
    for (int i = 0; i < taps; ++i) {
        double w = 1.0;
        if (i >= taps - fade)
            w = 0.5 * (1.0 + std::cos(kPi * (double)(i - (taps - fade) + 1) / fade));
        direct[i] = (float)(d[i].real() / n * w);
        cross[i] = (float)(c[i].real() / n * w);
    }
}

}  // namespace

HeadphoneResponseSet GenerateHeadphoneResponses(unsigned seed)
{
    using namespace headphone;
    HeadphoneResponseSet set;
    set.head.assign((size_t)kHeadSets * kHeadSetFloats, 0.0f);
    set.tails.assign(kTailFloats, 0.0f);
    set.crosstalk.assign(kCrosstalkFloats, 0.0f);
    for (int a = 0; a < kAngleCodeCount; ++a) {
        for (int r = 0; r < kRoomCodes; ++r) {
            MakeHeadSet(kAngleCodes[a], kRooms[r], &set.head[(size_t)(a * kRoomCodes + r) * kHeadSetFloats]);
        }
    }
    CNoise noise(seed);
    for (int t = 0; t < kTailSets; ++t) {
        float* left = &set.tails[TailOffset(t)];
        MakeTail(noise, kRooms[t % kRoomCodes], kTailLengths[t], t / kRoomCodes == 1, left, left + kTailLengths[t]);
    }
    for (int i = 0; i < kCrosstalkAngleCount; ++i) {
        float* pair = &set.crosstalk[(size_t)i * 2 * kCrosstalkTaps];
        MakeCrosstalk(kCrosstalkAngles[i], pair, pair + kCrosstalkTaps);
    }
    return set;
}
