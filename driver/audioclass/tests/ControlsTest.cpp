// The generic controls and the entity model's chaining and value names.
#include "driver/audioclass/UacControls.h"
#include "driver/audioclass/UacEntity.h"
#include "driver/host/testing/HostTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr ULONG kTag = 'tseT';

std::u16string Text(PCWSTR s)
{
    return std::u16string(reinterpret_cast<const char16_t*>(s));
}

template <class T, class... A>
T* Make(A... args)
{
    T* object = new (NonPagedPoolNx, kTag) T(nullptr, args...);
    object->AddRef();
    return object;
}

using ControlsTest = host::HostTest;

TEST_F(ControlsTest, ValueNamesPadTheOutputTypeToTwoCharacters)
{
    struct Case
    {
        ULONG id, type, channel;
        const char16_t* name;
    };
    const Case cases[] = {{3, 0, 1, u"Unit03_ 0_1"}, {12, 13, 0, u"Unit12_13_0"}, {12, 2, 0, u"Unit12_ 2_0"}};
    for (const Case& c : cases) {
        WCHAR name[kValueNameChars];
        ChannelValueBaseName(name, c.id, c.type);
        EXPECT_EQ(Text(name) + std::u16string(1, char16_t(u'0' + c.channel)), c.name);
    }
    WCHAR name[kValueNameChars];
    ControlValueName(name, 7);
    EXPECT_EQ(Text(name), u"Unit07_");
    TerminalTypeValueName(name, 16);
    EXPECT_EQ(Text(name), u"UACUnit16");
}

TEST_F(ControlsTest, ChannelCountFollowsTheOutputType)
{
    auto* level = Make<CVolumeControl>(1u);
    ASSERT_EQ(level->InitChannels(0, 6, 0, -100, 1), STATUS_SUCCESS);
    const std::pair<ULONG, ULONG> cases[] = {{0, 6}, {1, 6}, {2, 2}, {3, 2}, {4, 6}, {6, 6}, {17, 2}};
    for (auto [type, count] : cases) {
        level->SetOutputType(type, nullptr);
        ULONG got = 0;
        ASSERT_EQ(static_cast<ILevelControl*>(level)->GetChannelCount(&got), STATUS_SUCCESS);
        EXPECT_EQ(got, count) << type;
    }
    // The level cache has one entry beyond the channel count; the boolean cache refuses it.
    LONG value = 5;
    EXPECT_EQ(level->Get(6, &value), STATUS_SUCCESS);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(level->Get(7, &value), STATUS_INVALID_PARAMETER);
    auto* mute = Make<CMuteControl>(2u);
    ASSERT_EQ(mute->InitChannels(0, 2), STATUS_SUCCESS);
    UCHAR on = 0;
    EXPECT_EQ(mute->Get(2, &on), STATUS_INVALID_PARAMETER);
    EXPECT_EQ(mute->Set(1, 1), STATUS_SUCCESS);
    EXPECT_EQ(mute->Get(1, &on), STATUS_SUCCESS);
    EXPECT_EQ(on, 1);
    mute->Release();
    level->Release();
}

class CCountingLink : public IControlLink
{
public:
    NTSTATUS QueryInterface(REFIID, PVOID*) override { return STATUS_INVALID_PARAMETER; }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    NTSTATUS SelectionChanging(ULONG newInput, ULONG oldInput) override
    {
        changes.push_back({newInput, oldInput});
        return STATUS_SUCCESS;
    }
    NTSTATUS SetLinkMode(ULONG input) override
    {
        mode = input;
        return STATUS_SUCCESS;
    }
    NTSTATUS SetLinkTarget(ULONG) override { return STATUS_SUCCESS; }
    ULONG refs = 1;
    ULONG mode = 0;
    std::vector<std::pair<ULONG, ULONG>> changes;
};

