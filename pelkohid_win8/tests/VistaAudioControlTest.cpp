// The endpoint volume class over a fake enumerator registered for the enumerator's class: the calls,
// a failure at each step, every reference given back, COM left as found; and Wine without audio.
#include "pelkohid_win8/VistaAudioControl.h"
#include "pelkohid_win8/tests/WindowFixture.h"

#include <endpointvolume.h>
#include <mmdeviceapi.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

enum FailStep
{
    kFailNone,
    kFailCreate,
    kFailDefaultEndpoint,
    kFailActivate,
    kFailCall
};

struct Script
{
    FailStep fail = kFailNone;
    BOOL mute = TRUE;
    float scalar = 0.25f;
    std::vector<std::string> calls;
    LONG live = 0;  // fake objects not yet released to 0
};

Script g_script;

HRESULT Answer(const std::string& call)
{
    g_script.calls.push_back(call);
    return g_script.fail == kFailCall ? E_FAIL : S_OK;
}

template <typename Interface>
class CFake : public Interface
{
public:
    CFake() { ++g_script.live; }
    virtual ~CFake() { --g_script.live; }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override
    {
        *out = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++m_refs); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG refs = --m_refs;
        if (refs == 0)
            delete this;
        return static_cast<ULONG>(refs);
    }

private:
    LONG m_refs = 1;
};

