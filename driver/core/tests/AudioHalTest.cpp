// CAudioHal: list look-ups, selector linking, power states and the callback object.
#include "driver/core/AudioHal.h"
#include "driver/core/LinkInterfaces.h"
#include "driver/host/testing/HostTest.h"

#include <vector>

namespace {

const ULONG kTag = 'laHT';

// An audio object that counts its state calls and can offer the link or selector face.
class CProbeObject : public CAudioObject, public IControlLink, public ISelector
{
public:
    CProbeObject(ULONG id, ULONG kind, bool link) : CAudioObject(nullptr, id, kind), m_link(link) {}

    NTSTATUS NonDelegatingQueryInterface(REFIID iid, PVOID* object) override
    {
        if (m_link && IsEqualGUID(iid, IID_IControlLink))
            return AnswerQuery(static_cast<IControlLink*>(this), object);
        if (GetKind() == AudioObjectKindSelector && IsEqualGUID(iid, IID_ISelector))
            return AnswerQuery(static_cast<ISelector*>(this), object);
        return CAudioObject::NonDelegatingQueryInterface(iid, object);
    }
    NTSTATUS QueryInterface(REFIID iid, PVOID* object) override { return CAudioObject::QueryInterface(iid, object); }
    ULONG AddRef() override { return CAudioObject::AddRef(); }
    ULONG Release() override { return CAudioObject::Release(); }

    NTSTATUS RestoreState() override
    {
        ++restores;
        return restoreStatus;
    }
    NTSTATUS Start() override
    {
        ++starts;
        return STATUS_SUCCESS;
    }

    // IControlLink.
    NTSTATUS SelectionChanging(ULONG, ULONG) override { return STATUS_SUCCESS; }
    NTSTATUS SetLinkMode(ULONG input) override
    {
        linkMode = input;
        return STATUS_SUCCESS;
    }
    NTSTATUS SetLinkTarget(ULONG input) override
    {
        linkTargets.push_back(input);
        return STATUS_SUCCESS;
    }

    // ISelector.
    NTSTATUS GetSelected(PULONG input) override
    {
        *input = 2;
        return STATUS_SUCCESS;
    }
    NTSTATUS Select(ULONG) override { return STATUS_SUCCESS; }
    NTSTATUS GetInputCount(PULONG count) override
    {
        *count = GetSourceCount();
        return STATUS_SUCCESS;
    }
    NTSTATUS AddListener(IControlLink*) override
    {
        ++listeners;
        return STATUS_SUCCESS;
    }

