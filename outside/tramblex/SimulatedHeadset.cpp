// The simulated headset behind Tramblex.
#include "outside/tramblex/SimulatedHeadset.h"

#include "outside/control/StandInText.h"

namespace standin {

namespace {

// The headset's interfaces as "plug" announces them, in this order.
struct DefaultInterface
{
    DWORD page;
    DWORD id;
};
constexpr DefaultInterface kDefaultInterfaces[] = {
    {0xFF01, 1},  // vendor command reports
    {0xFF00, 2},  // lighting reports
    {0x000C, 3},  // consumer control (media keys, volume)
};

constexpr CInjectedFailures<HeadsetCall>::Name kCallNames[] = {
    {"open", HeadsetCall::Open},
    {"write", HeadsetCall::Write},
    {"read", HeadsetCall::Read},
    {"led", HeadsetCall::Led},
};

}  // namespace

CSimulatedHeadset::CSimulatedHeadset() : m_fails(kCallNames)
{
    Reset();
}

void CSimulatedHeadset::Reset()
{
    m_present.clear();
    m_firmware = kDefaultFirmware;
    m_vendorId = kHeadsetVendorId;
    m_productId = kHeadsetProductId;
    m_fails.Clear();
    m_replies.clear();
}

const DeviceState* CSimulatedHeadset::Find(DWORD id) const
{
    for (const DeviceState& state : m_present) {
        if ((state.dwDeviceID & 0xFFFF) == (id & 0xFFFF))
            return &state;
    }
    return nullptr;
}

const std::vector<BYTE>* CSimulatedHeadset::Reply(BYTE command) const
{
    auto found = m_replies.find(command);
    return found == m_replies.end() ? nullptr : &found->second;
}

bool CSimulatedHeadset::Arrive(DWORD page, DWORD id, DWORD reserved, std::vector<DeviceState>* events)
{
    if (Find(id))
        return false;
    DeviceState state = {1, id, reserved, page};
    m_present.push_back(state);
    events->push_back(state);
    return true;
}

bool CSimulatedHeadset::Remove(DWORD id, std::vector<DeviceState>* events)
{
    for (auto it = m_present.begin(); it != m_present.end(); ++it) {
        if ((it->dwDeviceID & 0xFFFF) == (id & 0xFFFF)) {
            DeviceState state = *it;
            state.dwEvent = 0;
            m_present.erase(it);
            events->push_back(state);
            return true;
        }
    }
    return false;
}

bool CSimulatedHeadset::Run(const std::string& line, std::vector<DeviceState>* events, std::vector<HeadsetInput>* input)
{
    std::vector<std::string> words = SplitWords(line);
    if (words.empty())
        return false;
    const std::string& verb = words[0];
    std::vector<DWORD> numbers;
    auto numbersFrom = [&](size_t first, size_t last) {
        numbers.clear();
        for (size_t i = first; i < words.size() && i < last; ++i) {
            DWORD value = 0;
            if (!ParseHex(words[i], &value))
                return false;
            numbers.push_back(value);
        }
        return true;
    };

    if (verb == "reset" && words.size() == 1) {
        Reset();
        return true;
    }
    if (verb == "plug") {
        if (!numbersFrom(1, words.size()))
            return false;
        for (const DefaultInterface& each : kDefaultInterfaces) {
            bool wanted = numbers.empty();
            for (DWORD page : numbers)
                wanted = wanted || page == each.page;
            if (wanted && !Find(each.id))
                Arrive(each.page, each.id, 0, events);
        }
        return true;
    }
    if (verb == "unplug" && words.size() == 1) {
        while (!m_present.empty())
            Remove(m_present.front().dwDeviceID, events);
        return true;
    }
    if (verb == "arrive" && (words.size() == 3 || words.size() == 4) && numbersFrom(1, 4))
        return Arrive(numbers[0], numbers[1], numbers.size() > 2 ? numbers[2] : 0, events);
    if (verb == "remove" && words.size() == 2 && numbersFrom(1, 2))
        return Remove(numbers[0], events);
    if (verb == "post" && (words.size() == 4 || words.size() == 5) && numbersFrom(1, 5)) {
        events->push_back(DeviceState{numbers[0], numbers[1], numbers.size() > 3 ? numbers[3] : 0, numbers[2]});
        return true;
    }
    if (verb == "firmware" && words.size() == 2 && numbersFrom(1, 2) && numbers[0] <= 0xFFFF) {
        m_firmware = static_cast<WORD>(numbers[0]);
        return true;
    }
    if (verb == "ids" && words.size() == 3 && numbersFrom(1, 3)) {
        m_vendorId = numbers[0];
        m_productId = numbers[1];
        return true;
    }
    if (verb == "reply" && words.size() >= 2) {
        std::vector<BYTE> bytes;
        if (!ParseBytes(words, 1, &bytes))
            return false;
        BYTE command = bytes[0];
        bytes.erase(bytes.begin());
        m_replies[command] = bytes;
        return true;
    }
    if (verb == "input" && words.size() >= 3) {
        DWORD id = 0;
        std::vector<BYTE> bytes;
        if (!ParseHex(words[1], &id) || !ParseBytes(words, 2, &bytes))
            return false;
        input->push_back(HeadsetInput{id, bytes});
        return true;
    }
    return m_fails.Run(words);
}

std::vector<std::string> CSimulatedHeadset::StateLines() const
{
    std::vector<std::string> lines;
    lines.push_back("ids " + Hex(m_vendorId) + " " + Hex(m_productId));
    lines.push_back("firmware " + Hex(m_firmware));
    m_fails.AddStateLines(&lines);
    for (const auto& reply : m_replies) {
        std::string line = "reply " + Hex(reply.first);
        for (BYTE b : reply.second)
            line += " " + Hex(b);
        lines.push_back(line);
    }
    for (const DeviceState& state : m_present)
        lines.push_back("arrive " + Hex(state.dwUsagePage) + " " + Hex(state.dwDeviceID) + " " + Hex(state.dwReserved));
    return lines;
}

}  // namespace standin
