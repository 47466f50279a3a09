// Zembrol.dll stand-in: the chip maker's configuration library over a simulated driver's named
// properties, with the device list and the change callbacks, every call logged.
#include "outside/StandIn.h"
#include "outside/control/StandInLibrary.h"
#include "outside/control/StandInText.h"
#include "outside/zembrol/PropertyStore.h"

#include <cstdio>

using namespace standin;

typedef void(CALLBACK* ZembrolChangeCallback)(DWORD a, DWORD b, DWORD c, DWORD d);

namespace {

enum Result
{
    kDone = 0,
    kNoDevice = 1,
    kNoSuchDevice = 2,
    kUnknownProperty = 3,
    kBadChannel = 4,
    kNoValueBuffer = 5,
    kFailureSet = 6,
};

constexpr DWORD kEchoFlag = 0x80;
constexpr long kSurroundTag = 4;
// The service's value buffers hold 1024 bytes; an unterminated answer fills them.
constexpr size_t kValueBufferChars = 512;
constexpr size_t kMaxCallbacks = 16;

struct Library : StandInLibrary
{
    Library() : StandInLibrary("zembrol") {}

    CPropertyStore store;
    std::vector<ConfDeviceRecord> listed[kDeviceKinds];
    std::vector<ZembrolChangeCallback> callbacks;
};

Library& Lib()
{
    return TheLibrary<Library>();
}

using CLock = CLibraryLock<Library>;

// Called with the lock held.
void Notify(const std::vector<ChangeNotice>& notices)
{
    Library& lib = Lib();
    for (const ChangeNotice& n : notices) {
        lib.channel.Log("notify a=" + Hex(n.a) + " b=" + Hex(n.b) + " c=" + Hex(n.c) + " d=" + Hex(n.d));
        for (ZembrolChangeCallback callback : lib.callbacks)
            callback(n.a, n.b, n.c, n.d);
    }
}

void RunCommands()
{
    Library& lib = Lib();
    bool changed = lib.channel.TakeCommands([&](const std::string& line) {
        std::vector<ChangeNotice> notices;
        if (!lib.store.Run(line, &notices))
            return false;
        Notify(notices);
        return true;
    });
    if (changed)
        lib.channel.SaveState(lib.store.StateLines());
}

void Tick()
{
    CLock lock;
    RunCommands();
}

void EnsureStarted()
{
    CLock lock;
    Library& lib = Lib();
    std::vector<ChangeNotice> ignored;
    lib.StartOnce([&](const std::string& line) { lib.store.Run(line, &ignored); }, RunCommands, Tick);
}

std::string RecordText(const ConfDeviceRecord& r)
{
    return Hex(r.dwId) + " " + Hex(r.dwType) + " " + Hex(r.dwExtra) + " " + Hex(r.dwState);
}

// The listed device with the record's id and its kind; FALSE when none is listed.
bool FindListed(const ConfDeviceRecord& device, DeviceKind* kind)
{
    for (int k = 0; k < kDeviceKinds; ++k) {
        for (const ConfDeviceRecord& listed : Lib().listed[k]) {
            if (listed.dwId == device.dwId) {
                *kind = static_cast<DeviceKind>(k);
                return true;
            }
        }
    }
    return false;
}

// The channel the call addresses: -1 without channel data; FALSE for data of the wrong form or range.
bool ReadChannel(const PropertyRow& row, void** channelData, long* channel)
{
    *channel = -1;
    if (row.channel == ChannelForm::None || !channelData || !*channelData)
        return true;
    const INT32* values = static_cast<const INT32*>(*channelData);
    if (row.channel == ChannelForm::Surround) {
        if (values[0] != kSurroundTag)
            return false;
        *channel = values[1];
    } else {
        *channel = values[0];
    }
    return *channel >= -1 && *channel <= 1;
}

std::string ValueFromMachineForm(const PropertyRow& row, const void* value)
{
    char text[64];
    if (row.value == ValueForm::Float)
        std::snprintf(text, sizeof(text), "%g", static_cast<double>(*static_cast<const float*>(value)));
    else
        std::snprintf(text, sizeof(text), "%d", static_cast<int>(*static_cast<const INT32*>(value)));
    return text;
}

void WriteText(const std::string& text, WCHAR* buffer, bool unterminated)
{
    std::wstring wide = Wide(text).substr(0, kValueBufferChars - 1);
    if (unterminated) {
        wide.resize(kValueBufferChars, L' ');
        CopyMemory(buffer, wide.data(), kValueBufferChars * sizeof(WCHAR));
    } else {
        CopyMemory(buffer, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
    }
}

}  // namespace

extern "C" {

int WINAPI ConfLibInit(void)
{
    EnsureStarted();
    CLock lock;
    int result = Lib().store.Fails(StoreFailure::Init) ? kFailureSet : kDone;
    Lib().channel.Log("init result=" + Hex(result));
    return result;
}

int WINAPI ConfLibUnInit(void)
{
    EnsureStarted();
    CLock lock;
    Lib().channel.Log("uninit");
    return kDone;
}

int WINAPI CreateDeviceList(void)
{
    EnsureStarted();
    CLock lock;
    Library& lib = Lib();
    for (int k = 0; k < kDeviceKinds; ++k)
        lib.listed[k] = lib.store.Devices(static_cast<DeviceKind>(k));
    lib.channel.Log("createlist render=" + std::to_string(lib.listed[kRender].size())
                    + " capture=" + std::to_string(lib.listed[kCapture].size()));
    return kDone;
}

int WINAPI GetDeviceCount(int kind, int* count)
{
    EnsureStarted();
    CLock lock;
    Library& lib = Lib();
    int n = kind == kRender || kind == kCapture ? static_cast<int>(lib.listed[kind].size()) : 0;
    if (count)
        *count = n;
    int result = n > 0 ? kDone : kNoDevice;
    lib.channel.Log("count kind=" + std::to_string(kind) + " count=" + std::to_string(n) + " result=" + Hex(result));
    return result;
}

int WINAPI GetDeviceById(int kind, int index, ConfDeviceRecord* record)
{
    EnsureStarted();
    CLock lock;
    Library& lib = Lib();
    bool ok = (kind == kRender || kind == kCapture) && index >= 0
        && static_cast<size_t>(index) < lib.listed[kind].size() && record;
    int result = ok ? kDone : kNoSuchDevice;
    if (ok)
        *record = lib.listed[kind][index];
    lib.channel.Log("byid kind=" + std::to_string(kind) + " index=" + std::to_string(index) + " result=" + Hex(result)
                    + " record=" + (ok ? RecordText(*record) : std::string("none")));
    return result;
}

int WINAPI PropertyControl(ConfDeviceRecord device, const WCHAR* name, void** value, void** channelData, int set)
{
    EnsureStarted();
    CLock lock;
    Library& lib = Lib();
    std::string nameText = name ? Utf8(std::wstring(name).substr(0, 100)) : std::string("null");
    DeviceKind kind = kRender;
    const PropertyRow* row = nullptr;
    long channel = -1;
    std::string valueText;
    int result = kDone;
    if (!FindListed(device, &kind))
        result = kNoSuchDevice;
    else if (!name || !(row = lib.store.FindRow(kind, name)))
        result = kUnknownProperty;
    else if (!ReadChannel(*row, channelData, &channel))
        result = kBadChannel;
    else if (!value || !*value)
        result = kNoValueBuffer;
    else if (lib.store.Fails(set ? StoreFailure::Set : StoreFailure::Get))
        result = kFailureSet;

    if (result == kDone && set) {
        valueText = ValueFromMachineForm(*row, *value);
        lib.store.SetValue(*row, channel, valueText);
        lib.channel.SaveState(lib.store.StateLines());
    } else if (result == kDone) {
        valueText = lib.store.Value(*row, channel);
        WriteText(valueText, static_cast<WCHAR*>(*value), lib.store.Unterminated());
    }
    std::string channelText = row && row->channel != ChannelForm::None ? std::to_string(channel) : std::string("none");
    lib.channel.Log(std::string(set ? "set" : "get") + " device=" + Hex(device.dwId) + " name=" + nameText
                    + " channel=" + channelText + " value=" + valueText + " result=" + Hex(result));
    if (result == kDone && set)
        Notify({ChangeNotice{device.dwId, 0, row->changeClass, kEchoFlag}});
    return result;
}

int WINAPI RegisterCallbackFunction(ZembrolChangeCallback callback, DWORD /*reserved*/)
{
    EnsureStarted();
    CLock lock;
    Library& lib = Lib();
    char address[32];
    std::snprintf(address, sizeof(address), "%p", reinterpret_cast<void*>(callback));
    lib.channel.Log(std::string("register callback=") + address);
    if (callback && lib.callbacks.size() < kMaxCallbacks)
        lib.callbacks.push_back(callback);
    return kDone;
}

}  // extern "C"
