// The simulated driver behind Zembrol: its audio devices and their named properties, driven by command
// lines. No Windows calls beyond text conversion: the library does the calls and the callbacks.
#pragma once

#include "outside/StandIn.h"
#include "outside/control/InjectedFailures.h"

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace standin {

enum DeviceKind
{
    kRender = 0,
    kCapture = 1,
    kDeviceKinds = 2
};
enum class ValueForm
{
    Int,
    Float
};
enum class ChannelForm
{
    None,
    Surround,
    Level
};
enum class StoreFailure
{
    Init,
    Get,
    Set
};

// One named property of one device kind.
struct PropertyRow
{
    DeviceKind kind;
    LPCWSTR name;
    ValueForm value;
    ChannelForm channel;
    DWORD changeClass;  // c of the change callback: 0 level, 1 switch, 2 effect
    LPCSTR defaultText;
};

extern const PropertyRow kPropertyRows[];
extern const size_t kPropertyRowCount;

// A change the library reports through the callbacks.
struct ChangeNotice
{
    DWORD a, b, c, d;
};

class CPropertyStore
{
public:
    CPropertyStore();

    // Runs one command line (StandIn.h); changes to report go to notices. FALSE for a line it refuses.
    bool Run(const std::string& line, std::vector<ChangeNotice>* notices);
    std::vector<std::string> StateLines() const;
    void Reset();

    // The devices as configured now; the library lists them at CreateDeviceList.
    const std::vector<ConfDeviceRecord>& Devices(DeviceKind kind) const { return m_devices[kind]; }

    const PropertyRow* FindRow(DeviceKind kind, const std::wstring& name) const;
    // The stored text, or the row's default.
    std::string Value(const PropertyRow& row, long channel) const;
    void SetValue(const PropertyRow& row, long channel, const std::string& text);

    bool Fails(StoreFailure failure) const { return m_fails.Fails(failure); }
    bool Unterminated() const { return m_unterminated; }

private:
    std::vector<ConfDeviceRecord> m_devices[kDeviceKinds];
    std::map<std::tuple<int, std::wstring, long>, std::string> m_values;
    CInjectedFailures<StoreFailure> m_fails;
    bool m_unterminated = false;
};

}  // namespace standin
