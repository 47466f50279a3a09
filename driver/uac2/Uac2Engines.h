// CUac2RenderEngine and CUac2CaptureEngine: the Audio Class 2.0 stream engines. They are the 1.0 engines with the
// rate set on the terminal's clock source, alternate settings checked against the interface's valid-settings
// bitmap and, for render, an explicit feedback endpoint whose reports set the rate the packets follow.
#pragma once

#include "driver/uac1/Uac1CaptureEngine.h"
#include "driver/uac1/Uac1RenderEngine.h"

inline constexpr ULONG kUac2EngineTag = '02SU';  // "US20"

namespace uac2 {

// One row of the feedback correction table: a report equal to Received (16.16) is taken as Used.
struct FeedbackCorrection
{
    bool HighSpeed;
    ULONG Received;
    ULONG Used;
};
extern const FeedbackCorrection kFeedbackCorrections[];
extern const ULONG kFeedbackCorrectionCount;

// Bytes of one feedback value: 10.14 in 3 bytes at full speed, 16.16 per microframe in 4 bytes at high speed.
inline ULONG FeedbackValueBytes(bool highSpeed)
{
    return highSpeed ? 4 : 3;
}

// The rate a completed feedback transfer reports, from its successful packets of a whole value only; values
// outside nominal +-1000 Hz are ignored. false when none counts (*measured untouched). An average exactly
// 500 / milliseconds Hz off the nominal rate is taken twice as far off.
bool EvaluateFeedback(const UCHAR* data, ULONG dataBytes, const USBD_ISO_PACKET_DESCRIPTOR* packets, ULONG count,
                      bool highSpeed, ULONG nominal, ULONG milliseconds, ULONG* measured);

// Whether a valid-alternate-settings reply of received bytes (bControlSize, then the bitmap) allows setting.
bool SettingInBitmap(const UCHAR* reply, ULONG received, UCHAR setting);

// GET CUR of the interface's valid-alternate-settings control; setting 0 is always valid.
BOOLEAN CanRunSetting(IUsbDevice* usb, UCHAR interfaceNumber, UCHAR setting);

// Sets rate on the clock source with id clockId among the HAL's audio objects.
NTSTATUS SetClockRate(PUNKNOWN hal, ULONG clockId, ULONG rate);

}  // namespace uac2

class CUac2RenderEngine : public CUac1RenderEngine
{
public:
    CUac2RenderEngine(PUNKNOWN outer, ULONG interfaceNumber, ULONG terminalId, ULONG clockId);
    ~CUac2RenderEngine() override;

    NTSTATUS SelectAlternateSetting(UCHAR setting, CyclicClient* client) override;
    NTSTATUS FreeTransfers() override;
    NTSTATUS AbortPipe() override;
    NTSTATUS ResetStream() override;
    // The feedback transfer goes first when the setting has a feedback pipe.
    NTSTATUS QueuePacket() override;
    // The setting is checked at the rate the caller has already set on the clock; CanRun() stays the base's.
    BOOLEAN CanRunSetting(UCHAR setting, ULONG rate);

    NTSTATUS OnFeedbackComplete(PIRP irp, CyclicTransfer* transfer);
    ULONG MeasuredRate() const { return m_measuredRate; }
    // The id of the clock control the engine sets its rate on.
    ULONG ClockId() const { return m_clockId; }

protected:
    NTSTATUS PrepareStream(CyclicClient* client) override;
    NTSTATUS SizeTransfers(CyclicClient* client, UCHAR setting, ULONG packetsPerMs, ULONG* depth,
                           ULONG* framesPerPacket, ULONG* dataBytes) override;
    void BuildTransfer(CyclicTransfer* transfer) override;
    bool HasFeedbackPipe() const;
    NTSTATUS QueueFeedback(IUsbDevice* usb);

    struct FeedbackSlot
    {
        TransferSlot Blocks;  // tag "URB "
        bool InUse;
    };
    void FreeFeedbackSlots();

    ULONG m_clockId;
    ULONG m_measuredRate = 0;
    ULONG m_maxPacketFrames = 0;
    UCHAR m_feedbackPipeIndex = 0;
    KSPIN_LOCK m_feedbackLock = 0;
    FeedbackSlot m_feedback[kMaxTransfers] = {};
};

class CUac2CaptureEngine : public CUac1CaptureEngine
{
public:
    CUac2CaptureEngine(PUNKNOWN outer, ULONG interfaceNumber, ULONG terminalId, ULONG clockId);

    NTSTATUS SelectAlternateSetting(UCHAR setting, CyclicClient* client) override;
    BOOLEAN CanRunSetting(UCHAR setting, ULONG rate);
    ULONG ClockId() const { return m_clockId; }
    // Hands the bytes this transfer wrote into the ring to the client; the ring keeps no read position.
    void CopyCaptureData(PURB urb, PUCHAR data) override;

protected:
    NTSTATUS PrepareStream(CyclicClient* client) override;

    ULONG m_clockId;
};
