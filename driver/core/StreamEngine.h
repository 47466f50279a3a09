// IStreamEngine and CStreamEngine: one streaming endpoint of the device (direction, type, name, formats,
// controls), the installation of its wave subdevice, and the signal processing run on each block of audio.
#pragma once

#include "driver/core/AudioObject.h"
#include "driver/core/KernelMutex.h"
#include "driver/core/ObjectList.h"

#include <xmmintrin.h>

#ifndef STATUS_NO_MATCH
#define STATUS_NO_MATCH ((NTSTATUS)0xC0000272L)
#endif

inline constexpr GUID IID_IStreamEngine = {
    0x3D64C291, 0x9F42, 0x43E5, {0xA4, 0x68, 0x2C, 0x5D, 0xC9, 0xBB, 0x23, 0x53}};

// (out miniport, class id, outer unknown, pool type, endpoint index).
typedef NTSTATUS (*PMINIPORTFACTORY)(PUNKNOWN* miniport, REFCLSID classId, PUNKNOWN outer, POOL_TYPE poolType,
                                     ULONG endpointIndex);

class ISubdeviceInfo;

// Flush-to-zero on and rounding to nearest for the scope; the caller's control word comes back on every exit.
class FloatModeScope
{
public:
    FloatModeScope() : m_saved(_mm_getcsr())
    {
        const unsigned kRoundingMask = 0x6000;
        const unsigned kFlushToZero = 0x8000;
        _mm_setcsr((m_saved & ~kRoundingMask) | kFlushToZero);
    }
    ~FloatModeScope() { _mm_setcsr(m_saved); }
    FloatModeScope(const FloatModeScope&) = delete;
    FloatModeScope& operator=(const FloatModeScope&) = delete;

private:
    unsigned m_saved;
};

// The HAL base calls only the first four operations listed; the others have defaults so that a HAL's probe
// engine need not carry them. CStreamEngine implements all.
class IStreamEngine : public IUnknown
{
public:
    // Non-zero for a capture engine.
    virtual ULONG IsCapture() = 0;
    // 0..18, the endpoint's name-prefix index.
    virtual ULONG GetEndpointType() = 0;
    // At most 50 characters.
    virtual NTSTATUS SetName(PCWSTR /*name*/) { return STATUS_NOT_IMPLEMENTED; }
    // buffer holds 100 characters.
    virtual NTSTATUS GetName(PWSTR /*buffer*/) { return STATUS_NOT_IMPLEMENTED; }
    virtual ULONG GetFormatCount() { return 0; }
    virtual NTSTATUS GetFormat(ULONG /*index*/, PWAVEFORMATEXTENSIBLE /*format*/) { return STATUS_NOT_IMPLEMENTED; }
    virtual ULONG GetTerminalCount() = 0;
    // A borrowed pointer to the index'th object of the engine's controls.
    virtual NTSTATUS GetTerminal(ULONG index, IAudioObject** terminal) = 0;
    virtual NTSTATUS SetMiniportFactory(PMINIPORTFACTORY /*factory*/, REFCLSID /*classId*/)
    {
        return STATUS_NOT_IMPLEMENTED;
        ;
    }
    virtual NTSTATUS SetTopology(PUNKNOWN /*topologyPort*/, PUNKNOWN /*topologyMiniport*/)
    {
        return STATUS_NOT_IMPLEMENTED;
        ;
    }
    // PASSIVE_LEVEL: installs the wave subdevice when the endpoint is present, removes it when not.
    virtual NTSTATUS Install(PDEVICE_OBJECT /*deviceObject*/, PIRP /*irp*/, PUNKNOWN /*adapter*/)
    {
        return STATUS_NOT_IMPLEMENTED;
        ;
    }
    virtual NTSTATUS RemoveMiniport(PDEVICE_OBJECT /*deviceObject*/, PIRP /*irp*/, PUNKNOWN /*adapter*/)
    {
        return STATUS_NOT_IMPLEMENTED;
        ;
    }
    // An extensible request (cbSize 22) is compared whole; a plain WAVEFORMATEX (18 bytes are read) by channels,
    // rate, bits and tag, and is then rewritten with the listed format's first 16 bytes, tag kept, cbSize 0.
    virtual NTSTATUS IsFormatSupported(PWAVEFORMATEXTENSIBLE /*format*/) { return STATUS_NOT_IMPLEMENTED; }
    virtual NTSTATUS RegisterCallback(PCALLBACK_FUNCTION /*function*/, PVOID /*context*/, PVOID* /*registration*/)
    {
        return STATUS_NOT_IMPLEMENTED;
        ;
    }
    virtual NTSTATUS UnregisterCallback(PVOID /*registration*/) { return STATUS_NOT_IMPLEMENTED; }
    virtual NTSTATUS Reserved() { return STATUS_NOT_IMPLEMENTED; }
    // DISPATCH_LEVEL: bytes of the current format, in place. PCM of more than 8 channels, or whose block align
    // is not channels x sample size, passes through unprocessed.
    virtual NTSTATUS ProcessBuffer(PVOID /*buffer*/, ULONG /*bytes*/) { return STATUS_NOT_IMPLEMENTED; }
    // Any level at or below DISPATCH_LEVEL, no lock: the processor list only.
    virtual NTSTATUS ProcessBufferUnlocked(PVOID /*buffer*/, ULONG /*bytes*/) { return STATUS_NOT_IMPLEMENTED; }
    virtual NTSTATUS RunProcessors(PVOID /*buffer*/, ULONG /*frames*/, USHORT /*formatTag*/)
    {
        return STATUS_NOT_IMPLEMENTED;
        ;
    }
    // Lists B and C change under the processing lock: callers hold it or keep the lists from changing.
    virtual NTSTATUS RunListB(PVOID /*buffer*/, ULONG /*bytes*/) { return STATUS_NOT_IMPLEMENTED; }
    virtual NTSTATUS RunListBChunk(ULONG /*frames*/) { return STATUS_NOT_IMPLEMENTED; }
    virtual NTSTATUS RunListC(PVOID /*buffer*/, ULONG /*bytes*/) { return STATUS_NOT_IMPLEMENTED; }
    virtual NTSTATUS RunListCChunk(ULONG /*frames*/) { return STATUS_NOT_IMPLEMENTED; }
    virtual NTSTATUS Init(ULONG /*capture*/) { return STATUS_NOT_IMPLEMENTED; }

protected:
    ~IStreamEngine() = default;
};
typedef IStreamEngine* PSTREAMENGINE;