TEST_F(ControlsTest, SelectorTellsListenersAndRefusesInputZero)
{
    auto* selector = Make<CSelectorControl>(4u);
    const ULONG ids[3] = {0, 0, 0};
    ASSERT_EQ(selector->SetSourceIds(3, ids), STATUS_SUCCESS);
    CCountingLink link;
    ASSERT_EQ(selector->AddListener(&link), STATUS_SUCCESS);
    EXPECT_EQ(selector->Select(0), STATUS_INVALID_PARAMETER);
    EXPECT_EQ(selector->Select(4), STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(link.changes.empty());
    EXPECT_EQ(selector->Select(3), STATUS_SUCCESS);
    ASSERT_EQ(link.changes.size(), 1u);
    EXPECT_EQ(link.changes[0], std::make_pair(ULONG(3), ULONG(1)));
    EXPECT_EQ(link.mode, 3u);
    // The linking's setter takes only as many ids as there are inputs.
    const ULONG linked[3] = {7, 8, 9};
    EXPECT_EQ(selector->SetInputIds(2, linked), STATUS_INVALID_PARAMETER);
    EXPECT_EQ(selector->SetInputIds(3, linked), STATUS_SUCCESS);
    selector->Release();
    EXPECT_EQ(link.refs, 1u);
}

TEST_F(ControlsTest, SumControlBypassShowsAStereoMixPin)
{
    auto* sum = Make<CSumControl>(5u);
    const ULONG ids[3] = {1, 2, 3};
    ASSERT_EQ(sum->SetSourceIds(3, ids), STATUS_SUCCESS);
    PVOID face = nullptr;
    EXPECT_EQ(sum->QueryInterface(IID_ITerminalInfo, &face), STATUS_INVALID_PARAMETER);
    sum->SetBypass(TRUE);
    EXPECT_EQ(sum->GetKind(), 0u);
    EXPECT_EQ(sum->GetSourceCount(), 0u);
    ASSERT_EQ(sum->QueryInterface(IID_ITerminalInfo, &face), STATUS_SUCCESS);
    auto* info = static_cast<ITerminalInfo*>(face);
    ULONG kind = 0;
    info->GetPinKind(&kind);
    EXPECT_EQ(kind, PinKindStereoMix);
    JackRecord jack = {};
    EXPECT_EQ(info->GetJackDescriptions(sizeof(jack), &jack, 0), STATUS_SUCCESS);
    EXPECT_EQ(jack.ChannelMapping, 3u);
    EXPECT_EQ(jack.Connected, 1u);
    info->Release();
    sum->SetBypass(FALSE);
    EXPECT_EQ(sum->GetKind(), 5u);
    EXPECT_EQ(sum->GetSourceCount(), 3u);
    sum->Release();
}

TEST_F(ControlsTest, TerminalAndTypeControlsKeepTheirKindOnUnknownValues)
{
    auto* terminal = Make<COutputTerminalControl>(1u);
    const ULONG kinds[2] = {1, 2};
    ASSERT_EQ(terminal->InitTerminal(0, 2, kinds, 0, nullptr), STATUS_SUCCESS);
    EXPECT_EQ(terminal->SetPinKind(7), STATUS_INVALID_PARAMETER);
    ULONG kind = 9;
    terminal->GetPinKind(&kind);
    EXPECT_EQ(kind, 1u);
    JackRecord jack;
    EXPECT_EQ(terminal->GetJackDescriptions(sizeof(jack), &jack, 0), STATUS_INVALID_PARAMETER);
    const ULONG six[6] = {};
    EXPECT_EQ(terminal->InitTerminal(0, 6, six, 0, nullptr), STATUS_INVALID_PARAMETER);
    terminal->Release();

    auto* types = Make<CTerminalTypeControl>(2u);
    ULONG list[2] = {1, 2};
    ASSERT_EQ(types->InitTypes(0, 2, list), STATUS_SUCCESS);
    auto* listener = Make<CVolumeControl>(3u);
    ASSERT_EQ(listener->InitChannels(0, 6, 0, -10, 1), STATUS_SUCCESS);
    ASSERT_EQ(types->AddListener(listener), STATUS_SUCCESS);
    EXPECT_EQ(types->SelectType(1), STATUS_SUCCESS);
    EXPECT_FALSE(types->IsTypeChanged());
    EXPECT_EQ(types->SelectType(5), STATUS_INVALID_PARAMETER);
    EXPECT_EQ(types->SelectType(2), STATUS_SUCCESS);
    EXPECT_TRUE(types->IsTypeChanged());
    ULONG channels = 0;
    static_cast<ILevelControl*>(listener)->GetChannelCount(&channels);
    EXPECT_EQ(channels, 2u);
    types->Release();
    listener->Release();
}

TEST_F(ControlsTest, SoftMuteClearsPlanarChannelsUpToEightAndInterleavedBlocks)
{
    auto* mute = Make<CSoftMuteControl>(1u);
    EXPECT_EQ(mute->InitChannels(0, 2), STATUS_INSUFFICIENT_RESOURCES);
    ASSERT_EQ(mute->InitChannels(0, 1), STATUS_SUCCESS);
    std::vector<std::vector<float>> planes(8, std::vector<float>(16, 0.5f));
    float* pointers[8];
    for (int c = 0; c < 8; ++c)
        pointers[c] = planes[c].data();
    WAVEFORMATEXTENSIBLE format = {};
    format.Format.wFormatTag = WAVE_FORMAT_PCM;
    format.Format.nChannels = 12;  // more channels than pointers the engine hands over
    format.Format.nBlockAlign = 24;
    mute->Process(&format, pointers, 16);
    EXPECT_EQ(planes[0][0], 0.5f);  // off: untouched
    mute->Set(0, 1);
    mute->Process(&format, pointers, 16);
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(planes[c][15], 0.0f);

    std::vector<UCHAR> interleaved(64, 0xAA);
    format.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    format.SubFormat.Data1 = 3;  // float
    format.Format.nChannels = 2;
    format.Format.nBlockAlign = 8;
    mute->Process(&format, interleaved.data(), 4);
    EXPECT_EQ(interleaved[31], 0);
    EXPECT_EQ(interleaved[32], 0xAA);
    mute->Release();
}

TEST_F(ControlsTest, ClockRatesAreBoundedAndCopiedOnlyIntoLargeEnoughLists)
{
    auto* clock = Make<CClockControl>(6u);
    std::vector<ULONG> rates(31, 48000);
    EXPECT_EQ(clock->InitRates(31, rates.data()), STATUS_INSUFFICIENT_RESOURCES);
    EXPECT_EQ(clock->InitRates(2, rates.data()), STATUS_SUCCESS);
    ULONG count = 1;
    ULONG out[2] = {};
    EXPECT_EQ(clock->GetRates(&count, out), STATUS_INVALID_PARAMETER);
    count = 2;
    EXPECT_EQ(clock->GetRates(&count, out), STATUS_SUCCESS);
    EXPECT_EQ(out[1], 48000u);
    clock->Release();
}

// An entity standing alone, for the chaining rules.
class CBareEntity : public CUacEntity
{
public:
    CBareEntity(PUNKNOWN outer, ULONG id) : CUacEntity(outer, id) {}
};

TEST_F(ControlsTest, ChainingSkipsOutputTerminalsAsSources)
{
    auto* entity = Make<CBareEntity>(3u);
    const UCHAR descriptor[9] = {9, 0x24, 3, 3, 1, 3, 0, 2, 0};
    // A device pointer is only kept; nothing is asked of it here.
    ASSERT_EQ(entity->SetDescriptor(descriptor, reinterpret_cast<IAudioHal*>(this)), STATUS_SUCCESS);

    // Added first to last: three output terminal controls, then the type control (the entry).
    std::vector<IAudioObject*> made;
    const ULONG kinds[1] = {1};
    for (ULONG id = 10; id < 13; ++id) {
        auto* terminal = Make<COutputTerminalControl>(id);
        terminal->InitTerminal(0, 1, kinds, 0, nullptr);
        entity->AddControl(terminal);
        made.push_back(terminal);
    }
    auto* types = Make<CTerminalTypeControl>(13u);
    ULONG list[3] = {1, 2, 6};
    types->InitTypes(0, 3, list);
    entity->AddControl(types);
    made.push_back(types);
    entity->ChainControls();
    const ULONG upstream = 4;
    ASSERT_EQ(entity->ConnectInputs(1, &upstream), STATUS_SUCCESS);
    for (IAudioObject* control : made) {
        ULONG count = 1, source = 99;
        control->GetSourceIds(&count, &source);
        EXPECT_EQ(source, control == types ? 4u : 13u) << control->GetId();
    }
    ULONG exit = 0;
    ASSERT_EQ(entity->GetOutputControlId(&exit), STATUS_SUCCESS);
    EXPECT_EQ(exit, 10u);
    IAudioObject* control = reinterpret_cast<IAudioObject*>(1);
    EXPECT_EQ(entity->GetControl(4, &control), STATUS_UNSUCCESSFUL);
    EXPECT_EQ(control, nullptr);
    ULONG id = 0;
    EXPECT_EQ(entity->GetPinControlId(0, 0, &id), STATUS_UNSUCCESSFUL);  // more than one control
    for (IAudioObject* m : made)
        m->Release();
    entity->Release();
}

}  // namespace
