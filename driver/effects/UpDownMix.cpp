// CUpDownMix: the fold-down and spread rules per pair of channel counts.
#include "driver/effects/UpDownMix.h"

namespace {

const float kCentre = 0.707f;
// New channels of an up-mix carry this instead of 0, to keep later recursive filters out of denormals.
const float kSilence = 1e-12f;

void Fill(float* const* ch, int first, int last, int frames)
{
    for (int c = first; c < last; ++c) {
        for (int i = 0; i < frames; ++i)
            ch[c][i] = kSilence;
    }
}

// The fold-down gains: b and a for a back pair (b its own side, a the other), d = b / 2 and e = a / 2 for two
// back pairs at once.
struct CGains
{
    float b, a, d, e;
    bool plain;
};

// Each fold reads channels 0 .. in - 1 and leaves the result in channels 0 .. out - 1.
typedef void (*FoldFn)(float* const* ch, int frames, const CGains& g);

void StereoToMono(float* const* ch, int frames, const CGains&)
{
    float* L = ch[0];
    const float* R = ch[1];
    for (int i = 0; i < frames; ++i)
        L[i] = (L[i] + R[i]) * 0.5f;
}

template <int kOut>
void QuadDown(float* const* ch, int frames, const CGains& g)
{
    float* L = ch[0];
    float* R = ch[1];
    for (int i = 0; i < frames; ++i) {
        const float q2 = ch[2][i], q3 = ch[3][i];
        const float l1 = L[i] - (g.b * q2 + g.a * q3);
        const float r1 = R[i] + g.a * q2 + g.b * q3;
        if (kOut == 1) {
            R[i] = r1;
            L[i] = (l1 + r1) * 0.5f;
        } else {
            L[i] = l1;
            R[i] = r1;
        }
    }
}

void SixToMono(float* const* ch, int frames, const CGains& g)
{
    float* L = ch[0];
    float* R = ch[1];
    for (int i = 0; i < frames; ++i) {
        const float c = ch[2][i], lfe = ch[3][i], bl = ch[4][i], br = ch[5][i];
        const float back = g.b * bl + g.a * br;
        const float l1 = L[i] + kCentre * (c + lfe) + (g.plain ? back : -back);
        const float r1 = R[i] + kCentre * (c + lfe) + g.a * bl + g.b * br;
        R[i] = r1;
        L[i] = (l1 + r1) * 0.5f;
    }
}

void SixToStereo(float* const* ch, int frames, const CGains& g)
{
    float* L = ch[0];
    float* R = ch[1];
    for (int i = 0; i < frames; ++i) {
        const float c = ch[2][i], lfe = ch[3][i], bl = ch[4][i], br = ch[5][i];
        if (g.plain) {
            L[i] = L[i] + kCentre * c + lfe + bl;
            R[i] = R[i] + kCentre * c + lfe + br;
        } else {
            L[i] = L[i] + kCentre * (c + lfe) - g.b * bl - g.a * br;
            R[i] = R[i] + kCentre * (c + lfe) + g.a * bl + g.b * br;
        }
    }
}

void SixToQuad(float* const* ch, int frames, const CGains&)
{
    float* L = ch[0];
    float* R = ch[1];
    for (int i = 0; i < frames; ++i) {
        const float front = kCentre * (ch[2][i] + ch[3][i]);
        L[i] += front;
        R[i] += front;
        ch[2][i] = ch[4][i];
        ch[3][i] = ch[5][i];
    }
}

void EightToMono(float* const* ch, int frames, const CGains& g)
{
    float* L = ch[0];
    float* R = ch[1];
    for (int i = 0; i < frames; ++i) {
        const float c = ch[2][i], lfe = ch[3][i];
        const float backL = ch[4][i] + ch[6][i], backR = ch[5][i] + ch[7][i];
        const float u = backR * g.e;
        const float l1 = L[i] + kCentre * (c + lfe) + (g.plain ? backL * g.d + u : -(backL * g.d) - u);
        const float r1 = R[i] + backL * g.e + kCentre * (c + lfe) + backR * g.d;
        R[i] = r1;
        L[i] = (l1 + r1) * 0.5f;
    }
}

void EightToStereo(float* const* ch, int frames, const CGains& g)
{
    float* L = ch[0];
    float* R = ch[1];
    for (int i = 0; i < frames; ++i) {
        const float c = ch[2][i], lfe = ch[3][i];
        const float bl = ch[4][i], br = ch[5][i], sl = ch[6][i], sr = ch[7][i];
        if (g.plain) {
            L[i] = L[i] + kCentre * c + lfe + bl + sl;
            R[i] = R[i] + kCentre * c + lfe + br + sr;
        } else {
            L[i] = L[i] + kCentre * (c + lfe) - (bl + sl) * g.d - (br + sr) * g.e;
            R[i] = R[i] + kCentre * (c + lfe) + (bl + sl) * g.e + (br + sr) * g.d;
        }
    }
}

// 8 to 4 also folds the centre and LFE into the front pair; 8 to 6 keeps them.
template <int kOut>
void EightToBackPair(float* const* ch, int frames, const CGains& g)
{
    float* L = ch[0];
    float* R = ch[1];
    for (int i = 0; i < frames; ++i) {
        const float bl = ch[4][i], br = ch[5][i], sl = ch[6][i], sr = ch[7][i];
        const float newBl = g.b * bl + sl + g.a * br;
        const float newBr = g.a * bl + sr + g.b * br;
        if (kOut == 4) {
            const float front = kCentre * (ch[2][i] + ch[3][i]);
            L[i] += front;
            R[i] += front;
            ch[2][i] = newBl;
            ch[3][i] = newBr;
        } else {
            ch[4][i] = newBl;
            ch[5][i] = newBr;
        }
    }
}

struct CFold
{
    int inCount, outCount;
    FoldFn fold;
};

// Every fold-down with a rule; other pairs with fewer outputs than inputs leave the block unchanged.
constexpr CFold kFolds[] = {
    {2, 1, StereoToMono},       {4, 1, QuadDown<1>},        {4, 2, QuadDown<2>}, {6, 1, SixToMono},
    {6, 2, SixToStereo},        {6, 4, SixToQuad},          {8, 1, EightToMono}, {8, 2, EightToStereo},
    {8, 4, EightToBackPair<4>}, {8, 6, EightToBackPair<6>},
};

}  // namespace

void CUpDownMix(float* const* ch, int inCount, int outCount, int frames, bool plain)
{
    if (ch == nullptr || inCount == outCount || frames <= 0 || inCount < 1 || inCount > 8 || outCount < 1
        || outCount > 8) {
        return;
    }

    if (outCount > inCount) {
        switch (inCount) {
        case 2:
            Fill(ch, 2, outCount, frames);
            break;
        case 4:
            if (outCount >= 6) {
                for (int i = 0; i < frames; ++i) {
                    ch[4][i] = ch[2][i];
                    ch[5][i] = ch[3][i];
                }
                Fill(ch, 2, 4, frames);
                Fill(ch, 6, outCount, frames);
            }
            break;
        case 6:
            Fill(ch, 6, outCount, frames);
            break;
        default:
            break;
        }
        return;
    }

    const float b = plain ? 1.0f : 0.871f;
    const float a = plain ? 0.0f : 0.49f;
    const CGains gains = {b, a, b * 0.5f, a * 0.5f, plain};
    for (const CFold& f : kFolds) {
        if (f.inCount == inCount && f.outCount == outCount) {
            f.fold(ch, frames, gains);
            return;
        }
    }
}
