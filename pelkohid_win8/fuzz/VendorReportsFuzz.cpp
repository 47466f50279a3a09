// The service's vendor reports from any profile record (repaired first, as the service reads its files) and
// its decoding of any query reply.
#include "pelkohid_win8/ProfileData.h"
#include "pelkohid_win8/VendorReports.h"

#include "fuzz/user/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size < QUERY_REPORT_BYTES + 2)
        return 0;
    QueryReport reply;
    std::memcpy(reply.data(), bytes, reply.size());
    LedColorFromReply(reply.data());
    FirmwareFromReply(reply.data());
    PollingRateFromCode(reply[1]);
    bytes += reply.size();
    size -= reply.size();

    const int profileNumber = static_cast<int8_t>(bytes[0]);
    _ProfileInfo profile;
    std::memset(&profile, 0, sizeof(profile));
    std::memcpy(&profile, bytes + 1, std::min(size - 1, sizeof(profile)));
    CheckProfileData(profile, profileNumber, FALSE);
    CommandReport block = ProfileCommandReport(HID_CMD_WRITE_PROFILE, profileNumber);
    FillButtonTable(profile, block.data());
    FillLightingFlag(profile, block.data());
    for (int button = 0; button < KEY_BUTTON_COUNT; ++button) {
        ButtonTableEntry(profile.KeyAssign[button], ButtonTablePosition(button));
        KeyCombinationEntry(profile.KeyAssign[button]);
        MacroReport(profileNumber, button, profile.KeyAssign[button]);
    }
    return 0;
}
