// The endpoint volume class.
#include "pelkohid_win8/VistaAudioControl.h"

#include <endpointvolume.h>
#include <mmdeviceapi.h>

#include <functional>

const CLSID CLSID_KalvorDeviceEnumerator = {
    0xBCDE0395, 0xE52F, 0x467C, {0x8E, 0x3D, 0xC4, 0x57, 0x92, 0x91, 0x69, 0x2E}};
const IID IID_KalvorEndpointVolume = {0x5CDF2C82, 0x841E, 0x4546, {0x97, 0x22, 0x0C, 0xF7, 0x40, 0x78, 0x22, 0x9A}};

namespace {

const IID kDeviceEnumeratorInterface = {0xA95664D2, 0x9614, 0x4F35, {0xA7, 0x46, 0xDE, 0x8D, 0xB6, 0x36, 0x17, 0xE6}};

template <typename Interface>
void Release(Interface*& object)
{
    if (object) {
        object->Release();
        object = nullptr;
    }
}

// The round every operation makes; call answers the operation's result, or -1 when it failed.
int WithEndpointVolume(const std::function<int(IAudioEndpointVolume*)>& call)
{
    // Uninitialised only when this round initialised it (also S_FALSE: counted all the same).
    const bool comInitialised = SUCCEEDED(CoInitialize(nullptr));
    IMMDeviceEnumerator* enumerator = nullptr;
    IMMDevice* device = nullptr;
    IAudioEndpointVolume* volume = nullptr;
    int result = -1;
    if (SUCCEEDED(CoCreateInstance(CLSID_KalvorDeviceEnumerator, nullptr, CLSCTX_INPROC_SERVER,
                                   kDeviceEnumeratorInterface, reinterpret_cast<void**>(&enumerator)))) {
        OutputDebugStringW(L"Sucessfully created enumerator\n");
        if (SUCCEEDED(enumerator->GetDefaultAudioEndpoint(eRender, eConsole, &device))
            && SUCCEEDED(
                device->Activate(IID_KalvorEndpointVolume, CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&volume)))) {
            result = call(volume);
            if (result != -1)
                OutputDebugStringW(L"Successfully created IAudioEndpointVolume object\n");
        }
    }
    Release(enumerator);
    Release(device);
    Release(volume);
    if (comInitialised)
        CoUninitialize();
    return result;
}

int OneIfDone(HRESULT hr)
{
    return SUCCEEDED(hr) ? 1 : -1;
}

}  // namespace

int CVistaAudioControl::GetMute(BOOL* mute)
{
    return WithEndpointVolume([&](IAudioEndpointVolume* volume) {
        BOOL value = FALSE;
        if (FAILED(volume->GetMute(&value)))
            return -1;
        if (mute)
            *mute = value;
        return static_cast<int>(value);
    });
}

int CVistaAudioControl::SetMute(BOOL mute)
{
    return WithEndpointVolume([&](IAudioEndpointVolume* volume) { return OneIfDone(volume->SetMute(mute, nullptr)); });
}

int CVistaAudioControl::GetVolumeScalar(float* level)
{
    return WithEndpointVolume(
        [&](IAudioEndpointVolume* volume) { return OneIfDone(volume->GetMasterVolumeLevelScalar(level)); });
}

int CVistaAudioControl::SetVolumeLevel(float decibels)
{
    return WithEndpointVolume(
        [&](IAudioEndpointVolume* volume) { return OneIfDone(volume->SetMasterVolumeLevel(decibels, nullptr)); });
}

int CVistaAudioControl::StepUp()
{
    return WithEndpointVolume([](IAudioEndpointVolume* volume) { return OneIfDone(volume->VolumeStepUp(nullptr)); });
}

int CVistaAudioControl::StepDown()
{
    return WithEndpointVolume([](IAudioEndpointVolume* volume) { return OneIfDone(volume->VolumeStepDown(nullptr)); });
}
