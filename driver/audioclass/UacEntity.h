// CUacEntity: one object per class-specific AudioControl descriptor. It keeps a copy of its descriptor, owns its
// controls (a list from the control added last, the entry of its chain, to the control added first, its exit)
// and chains them; the parsers then link the entities' chains into the device's control graph.
#pragma once

#include "driver/audioclass/UacInterfaces.h"
#include "driver/core/ObjectList.h"
#include "driver/core/UsbDevice.h"
#include "driver/host/PoolBuffer.h"

inline constexpr ULONG kEntityTag = 'TAUA';  // "AUAT"

class CUacEntity : public CAudioObject
{
public:
    CUacEntity(PUNKNOWN outer, ULONG provisionalId);
    ~CUacEntity() override;

    // Keeps a copy of bLength bytes of the descriptor and the HAL that made the entity (no reference).
    virtual NTSTATUS SetDescriptor(const UCHAR* descriptor, IAudioHal* device);
    // The device reported a change of this entity: bring the controls up to date and name the control that
    // stands for the entity. Base: the only control's id.
    virtual NTSTATUS GetPinControlId(ULONG selector, ULONG channel, PULONG controlId);

    // One reference is kept; the control becomes the first of the list.
    NTSTATUS AddControl(IAudioObject* control);
    // Borrowed pointer; an index past the end writes null and fails.
    NTSTATUS GetControl(ULONG index, IAudioObject** control);
    NTSTATUS GetControlCount(PULONG count);
    // The id of the exit control (the last of the list).
    NTSTATUS GetOutputControlId(PULONG id);
    // Gives the entry control (the first of the list) its inputs: control ids of the upstream exits.
    NTSTATUS ConnectInputs(ULONG count, const ULONG* ids);
    // Makes every control of the list the source of the one after it (output terminal controls excepted).
    void ChainControls();

    const UCHAR* Descriptor() const { return m_descriptor.Get(); }
    ULONG DescriptorLength() const { return m_descriptorLength; }

protected:
    // The device object's USB face, from the HAL; one reference to the caller.
    NTSTATUS QueryUsbDevice(IUsbDevice** usb);

    IAudioHal* m_device = nullptr;
    CPoolBuffer<UCHAR> m_descriptor;  // paged pool, tag "AUAT"
    ULONG m_descriptorLength = 0;
    CObjectList* m_controls = nullptr;  // non-paged pool, tag "AUAT"
};

// The entity behind an entity-list entry: the entity list holds only entities.
inline CUacEntity* AsEntity(IAudioObject* object)
{
    return static_cast<CUacEntity*>(object);
}

// Whether a control of this kind takes exactly one source (the first source id of chaining and linking).
bool KindTakesOneSource(ULONG kind);

// Connects every entity with controls and 1 to 9 sources to its sources' exit controls, in entity-list order.
// A source id that names no entity ends the linking with STATUS_UNSUCCESSFUL.
NTSTATUS LinkEntities(IUacHost* host);

// Tells the HAL's callback object that a control changed its value.
void NotifyControlChange(PVOID callbackObject, ULONG controlId);

// Persisted value names. The per-channel base is completed by the channel index (AccessIndexedBinarySetting).
inline constexpr ULONG kValueNameChars = 24;
void ChannelValueBaseName(PWSTR name, ULONG controlId, ULONG outputType);  // "Unit03_ 0_"
void ControlValueName(PWSTR name, ULONG controlId);                        // "Unit03_"
void TerminalTypeValueName(PWSTR name, ULONG terminalId);                  // "UACUnit16"
