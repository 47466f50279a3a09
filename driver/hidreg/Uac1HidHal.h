// CUac1HidHal: the Audio Class 1.0 HAL of the HID-register chips. It keeps the six device registers and writes
// them with output reports on HID interface 3, reads the Disable/Support settings and device quirks before it
// parses, rewrites the cached configuration descriptor to hide what they turn off, polls one device's status bit
// every 50 ms to drive an attenuation stage, and builds HID-register render engines with their stages.
#pragma once

#include "driver/hidreg/AttenuationStage.h"
#include "driver/hidreg/HidPollHistory.h"
#include "driver/hidreg/HidRegisterCache.h"
#include "driver/hidreg/HidRegisterHal.h"
#include "driver/uac1/Uac1Hal.h"

class CUac1HidHal : public CUac1Hal, public IHidRegisterHal, private IHidReportSender
{
public:
    CUac1HidHal(PUNKNOWN outer, USHORT vendorId, USHORT productId);
    ~CUac1HidHal() override;

    // IHidRegisterHal (and the render engines' IDeviceRegisterWriter). Takes the register mutex after the
    // device and engine mutexes a caller may hold.
    NTSTATUS WriteDeviceRegister(ULONG index, ULONG value, ULONG mask) override;
    bool GetHidSetting(HidSetting setting) override { return m_settings[setting]; }

    // IUsbStreamingHal.
    NTSTATUS RestoreDeviceRegisters() override;
    NTSTATUS ParseControlDescriptors(PUCHAR descriptor, ULONG length) override;
    // The 1.0 parse, then the attenuation stage (polled device) and the channel swap in every render engine.
    NTSTATUS ParseStreamingInterface(PUSB_CONFIGURATION_DESCRIPTOR configuration, PUSB_INTERFACE_DESCRIPTOR descriptor,
                                     ULONG length) override;

    // IAudioHal. Start only starts the poll thread (when the device has one): no status thread here.
    NTSTATUS Start() override;
    NTSTATUS Stop() override;
    NTSTATUS BuildDevice() override;

    // IUac1StreamingSite: render engines write their stream into register 0.
    NTSTATUS CreateEngine(bool capture, UCHAR interfaceNumber, ULONG controlId, CCyclicStreamEngine** engine) override;

    const HidSettingFlags& Settings() const { return m_settings; }
    const CHidRegisterCache& Registers() const { return m_registers; }
    CAttenuationStage* Attenuation() const { return m_attenuation; }
    bool PollRunning() const { return m_pollThread != nullptr; }

protected:
    NTSTATUS FinishReinstall(IStreamEngine* engine, ULONG entityId) override;

private:
    NTSTATUS SendRegisterReport(const UCHAR report[4]) override;
    // Chip value A (0 when its request fails) and value B (whose failure is the result).
    NTSTATUS ReadChipBytes(IUsbDevice* usb, PUCHAR valueA, PUCHAR valueB);
    NTSTATUS ReadVendorByte(IUsbDevice* usb, USHORT index, PUCHAR value);
    void ReadSettings();
    void ApplyQuirks(UCHAR chipA, UCHAR chipB);
    // The cached descriptor of the fixed layout rewritten in place; any other is left as it is.
    NTSTATUS RewriteConfiguration(IUsbDevice* usb);
    NTSTATUS AddStages();

    static void PollThreadStart(PVOID context);
    void PollLoop();
    NTSTATUS ReadStatusReport(IUsbDevice* usb, PURB urb, PUCHAR report);
    void ApplyPollAction(const HidPollAction& action);
    void StopPoll();

    CHidRegisterCache m_registers;
    HidSettingFlags m_settings = {};
    bool m_pollEnabled = false;
    PKTHREAD m_pollThread = nullptr;
    KEVENT m_pollStop;
    KEVENT m_pollExit;
    KTIMER m_pollTimer;
    CAttenuationStage* m_attenuation = nullptr;  // one reference; the last render engine's stage
};

NTSTATUS CreateUac1HidHal(PUNKNOWN* hal, PUNKNOWN outer, USHORT vendorId, USHORT productId);
// Enters the HID-register HAL in the core's factory table.
void RegisterHidRegHal();
