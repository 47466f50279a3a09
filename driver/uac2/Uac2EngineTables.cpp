// The feedback correction table: reports some devices send for the 44.1 kHz family, each taken as the exact
// rate it stands for (16.16 samples per frame or microframe).
#include "driver/uac2/Uac2Engines.h"

namespace uac2 {

const FeedbackCorrection kFeedbackCorrections[] = {
    {false, 0x2C1900, 0x2C199A},  // 44.1
    {false, 0x2B9900, 0x2B99A0},  // 43.6
    {false, 0x2C9900, 0x2C99A0},  // 44.6
    {false, 0x583300, 0x583338},  // 88.2
    {false, 0x57B300, 0x57B338},  // 87.7
    {false, 0x58B300, 0x58B338},  // 88.7
    {false, 0xB06600, 0xB06668},  // 176.4
    {false, 0xAFE600, 0xAFE668},  // 175.9
    {false, 0xB0E600, 0xB0E668},  // 176.9
    {true, 0x58380, 0x58334},     // 5.5125
    {true, 0x57380, 0x57334},     // 5.45
    {true, 0x59380, 0x59334},     // 5.575
    {true, 0xB0640, 0xB0667},     // 11.025
    {true, 0xAF640, 0xAF667},     // 10.9625
    {true, 0xB1640, 0xB1667},     // 11.0875
    {true, 0x160C60, 0x160CCD},   // 22.05
    {true, 0x15FC60, 0x15FCCD},   // 21.9875
    {true, 0x161C60, 0x161CCD},   // 22.1125
};
const ULONG kFeedbackCorrectionCount = sizeof(kFeedbackCorrections) / sizeof(kFeedbackCorrections[0]);

}  // namespace uac2