class CFakeVolume : public CFake<IAudioEndpointVolume>
{
public:
    HRESULT STDMETHODCALLTYPE RegisterControlChangeNotify(IAudioEndpointVolumeCallback*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UnregisterControlChangeNotify(IAudioEndpointVolumeCallback*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetChannelCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetMasterVolumeLevel(float level, LPCGUID context) override
    {
        return Answer("SetMasterVolumeLevel " + std::to_string(level) + (context ? " context" : ""));
    }
    HRESULT STDMETHODCALLTYPE SetMasterVolumeLevelScalar(float, LPCGUID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMasterVolumeLevel(float*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMasterVolumeLevelScalar(float* level) override
    {
        *level = g_script.scalar;
        return Answer("GetMasterVolumeLevelScalar");
    }
    HRESULT STDMETHODCALLTYPE SetChannelVolumeLevel(UINT, float, LPCGUID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetChannelVolumeLevelScalar(UINT, float, LPCGUID) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetChannelVolumeLevel(UINT, float*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetChannelVolumeLevelScalar(UINT, float*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetMute(BOOL mute, LPCGUID context) override
    {
        return Answer("SetMute " + std::to_string(mute) + (context ? " context" : ""));
    }
    HRESULT STDMETHODCALLTYPE GetMute(BOOL* mute) override
    {
        *mute = g_script.mute;
        return Answer("GetMute");
    }
    HRESULT STDMETHODCALLTYPE GetVolumeStepInfo(UINT*, UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE VolumeStepUp(LPCGUID context) override
    {
        return Answer(std::string("VolumeStepUp") + (context ? " context" : ""));
    }
    HRESULT STDMETHODCALLTYPE VolumeStepDown(LPCGUID context) override
    {
        return Answer(std::string("VolumeStepDown") + (context ? " context" : ""));
    }
    HRESULT STDMETHODCALLTYPE QueryHardwareSupport(DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetVolumeRange(float*, float*, float*) override { return E_NOTIMPL; }
};

class CFakeDevice : public CFake<IMMDevice>
{
public:
    HRESULT STDMETHODCALLTYPE Activate(REFIID iid, DWORD context, PROPVARIANT* params, void** out) override
    {
        g_script.calls.push_back(std::string("Activate") + (IsEqualIID(iid, IID_KalvorEndpointVolume) ? " volume" : "")
                                 + (context == CLSCTX_ALL ? " all" : "") + (params ? " params" : ""));
        if (g_script.fail == kFailActivate)
            return E_FAIL;
        *out = static_cast<IAudioEndpointVolume*>(new CFakeVolume);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OpenPropertyStore(DWORD, IPropertyStore**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetId(LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetState(DWORD*) override { return E_NOTIMPL; }
};

class CFakeEnumerator : public CFake<IMMDeviceEnumerator>
{
public:
    HRESULT STDMETHODCALLTYPE EnumAudioEndpoints(EDataFlow, DWORD, IMMDeviceCollection**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDefaultAudioEndpoint(EDataFlow flow, ERole role, IMMDevice** device) override
    {
        g_script.calls.push_back(std::string("GetDefaultAudioEndpoint") + (flow == eRender ? " render" : "")
                                 + (role == eConsole ? " console" : ""));
        if (g_script.fail == kFailDefaultEndpoint)
            return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
        *device = new CFakeDevice;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDevice(LPCWSTR, IMMDevice**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RegisterEndpointNotificationCallback(IMMNotificationClient*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE UnregisterEndpointNotificationCallback(IMMNotificationClient*) override
    {
        return E_NOTIMPL;
    }
};

class CFakeFactory : public IClassFactory
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory)) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = this;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID, void** out) override
    {
        g_script.calls.push_back("CreateInstance");
        if (g_script.fail == kFailCreate)
            return E_FAIL;
        *out = static_cast<IMMDeviceEnumerator*>(new CFakeEnumerator);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

CFakeFactory g_factory;

// Runs body on a new thread that joined the apartment first, with the fake registered there; after
// the fake is revoked and the apartment left, tells whether the thread still had COM.
bool RunInApartment(DWORD apartment, const std::function<void()>& body)
{
    bool comLeft = true;
    std::thread thread([&] {
        EXPECT_EQ(S_OK, CoInitializeEx(nullptr, apartment));
        DWORD cookie = 0;
        EXPECT_EQ(S_OK,
                  CoRegisterClassObject(CLSID_KalvorDeviceEnumerator, &g_factory, CLSCTX_INPROC_SERVER,
                                        REGCLS_MULTIPLEUSE, &cookie));
        body();
        CoRevokeClassObject(cookie);
        CoUninitialize();
        // S_OK only when nothing of the body's initialisations was left.
        const HRESULT again = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        comLeft = again != S_OK;
        if (SUCCEEDED(again))
            CoUninitialize();
    });
    thread.join();
    return comLeft;
}

class VistaAudioControlTest : public ::testing::Test
{
protected:
    void SetUp() override { g_script = Script(); }
    CVistaAudioControl m_control;
};

TEST_F(VistaAudioControlTest, EachOperationMakesTheWholeRoundAndReleasesEverything)
{
    struct Case
    {
        const char* name;
        std::function<int(CVistaAudioControl&)> operation;
        int result;
        std::string call;
    };
    BOOL mute = FALSE;
    float scalar = 0;
    const Case cases[] = {
        {"get mute", [&](CVistaAudioControl& c) { return c.GetMute(&mute); }, TRUE, "GetMute"},
        {"set mute", [](CVistaAudioControl& c) { return c.SetMute(TRUE); }, 1, "SetMute 1"},
        {"get scalar", [&](CVistaAudioControl& c) { return c.GetVolumeScalar(&scalar); }, 1,
         "GetMasterVolumeLevelScalar"},
        {"set level", [](CVistaAudioControl& c) { return c.SetVolumeLevel(-6.5f); }, 1,
         "SetMasterVolumeLevel -6.500000"},
        {"step up", [](CVistaAudioControl& c) { return c.StepUp(); }, 1, "VolumeStepUp"},
        {"step down", [](CVistaAudioControl& c) { return c.StepDown(); }, 1, "VolumeStepDown"},
    };
    const bool comLeft = RunInApartment(COINIT_APARTMENTTHREADED, [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            g_script.calls.clear();
            EXPECT_EQ(c.result, c.operation(m_control));
            const std::vector<std::string> expected = {"CreateInstance", "GetDefaultAudioEndpoint render console",
                                                       "Activate volume all", c.call};
            EXPECT_EQ(expected, g_script.calls);
            EXPECT_EQ(0, g_script.live);
        }
    });
    EXPECT_TRUE(mute);
    EXPECT_FLOAT_EQ(0.25f, scalar);
    // Each round's own CoInitialize succeeded (S_FALSE) and was balanced.
    EXPECT_FALSE(comLeft);
}

TEST_F(VistaAudioControlTest, AFailureAtAnyStepAnswersMinusOneAndReleasesWhatWasObtained)
{
    const struct
    {
        const char* name;
        FailStep step;
        size_t calls;
    } cases[] = {
        {"enumerator", kFailCreate, 1},
        {"default endpoint", kFailDefaultEndpoint, 2},
        {"activate", kFailActivate, 3},
        {"the call", kFailCall, 4},
    };
    RunInApartment(COINIT_APARTMENTTHREADED, [&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            g_script = Script();
            g_script.fail = c.step;
            BOOL mute = 7;
            EXPECT_EQ(-1, m_control.GetMute(&mute));
            EXPECT_EQ(-1, m_control.StepUp());
            EXPECT_EQ(2 * c.calls, g_script.calls.size());
            EXPECT_EQ(0, g_script.live);
        }
    });
}

// The round uninitialised COM whether or not its own CoInitialize had succeeded, so on a thread of
// the multithreaded apartment it took away the caller's initialisation.
TEST_F(VistaAudioControlTest, ComIsUninitialisedOnlyWhenTheRoundInitialisedIt)
{
    const bool comLeft = RunInApartment(COINIT_MULTITHREADED, [&] {
        EXPECT_EQ(1, m_control.StepDown());
        // The caller's initialisation is still there: another is only counted.
        const HRESULT again = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        EXPECT_EQ(S_FALSE, again);
        if (SUCCEEDED(again))
            CoUninitialize();
    });
    EXPECT_FALSE(comLeft);
}

// Wine without an audio driver (the program's environment turns it off): the enumerator is made, the
// default endpoint is not found.
TEST(WineEndpointTest, WithoutAnAudioDriverTheOperationsFail)
{
    bool checked = false;
    std::thread thread([&] {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        IMMDeviceEnumerator* enumerator = nullptr;
        ASSERT_EQ(S_OK,
                  CoCreateInstance(CLSID_KalvorDeviceEnumerator, nullptr, CLSCTX_INPROC_SERVER,
                                   __uuidof(IMMDeviceEnumerator), reinterpret_cast<void**>(&enumerator)));
        IMMDevice* device = nullptr;
        EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_NOT_FOUND), enumerator->GetDefaultAudioEndpoint(eRender, eConsole, &device));
        if (device)
            device->Release();
        enumerator->Release();
        CoUninitialize();
        checked = true;
    });
    thread.join();
    EXPECT_TRUE(checked);
    CVistaAudioControl control;
    BOOL mute = FALSE;
    EXPECT_EQ(-1, control.GetMute(&mute));
    EXPECT_EQ(-1, control.StepUp());
}

using SystemMuteTest = window_test::WindowTest;

TEST_F(SystemMuteTest, OnWineTheEndpointRoundAnswersAndTheObjectsAreKept)
{
    EXPECT_EQ(5, m_dlg->GetSystemGeneration());
    EXPECT_EQ(-1, m_dlg->GetSystemMute());
    EXPECT_EQ(-1, m_dlg->GetSystemMute());
}

}  // namespace
