// The simulated driver behind Zembrol.
#include "outside/zembrol/PropertyStore.h"

#include "outside/control/StandInText.h"

namespace standin {

namespace {

constexpr ConfDeviceRecord kDefaultRender = {1, 1, 0, 1};
constexpr ConfDeviceRecord kDefaultCapture = {2, 2, 0, 1};
// Text values set from outside are cut to this many characters.
constexpr size_t kMaxValueText = 200;

constexpr CInjectedFailures<StoreFailure>::Name kFailureNames[] = {
    {"init", StoreFailure::Init},
    {"get", StoreFailure::Get},
    {"set", StoreFailure::Set},
};

bool ParseKind(const std::string& word, DeviceKind* kind)
{
    if (word == "render")
        *kind = kRender;
    else if (word == "capture")
        *kind = kCapture;
    else
        return false;
    return true;
}

const char* KindName(int kind)
{
    return kind == kRender ? "render" : "capture";
}

}  // namespace

CPropertyStore::CPropertyStore() : m_fails(kFailureNames)
{
    Reset();
}

void CPropertyStore::Reset()
{
    m_devices[kRender] = {kDefaultRender};
    m_devices[kCapture] = {kDefaultCapture};
    m_values.clear();
    m_fails.Clear();
    m_unterminated = false;
}

const PropertyRow* CPropertyStore::FindRow(DeviceKind kind, const std::wstring& name) const
{
    for (size_t i = 0; i < kPropertyRowCount; ++i) {
        if (kPropertyRows[i].kind == kind && name == kPropertyRows[i].name)
            return &kPropertyRows[i];
    }
    return nullptr;
}

std::string CPropertyStore::Value(const PropertyRow& row, long channel) const
{
    auto found = m_values.find(std::make_tuple(static_cast<int>(row.kind), std::wstring(row.name), channel));
    return found == m_values.end() ? row.defaultText : found->second;
}

void CPropertyStore::SetValue(const PropertyRow& row, long channel, const std::string& text)
{
    m_values[std::make_tuple(static_cast<int>(row.kind), std::wstring(row.name), channel)] =
        text.substr(0, kMaxValueText);
}

bool CPropertyStore::Run(const std::string& line, std::vector<ChangeNotice>* notices)
{
    std::vector<std::string> words = SplitWords(line);
    if (words.empty())
        return false;
    const std::string& verb = words[0];
    DeviceKind kind = kRender;

    if (verb == "reset" && words.size() == 1) {
        Reset();
        return true;
    }
    if (verb == "set" && words.size() >= 5 && ParseKind(words[1], &kind)) {
        const PropertyRow* row = FindRow(kind, Wide(words[2]));
        long channel = 0;
        if (!row || !ParseDecimal(words[3], &channel))
            return false;
        std::string text = words[4];
        for (size_t i = 5; i < words.size(); ++i)
            text += " " + words[i];
        SetValue(*row, channel, text);
        for (const ConfDeviceRecord& device : m_devices[kind])
            notices->push_back(ChangeNotice{device.dwId, 0, row->changeClass, 0});
        return true;
    }
    if (verb == "devices" && words.size() == 2 && (words[1] == "none" || words[1] == "default")) {
        m_devices[kRender].clear();
        m_devices[kCapture].clear();
        if (words[1] == "default") {
            m_devices[kRender] = {kDefaultRender};
            m_devices[kCapture] = {kDefaultCapture};
        }
        return true;
    }
    if (verb == "device" && words.size() == 6 && ParseKind(words[1], &kind)) {
        DWORD n[4] = {};
        for (int i = 0; i < 4; ++i) {
            if (!ParseHex(words[2 + i], &n[i]))
                return false;
        }
        m_devices[kind].push_back(ConfDeviceRecord{n[0], n[1], n[2], n[3]});
        return true;
    }
    if (verb == "callback" && words.size() == 5) {
        DWORD n[4] = {};
        for (int i = 0; i < 4; ++i) {
            if (!ParseHex(words[1 + i], &n[i]))
                return false;
        }
        notices->push_back(ChangeNotice{n[0], n[1], n[2], n[3]});
        return true;
    }
    if (verb == "unterminated" && words.size() == 2 && (words[1] == "0" || words[1] == "1")) {
        m_unterminated = words[1] == "1";
        return true;
    }
    return m_fails.Run(words);
}

std::vector<std::string> CPropertyStore::StateLines() const
{
    std::vector<std::string> lines;
    lines.push_back("devices none");
    for (int kind = 0; kind < kDeviceKinds; ++kind) {
        for (const ConfDeviceRecord& d : m_devices[kind])
            lines.push_back(std::string("device ") + KindName(kind) + " " + Hex(d.dwId) + " " + Hex(d.dwType) + " "
                            + Hex(d.dwExtra) + " " + Hex(d.dwState));
    }
    for (const auto& value : m_values) {
        lines.push_back(std::string("set ") + KindName(std::get<0>(value.first)) + " " + Utf8(std::get<1>(value.first))
                        + " " + std::to_string(std::get<2>(value.first)) + " " + value.second);
    }
    m_fails.AddStateLines(&lines);
    if (m_unterminated)
        lines.push_back("unterminated 1");
    return lines;
}

}  // namespace standin
