// CUacHal: what the streaming HALs of the audio-class families share: the entity list and the parser's host
// face, the endpoint records, re-installation of changed endpoints, the soft controls and terminal-type links
// of the streaming parse, the control interface's status pipes and the thread that watches them.
#pragma once

#include "driver/audioclass/UacInterfaces.h"
#include "driver/audioclass/UacStreamingSite.h"
#include "driver/core/AudioHal.h"
#include "driver/core/UsbDevice.h"
#include "driver/host/PoolBuffer.h"

class CUacHal : public IUsbStreamingHal,
                public CAudioHal,
                public IUacHost,
                public IUac1StreamingSite,
                public IEndpointReinstall
{
public:
    // tag: the family's pool tag, for the entity list and the HAL's own controls.
    CUacHal(PUNKNOWN outer, USHORT vendorId, USHORT productId, ULONG tag);
    ~CUacHal() override;

    DECLARE_STD_UNKNOWN()

    // IUsbStreamingHal (and IEndpointReinstall).
    // entityId: what asked for the change (a terminal for the output-type control); only FinishReinstall uses it.
    NTSTATUS ReinstallChangedEndpoints(ULONG entityId) override;
    NTSTATUS GetCallbackObject(PVOID* callbackObject) override;
    PVOID GetCallbackObject() override { return m_callbackObject; }
    NTSTATUS RestoreDeviceRegisters() override { return STATUS_SUCCESS; }

    // IAudioHal.
    NTSTATUS GetEndpointInfo(ULONG endpointIndex, EndpointRecord* record) override;
    NTSTATUS Init(PRESOURCELIST resources, PDEVICE_OBJECT deviceObject, PDEVICE_OBJECT lowerDeviceObject,
                  PDEVICE_OBJECT physicalDeviceObject) override;

    // Port class calls this at PASSIVE_LEVEL; D0 restores the device and restarts the status thread.
    void PowerChangeState(POWER_STATE newState) override;

    // IUacHost.
    IAudioHal* GetAudioHal() override { return this; }
    NTSTATUS RegisterControl(IAudioObject* control) override { return AddAudioObject(control); }
    NTSTATUS AddEntity(IAudioObject* entity) override;
    NTSTATUS FindEntity(ULONG id, IAudioObject** entity) override;
    ULONG GetEntityCount() override;
    NTSTATUS GetEntity(ULONG index, IAudioObject** entity) override;
    USHORT GetVendorId() override { return m_vendorId; }
    USHORT GetProductId() override { return m_productId; }

    // IUac1StreamingSite: what every version shares.
    NTSTATUS FindTerminal(UCHAR terminalId, PULONG entityKind, PULONG controlId) override;
    NTSTATUS AddSoftControls(CCyclicStreamEngine* engine, ULONG pathControls) override;
    NTSTATUS LinkTerminalTypes() override;

    bool HasStatusThread() const { return m_statusThread != nullptr; }

protected:
    static constexpr UCHAR kNoPipe = 255;  // a pipe index while the control interface has no such pipe
    static constexpr UCHAR kEndpointDirectionIn = 0x80;

    NTSTATUS QueryUsb(IUsbDevice** usb);
    // Finds the AudioControl interface and calls ParseControlDescriptors, then ParseStreamingInterface on the
    // first AudioStreaming interface; a missing interface skips its parse.
    NTSTATUS ParseConfiguration(IUsbDevice* usb);
    // Install on every stream engine, so that endpoints appear or disappear with their jack state.
    void InstallEngines();
    // Runs before an engine that changed type is installed again (also when its name cannot be made).
    virtual void BeforeReinstall() {}
    // Puts an engine back after it was removed and renamed: installs it again (after BeforeReinstall).
    virtual NTSTATUS FinishReinstall(IStreamEngine* engine, ULONG entityId);

    // Selects setting 0 of the control interface and keeps its interface information when PickStatusPipes finds
    // a pipe to watch. A device without endpoints there, or no memory for the request, has no status pipe.
    NTSTATUS FindStatusPipes(IUsbDevice* usb);
    // Notes the pipes of the selected control interface the status thread watches; true when there is one.
    virtual bool PickStatusPipes(const USBD_INTERFACE_INFORMATION& info) = 0;
    // Forgets the pipes PickStatusPipes noted.
    virtual void ClearStatusPipes() = 0;
    // The status thread over the pipes found; when it cannot be created the pipes are given up.
    NTSTATUS StartStatusThread(KPRIORITY priority);
    // Ends the status thread (when one runs) and gives up the pipes.
    void StopStatusThread();
    // The status thread's work; the base signals the exit event after it.
    virtual void StatusLoop() = 0;
    const USBD_INTERFACE_INFORMATION* StatusInterface() const
    {
        return reinterpret_cast<const USBD_INTERFACE_INFORMATION*>(m_interfaceInfo.Get());
    }

    // One IN transfer on a status pipe, re-armed until it fails; its completion only signals Done.
    class CStatusTransfer
    {
    public:
        ~CStatusTransfer();
        // false when the pool or the bus cannot give the blocks or the IRP.
        bool Allocate(IUsbDevice* usb, ULONG tag);
        // Clears Done first: a set Done means the bus gave the IRP back.
        NTSTATUS Submit(USBD_PIPE_HANDLE pipe, PVOID buffer, ULONG length);
        // Asks the bus to give the IRP back: ABORT_PIPE, and a cancel of its own when the device refuses it.
        void Abort(USBD_PIPE_HANDLE pipe);
        PKEVENT Done() { return m_done.Get(); }
        PIRP Irp() { return m_irp; }
        ULONG Received() const;

    private:
        IUsbDevice* m_usb = nullptr;  // borrowed from the loop
        PIRP m_irp = nullptr;
        CPoolBuffer<KEVENT> m_done;
        CPoolBuffer<struct _URB_BULK_OR_INTERRUPT_TRANSFER> m_transfer;
        CPoolBuffer<struct _URB_PIPE_REQUEST> m_abort;
    };

    const ULONG m_tag;
    UCHAR m_controlInterface = 0;
    // The control interface's information (a USBD_INTERFACE_INFORMATION) while it has a status pipe.
    CPoolBuffer<UCHAR> m_interfaceInfo;
    PKTHREAD m_statusThread = nullptr;
    KEVENT m_stopEvent;
    KEVENT m_exitEvent;
    USHORT m_vendorId;
    USHORT m_productId;
    CObjectList* m_entities = nullptr;

private:
    static void StatusThreadStart(PVOID context);
    NTSTATUS Reinstall(IStreamEngine* engine, ULONG entityId);
    // Registers a soft control with the HAL and the engine.
    NTSTATUS AddSoftControl(CAudioObject* control, CCyclicStreamEngine* engine);
    // A selector with one input, under the next free id.
    NTSTATUS AddSelector(CCyclicStreamEngine* engine, ULONG sourceId, ULONG* selectorId);
    // The output terminal entity whose exit is outputControlId takes sourceId as its one input.
    NTSTATUS ConnectOutputTerminal(ULONG outputControlId, ULONG sourceId);
    template <class Control>
    bool NewSoftControl(CRef<Control>& control, ULONG id);
};

// The factory of a HAL class: a new object (tag) whose non-delegating IUnknown goes out with one reference.
template <class Hal>
NTSTATUS CreateUacHal(PUNKNOWN* hal, PUNKNOWN outer, USHORT vendorId, USHORT productId, ULONG tag)
{
    *hal = nullptr;
    auto* object = new (NonPagedPoolNx, tag) Hal(outer, vendorId, productId);
    if (!object)
        return STATUS_INSUFFICIENT_RESOURCES;
    object->NonDelegatingAddRef();
    *hal = object->NonDelegatingUnknown();
    return STATUS_SUCCESS;
}