    int restores = 0;
    int starts = 0;
    int listeners = 0;
    NTSTATUS restoreStatus = STATUS_SUCCESS;
    ULONG linkMode = 0;
    std::vector<ULONG> linkTargets;

private:
    bool m_link;
};

class CProbeEngine : public IStreamEngine, public CUnknown
{
public:
    CProbeEngine() : CUnknown(nullptr) {}
    DECLARE_STD_UNKNOWN()
    ULONG IsCapture() override { return 1; }
    ULONG GetEndpointType() override { return 7; }
    ULONG GetTerminalCount() override { return 0; }
    NTSTATUS GetTerminal(ULONG, IAudioObject**) override { return STATUS_INVALID_PARAMETER; }
};

NTSTATUS CProbeEngine::NonDelegatingQueryInterface(REFIID iid, PVOID* object)
{
    if (IsEqualGUID(iid, IID_IStreamEngine))
        return AnswerQuery(static_cast<IStreamEngine*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

// Objects as (id, kind, offers the link face, source ids).
struct ObjectRow
{
    ULONG id;
    ULONG kind;
    bool link;
    std::vector<ULONG> sources;
};

class CProbeHal : public CAudioHal
{
public:
    explicit CProbeHal(std::vector<ObjectRow> rows) : CAudioHal(nullptr), m_rows(std::move(rows)) {}

    NTSTATUS BuildDevice() override
    {
        for (const ObjectRow& row : m_rows) {
            auto* object = new (NonPagedPoolNx, kTag) CProbeObject(row.id, row.kind, row.link);
            if (!object)
                return STATUS_INSUFFICIENT_RESOURCES;
            object->SetSourceIds(static_cast<ULONG>(row.sources.size()), row.sources.data());
            NTSTATUS status = AddAudioObject(object);
            if (!NT_SUCCESS(status)) {
                delete object;
                return status;
            }
            probes.push_back(object);
        }
        auto* engine = new (NonPagedPoolNx, kTag) CProbeEngine();
        engine->AddRef();
        NTSTATUS status = AddStreamEngine(engine);
        engine->Release();
        return status;
    }

    PCALLBACK_OBJECT CallbackObject() const { return m_callbackObject; }

    std::vector<CProbeObject*> probes;  // borrowed: the HAL's list holds them

private:
    std::vector<ObjectRow> m_rows;
};

class AudioHalTest : public host::HostTest
{
protected:
    CProbeHal* MakeHal(std::vector<ObjectRow> rows)
    {
        auto* hal = new (NonPagedPoolNx, kTag) CProbeHal(std::move(rows));
        hal->AddRef();
        EXPECT_EQ(hal->Init(nullptr, nullptr, nullptr, nullptr), STATUS_SUCCESS);
        return hal;
    }
};

TEST_F(AudioHalTest, LookupsGiveBorrowedPointersOrClearedFailures)
{
    CProbeHal* hal = MakeHal({{1, 0, false, {}}, {2, 2, false, {1}}, {2, 3, false, {}}});
    ASSERT_EQ(hal->GetAudioObjectCount(), 3u);
    ASSERT_EQ(hal->GetStreamEngineCount(), 1u);
    IStreamEngine* engine = reinterpret_cast<IStreamEngine*>(1);
    EXPECT_EQ(hal->GetStreamEngine(1, &engine), STATUS_INVALID_PARAMETER);
    EXPECT_EQ(engine, nullptr);
    EXPECT_EQ(hal->GetStreamEngine(0, &engine), STATUS_SUCCESS);
    EXPECT_EQ(engine->GetEndpointType(), 7u);
    IAudioObject* object = reinterpret_cast<IAudioObject*>(1);
    EXPECT_EQ(hal->GetAudioObject(3, &object), STATUS_INVALID_PARAMETER);
    EXPECT_EQ(object, nullptr);

    // Two objects with one id: the later one is found.
    ASSERT_EQ(hal->FindAudioObject(2, &object), STATUS_SUCCESS);
    EXPECT_EQ(object->GetKind(), 3u);
    EXPECT_EQ(hal->FindAudioObject(9, &object), STATUS_UNSUCCESSFUL);
    EXPECT_EQ(object, nullptr);

    EndpointRecord record;
    EXPECT_EQ(hal->GetEndpointInfo(0, nullptr), STATUS_INVALID_PARAMETER);
    EXPECT_EQ(hal->GetDeviceInfo(0, 0, &record), STATUS_SUCCESS);
    EXPECT_EQ(hal->GetComponentId(nullptr), STATUS_INVALID_DEVICE_REQUEST);
    EXPECT_EQ(hal->BuildDevice() == STATUS_SUCCESS, true);  // the probe's own; the base has none

    hal->Start();
    EXPECT_EQ(hal->probes[0]->starts, 1);
    const GUID unknownId = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    PVOID face = hal;
    EXPECT_EQ(hal->QueryInterface(unknownId, &face), STATUS_INVALID_PARAMETER);
    EXPECT_EQ(face, nullptr);
    EXPECT_EQ(hal->Release(), 0u);
}

TEST_F(AudioHalTest, SelectorChainsAreLinkedFromUpstreamAndLoopsEnd)
{
    // Selector 10 with inputs from 20 (fed by 21) and 30; 40 and 41 feed each other (a loop) into 50.
    CProbeHal* hal = MakeHal({{21, 2, true, {}},
                              {20, 2, true, {21}},
                              {30, 2, true, {}},
                              {10, AudioObjectKindSelector, false, {20, 30}},
                              {40, 2, true, {41}},
                              {41, 2, true, {40}},
                              {50, AudioObjectKindSelector, false, {40}},
                              {60, AudioObjectKindSelector, false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}});
    EXPECT_EQ(hal->probes[0]->linkTargets, std::vector<ULONG>{1});
    EXPECT_EQ(hal->probes[1]->linkTargets, std::vector<ULONG>{1});
    EXPECT_EQ(hal->probes[2]->linkTargets, std::vector<ULONG>{2});
    EXPECT_EQ(hal->probes[1]->linkMode, 2u);
    EXPECT_EQ(hal->probes[3]->listeners, 3);
    EXPECT_EQ(hal->probes[4]->linkTargets, std::vector<ULONG>{1});
    EXPECT_EQ(hal->probes[5]->linkTargets, std::vector<ULONG>{1});
    EXPECT_EQ(hal->probes[6]->listeners, 2);
    EXPECT_EQ(hal->probes[7]->listeners, 0);  // 11 inputs: left unlinked
    // RefreshEndpoints restored every object once.
    for (CProbeObject* probe : hal->probes)
        EXPECT_EQ(probe->restores, 1);
    hal->Release();
}

TEST_F(AudioHalTest, PowerStatesRestoreOnlyOnAReturnToD0)
{
    CProbeHal* hal = MakeHal({{1, 2, false, {}}, {2, 2, false, {}}});
    CProbeObject* probe = hal->probes[0];
    hal->probes[0]->restoreStatus = STATUS_UNSUCCESSFUL;  // does not stop the power-up restore
    struct Step
    {
        DEVICE_POWER_STATE state;
        int restores;
    } steps[] = {{PowerDeviceD0, 1}, {PowerDeviceD3, 1}, {PowerDeviceUnspecified, 1}, {PowerDeviceD0, 2},
                 {PowerDeviceD0, 2}, {PowerDeviceD2, 2}, {PowerDeviceMaximum, 2},     {PowerDeviceD0, 3}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.state);
        POWER_STATE state;
        state.DeviceState = step.state;
        hal->PowerChangeState(state);
        EXPECT_EQ(probe->restores, step.restores);
        EXPECT_EQ(hal->probes[1]->restores, step.restores);
    }
    DEVICE_CAPABILITIES caps = {};
    IAdapterPowerManagement* power = nullptr;
    ASSERT_EQ(hal->QueryInterface(IID_IAdapterPowerManagement, reinterpret_cast<PVOID*>(&power)), STATUS_SUCCESS);
    EXPECT_EQ(power->QueryDeviceCapabilities(&caps), STATUS_SUCCESS);
    EXPECT_EQ(caps.SurpriseRemovalOK, 1u);
    power->Release();
    hal->Release();
}

struct Notice
{
    int calls = 0;
};

TEST_F(AudioHalTest, CallbackObjectIsTemporaryAndNamedAfterTheHal)
{
    CProbeHal* hal = MakeHal({});
    WCHAR name[60];
    RtlStringCchPrintfW(name, ARRAYSIZE(name), L"\\Callback\\AudioHalAddr%p", static_cast<IAudioHal*>(hal));
    EXPECT_TRUE(host::CallbackObjectExists(name));
    Notice notice;
    PVOID registration = nullptr;
    ASSERT_EQ(hal->RegisterCallback([](PVOID context, PVOID, PVOID) { ++static_cast<Notice*>(context)->calls; },
                                    &notice, &registration),
              STATUS_SUCCESS);
    ExNotifyCallback(hal->CallbackObject(), nullptr, nullptr);
    EXPECT_EQ(notice.calls, 1);
    EXPECT_EQ(hal->UnregisterCallback(registration), STATUS_SUCCESS);
    hal->Release();
    // The fixture's leak check would also see a permanent object's memory.
    EXPECT_FALSE(host::CallbackObjectExists(name));
}

TEST_F(AudioHalTest, FailedInitFreesTheLists)
{
    auto* hal = new (NonPagedPoolNx, kTag) CProbeHal({{1, 2, false, {}}});
    hal->AddRef();
    host::PoolFailAfter(4);  // the lists, the name and the callback object, then the first object fails
    EXPECT_EQ(hal->Init(nullptr, nullptr, nullptr, nullptr), STATUS_INSUFFICIENT_RESOURCES);
    host::PoolFailAfter(SIZE_MAX);
    EXPECT_EQ(hal->GetAudioObjectCount(), 0u);
    EXPECT_EQ(host::PoolOutstanding(kHalListTag).blocks, 0u);
    IAudioObject* object;
    EXPECT_EQ(hal->GetAudioObject(0, &object), STATUS_UNSUCCESSFUL);
    hal->Release();
}

}  // namespace
