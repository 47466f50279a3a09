// CUpDownMix: the fold-down and spread rules per pair of channel counts.
#include "driver/effects/UpDownMix.h"

namespace {

const float kCentre = 0.707f;
// New channels of an up-mix carry this instead of 0, to keep later recursive filters out of denormals.
const float kSilence = 1e-12f;

void Fill(float* const* ch, int first, int last, int frames)
{
    for (int c = first; c < last; ++c) {
        for (int i = 0; i < frames; ++i) ch[c][i] = kSilence;
    }
}

}  // namespace

void CUpDownMix(float* const* ch, int inCount, int outCount, int frames, bool plain)
{
    if (ch == nullptr || inCount == outCount || frames <= 0 || inCount < 1 || inCount > 8 || outCount < 1 ||
        outCount > 8) {
        return;
    }
    const float b = plain ? 1.0f : 0.871f;
    const float a = plain ? 0.0f : 0.49f;
    const float d = b * 0.5f;
    const float e = a * 0.5f;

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

    float* L = ch[0];
    float* R = inCount >= 2 ? ch[1] : nullptr;
    switch (inCount * 10 + outCount) {
    case 21:
        for (int i = 0; i < frames; ++i) L[i] = (L[i] + R[i]) * 0.5f;
        break;
    case 41:
    case 42:
        for (int i = 0; i < frames; ++i) {
            const float q2 = ch[2][i], q3 = ch[3][i];
            const float l1 = L[i] - (b * q2 + a * q3);
            const float r1 = R[i] + a * q2 + b * q3;
            if (outCount == 1) {
                R[i] = r1;
                L[i] = (l1 + r1) * 0.5f;
            } else {
                L[i] = l1;
                R[i] = r1;
            }
        }
        break;
    case 61:
        for (int i = 0; i < frames; ++i) {
            const float c = ch[2][i], lfe = ch[3][i], bl = ch[4][i], br = ch[5][i];
            const float back = b * bl + a * br;
            const float l1 = L[i] + kCentre * (c + lfe) + (plain ? back : -back);
            const float r1 = R[i] + kCentre * (c + lfe) + a * bl + b * br;
            R[i] = r1;
            L[i] = (l1 + r1) * 0.5f;
        }
        break;
    case 62:
        for (int i = 0; i < frames; ++i) {
            const float c = ch[2][i], lfe = ch[3][i], bl = ch[4][i], br = ch[5][i];
            if (plain) {
                L[i] = L[i] + kCentre * c + lfe + bl;
                R[i] = R[i] + kCentre * c + lfe + br;
            } else {
                L[i] = L[i] + kCentre * (c + lfe) - b * bl - a * br;
                R[i] = R[i] + kCentre * (c + lfe) + a * bl + b * br;
            }
        }
        break;
    case 64:
        for (int i = 0; i < frames; ++i) {
            const float front = kCentre * (ch[2][i] + ch[3][i]);
            L[i] += front;
            R[i] += front;
            ch[2][i] = ch[4][i];
            ch[3][i] = ch[5][i];
        }
        break;
    case 81:
        for (int i = 0; i < frames; ++i) {
            const float c = ch[2][i], lfe = ch[3][i];
            const float backL = ch[4][i] + ch[6][i], backR = ch[5][i] + ch[7][i];
            const float u = backR * e;
            const float l1 = L[i] + kCentre * (c + lfe) + (plain ? backL * d + u : -(backL * d) - u);
            const float r1 = R[i] + backL * e + kCentre * (c + lfe) + backR * d;
            R[i] = r1;
            L[i] = (l1 + r1) * 0.5f;
        }
        break;
    case 82:
        for (int i = 0; i < frames; ++i) {
            const float c = ch[2][i], lfe = ch[3][i];
            const float bl = ch[4][i], br = ch[5][i], sl = ch[6][i], sr = ch[7][i];
            if (plain) {
                L[i] = L[i] + kCentre * c + lfe + bl + sl;
                R[i] = R[i] + kCentre * c + lfe + br + sr;
            } else {
                L[i] = L[i] + kCentre * (c + lfe) - (bl + sl) * d - (br + sr) * e;
                R[i] = R[i] + kCentre * (c + lfe) + (bl + sl) * e + (br + sr) * d;
            }
        }
        break;
    case 84:
    case 86:
        for (int i = 0; i < frames; ++i) {
            const float bl = ch[4][i], br = ch[5][i], sl = ch[6][i], sr = ch[7][i];
            const float newBl = b * bl + sl + a * br;
            const float newBr = a * bl + sr + b * br;
            if (outCount == 4) {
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
        break;
    default:
        break;
    }
}