// Endpoint types (pin kinds) the engine treats specially.
inline constexpr ULONG EndpointTypeSpeakers = 1;
inline constexpr ULONG EndpointTypeHeadphones = 2;
inline constexpr ULONG EndpointTypeSpdif = 3;
inline constexpr ULONG EndpointTypeHeadset = 14;
inline constexpr ULONG EndpointTypeFrontHeadphones = 17;
inline constexpr ULONG EndpointTypeMultipleInputs = 18;

inline constexpr ULONG kStreamEngineTag = 'ertS';  // "Stre"
inline constexpr ULONG kEngineChunkFrames = 512;
inline constexpr ULONG kEngineMaxChannels = 8;
inline constexpr ULONG kEngineNameChars = 50;

class CStreamEngine : public IStreamEngine, public CUnknown
{
public:
    CStreamEngine(PUNKNOWN outer, ULONG interfaceNumber);
    ~CStreamEngine() override;

    DECLARE_STD_UNKNOWN()

    ULONG IsCapture() override { return m_capture; }
    ULONG GetEndpointType() override;
    NTSTATUS SetName(PCWSTR name) override;
    NTSTATUS GetName(PWSTR buffer) override;
    ULONG GetFormatCount() override;
    NTSTATUS GetFormat(ULONG index, PWAVEFORMATEXTENSIBLE format) override;
    ULONG GetTerminalCount() override;
    NTSTATUS GetTerminal(ULONG index, IAudioObject** terminal) override;
    NTSTATUS SetMiniportFactory(PMINIPORTFACTORY factory, REFCLSID classId) override;
    NTSTATUS SetTopology(PUNKNOWN topologyPort, PUNKNOWN topologyMiniport) override;
    NTSTATUS Install(PDEVICE_OBJECT deviceObject, PIRP irp, PUNKNOWN adapter) override;
    NTSTATUS RemoveMiniport(PDEVICE_OBJECT deviceObject, PIRP irp, PUNKNOWN adapter) override;
    NTSTATUS IsFormatSupported(PWAVEFORMATEXTENSIBLE format) override;
    NTSTATUS RegisterCallback(PCALLBACK_FUNCTION function, PVOID context, PVOID* registration) override;
    NTSTATUS UnregisterCallback(PVOID registration) override;
    NTSTATUS Reserved() override { return STATUS_SUCCESS; }
    NTSTATUS ProcessBuffer(PVOID buffer, ULONG bytes) override;
    NTSTATUS ProcessBufferUnlocked(PVOID buffer, ULONG bytes) override;
    NTSTATUS RunProcessors(PVOID buffer, ULONG frames, USHORT formatTag) override;
    NTSTATUS RunListB(PVOID buffer, ULONG bytes) override;
    NTSTATUS RunListBChunk(ULONG frames) override;
    NTSTATUS RunListC(PVOID buffer, ULONG bytes) override;
    NTSTATUS RunListCChunk(ULONG frames) override;
    NTSTATUS Init(ULONG capture) override;

