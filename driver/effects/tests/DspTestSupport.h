// What the effect-control tests share: a feature unit that keeps one on/off byte per selector, a fixture with a
// device object for the settings, and a planar block of the engine's shape.
#pragma once

#include "driver/audioclass/tests/UacTestHost.h"
#include "driver/effects/DspEffectControls.h"

#include <cmath>
#include <map>
#include <vector>

namespace dsptest {

class CFakeUnit : public IFeatureUnitBoolean
{
public:
    NTSTATUS QueryInterface(REFIID iid, PVOID* object) override
    {
        if (!IsEqualGUID(iid, IID_IFeatureUnitBoolean))
            return STATUS_INVALID_PARAMETER;
        *object = static_cast<IFeatureUnitBoolean*>(this);
        return STATUS_SUCCESS;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    NTSTATUS GetValue(ULONG selector, ULONG, PUCHAR value) override
    {
        ++reads;
        if (!NT_SUCCESS(readStatus))
            return readStatus;
        *value = values[selector];
        return STATUS_SUCCESS;
    }
    NTSTATUS SetValue(ULONG selector, ULONG, UCHAR value) override
    {
        sent.push_back(value);
        if (!NT_SUCCESS(sendStatus))
            return sendStatus;
        values[selector] = value;
        return STATUS_SUCCESS;
    }
    NTSTATUS GetChannelCount(ULONG, PULONG count) override
    {
        *count = 1;
        return STATUS_SUCCESS;
    }

    std::map<ULONG, UCHAR> values;
    std::vector<UCHAR> sent;
    int reads = 0;
    NTSTATUS readStatus = STATUS_SUCCESS;
    NTSTATUS sendStatus = STATUS_SUCCESS;
};

inline WAVEFORMATEXTENSIBLE PcmFormat(USHORT channels, ULONG rate, USHORT bits = 16)
{
    WAVEFORMATEXTENSIBLE f = {};
    f.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    f.Format.nChannels = channels;
    f.Format.nSamplesPerSec = rate;
    f.Format.wBitsPerSample = bits;
    f.Format.nBlockAlign = static_cast<USHORT>(channels * bits / 8);
    f.Format.nAvgBytesPerSec = rate * f.Format.nBlockAlign;
    f.Format.cbSize = 22;
    f.Samples.wValidBitsPerSample = bits;
    f.dwChannelMask = channels == 8 ? 0x63F : channels == 6 ? 0x3F : channels == 4 ? 0x33 : 0x3;
    f.SubFormat = KSDATAFORMAT_SUBTYPE_PCM;
    return f;
}

// Eight planes of 512 floats; the signal of a channel is a sine of its own frequency, continuing over blocks.
struct Block
{
    Block() : planes(8, std::vector<float>(512)) { Point(); }
    void Point()
    {
        for (int c = 0; c < 8; ++c)
            pointers[c] = planes[c].data();
    }
    void Fill(ULONG frames, float amplitude = 0.3f)
    {
        for (int c = 0; c < 8; ++c)
            for (ULONG i = 0; i < frames; ++i)
                planes[c][i] =
                    amplitude * std::sin(0.01f * static_cast<float>(c + 1) * static_cast<float>(position + i));
        position += frames;
    }
    std::vector<std::vector<float>> planes;
    float* pointers[8];
    ULONG position = 0;
};

class DspFixture : public uactest::UacHostTest
{
protected:
    template <class Control>
    Control* Make(ULONG selector, ULONG id = 5)
    {
        auto* control = new (NonPagedPoolNx, kDspControlTag) Control(nullptr, id);
        control->AddRef();
        made.push_back(control);
        EXPECT_EQ(control->Init(&unit, selector, m_fdo), STATUS_SUCCESS);
        return control;
    }
    void TearDown() override
    {
        for (CDspControl* c : made)
            c->Release();
        made.clear();
        UacHostTest::TearDown();
    }
    std::u16string ValueName(ULONG id, const char16_t* suffix = u"")
    {
        std::u16string name = u"Unit0";
        name += static_cast<char16_t>(u'0' + id);
        name += u"_";
        return name + suffix;
    }

    CFakeUnit unit;
    std::vector<CDspControl*> made;
};

}  // namespace dsptest
