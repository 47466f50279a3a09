// The stereo render engine with both effect controls as the effects HAL sets it up (surround, then headphone,
// chained), on a feature unit that takes every value: for checks and measurements of the render path outside a
// device.
#pragma once

#include "driver/effects/DspEffectControls.h"
#include "driver/effects/DspRenderEngine.h"

namespace dsppath {

class CAcceptingUnit : public IFeatureUnitBoolean
{
public:
    NTSTATUS QueryInterface(REFIID, PVOID* object) override
    {
        *object = static_cast<IFeatureUnitBoolean*>(this);
        return STATUS_SUCCESS;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    NTSTATUS GetValue(ULONG, ULONG, PUCHAR value) override
    {
        *value = 0;
        return STATUS_SUCCESS;
    }
    NTSTATUS SetValue(ULONG, ULONG, UCHAR) override { return STATUS_SUCCESS; }
    NTSTATUS GetChannelCount(ULONG, PULONG count) override
    {
        *count = 1;
        return STATUS_SUCCESS;
    }
};

class CStereoRenderPath
{
public:
    // Without controls: the engine's own conversions, limiter and cut only. The switches are set before the
    // first block, as a client sets them before the stream runs.
    CStereoRenderPath(const WAVEFORMATEXTENSIBLE& format, bool controls, UCHAR surroundOn, UCHAR headphoneOn)
        : m_format(format)
    {
        engine = new (NonPagedPoolNx, 'htaP') CDspRenderEngine(nullptr, 1, 1);
        engine->AddRef();
        engine->Init(0, nullptr);
        engine->SetCurrentFormat(m_format);
        engine->AllocateScratch();
        engine->Limiter()->SetFormat(&m_format);
        if (!controls)
            return;
        surround = new (NonPagedPoolNx, kDspControlTag) CDspSurroundControl(nullptr, 5);
        headphone = new (NonPagedPoolNx, kDspControlTag) CDspHeadphoneControl(nullptr, 6);
        for (CDspControl* control : {static_cast<CDspControl*>(surround), static_cast<CDspControl*>(headphone)}) {
            control->AddRef();
            control->Init(&m_unit, control == surround ? kSurroundSelector : kHeadphoneSelector, nullptr);
            control->SetFormat(&m_format);
            control->SetValue(control == surround ? surroundOn : headphoneOn);
            engine->AddControl(control);
        }
        surround->SetNext(headphone);
    }
    ~CStereoRenderPath()
    {
        if (surround)
            surround->Release();
        if (headphone)
            headphone->Release();
        engine->Release();
    }
    CStereoRenderPath(const CStereoRenderPath&) = delete;
    CStereoRenderPath& operator=(const CStereoRenderPath&) = delete;

    // One transfer of frames in place: the processors, the engine limiter and the cut; channels 0 and 1 of every
    // frame are then packed at the start of data.
    void Run(PUCHAR data, ULONG frames)
    {
        engine->ProcessBuffer(data, frames * m_format.Format.nBlockAlign);
        engine->LimitAndCut(data, frames);
    }

    CDspRenderEngine* engine = nullptr;
    CDspSurroundControl* surround = nullptr;
    CDspHeadphoneControl* headphone = nullptr;

private:
    CAcceptingUnit m_unit;
    WAVEFORMATEXTENSIBLE m_format;
};

}  // namespace dsppath