    // Filled by the HALs while the device starts.
    NTSTATUS AddFormat(const WAVEFORMATEXTENSIBLE* format);
    // Unique by id; an object that is also an IDspProcessor joins the processor list.
    NTSTATUS AddControl(IAudioObject* object);
    NTSTATUS AddProcessor(IUnknown* object);
    NTSTATUS AllocateScratch();

    // The running stream's format (set by the cyclic engine).
    const WAVEFORMATEXTENSIBLE& CurrentFormat() const { return m_currentFormat; }
    void SetCurrentFormat(const WAVEFORMATEXTENSIBLE& format) { m_currentFormat = format; }
    // The installed wave port (borrowed), null while not installed.
    PUNKNOWN WavePort() const { return m_wavePort.Get(); }

    // The sample format of a stream format: wFormatTag, or the first 16 bits of SubFormat when extensible.
    static USHORT SampleTag(const WAVEFORMATEXTENSIBLE& format);

protected:
    // Lists B and C hold IDspProcessor faces: their entries are called only through that face.
    NTSTATUS RunAttached(CObjectList* list, PVOID data, ULONG frames);
    // A whole PCM buffer of the current format through list; other sample formats pass untouched.
    NTSTATUS RunListBuffer(CObjectList* list, PVOID buffer, ULONG bytes);
    // bytes -> frames of the current format; false (and a message) when it does not divide.
    bool FramesOf(ULONG bytes, ULONG* frames) const;
    NTSTATUS ProcessChunks(PUCHAR buffer, ULONG frames, bool withAttached);
    void PcmToPlanarFloat(const UCHAR* pcm, ULONG frames);
    void PlanarFloatToPcm(PUCHAR pcm, ULONG frames);
    bool CanConvert() const;
    // Stereo-only render endpoints (headphones, S/PDIF, headset, front headphones) offer the 2-channel list.
    CObjectList* OfferedFormats();
    static void EmptyAndFree(CObjectList*& list, bool release);
    // A named callback object; format has one %p for the engine's address.
    NTSTATUS CreateCallbackObject(PCWSTR format, PCALLBACK_OBJECT* object);

    ULONG m_interfaceNumber;
    ULONG m_capture = 0;
    CPoolBuffer<WCHAR> m_name;  // kEngineNameChars and the terminator
    CRef<IUnknown> m_wavePort;
    GUID m_miniportClassId = {};
    PMINIPORTFACTORY m_miniportFactory = nullptr;
    CRef<IUnknown> m_topologyPort;
    ISubdeviceInfo* m_topologyInfo = nullptr;  // borrowed: the topology port keeps its miniport alive
    ULONG m_topologyPin = 0;
    CObjectList* m_processors = nullptr;
    CObjectList* m_controls = nullptr;
    CObjectList* m_formats = nullptr;
    CObjectList* m_clients = nullptr;
    CObjectList* m_allocatedClients = nullptr;
    CObjectList* m_runningClients = nullptr;
    CObjectList* m_listB = nullptr;
    CObjectList* m_listC = nullptr;
    CObjectList* m_stereoFormats = nullptr;
    CPoolBuffer<float> m_floatScratch;     // interleaved, kEngineChunkFrames x kEngineMaxChannels
    CPoolBuffer<float*> m_channelBuffers;  // kEngineMaxChannels planes, each one of m_channelBlocks
    CPoolBuffer<float> m_channelBlocks[kEngineMaxChannels];
    CKernelMutex m_engineMutex;
    KSPIN_LOCK m_processingLock = 0;
    PCALLBACK_OBJECT m_callbackObject = nullptr;
    WAVEFORMATEXTENSIBLE m_currentFormat = {};
};
