// The interfaces through which the HAL base links a selector's inputs and binds vendor controls to engines.
#pragma once

#include "driver/core/StreamEngine.h"

inline constexpr GUID IID_ISelector = {0x524FA5C2, 0x9FBF, 0x4FC8, {0xB8, 0xD2, 0xDC, 0x30, 0x2D, 0xED, 0xB0, 0xDF}};
inline constexpr GUID IID_IControlLink = {0xD31296ED, 0x008B, 0x4C8C, {0xA2, 0x39, 0x4E, 0x6B, 0x32, 0x2E, 0x96, 0x26}};
inline constexpr GUID IID_IVendorValueControl = {
    0x856601F0, 0x8C46, 0x496E, {0xA9, 0xB9, 0xF7, 0xF9, 0xFE, 0xE6, 0x3D, 0xB9}};
inline constexpr GUID IID_IVendorSwitchControl = {
    0xD4440025, 0x2185, 0x4A6E, {0x82, 0x0F, 0x04, 0x63, 0x3F, 0x7B, 0x14, 0xB8}};

// A control on one input path of a selector.
class IControlLink : public IUnknown
{
public:
    // Called with (new input, old input) when the selection changes.
    virtual NTSTATUS SelectionChanging(ULONG newInput, ULONG oldInput) = 0;
    // The selector's current input.
    virtual NTSTATUS SetLinkMode(ULONG input) = 0;
    // The selector input that this control lies on, from 1.
    virtual NTSTATUS SetLinkTarget(ULONG input) = 0;

protected:
    ~IControlLink() = default;
};

class ISelector : public IUnknown
{
public:
    // The selected input, numbered from 1.
    virtual NTSTATUS GetSelected(PULONG input) = 0;
    virtual NTSTATUS Select(ULONG input) = 0;
    virtual NTSTATUS GetInputCount(PULONG count) = 0;
    virtual NTSTATUS AddListener(IControlLink* listener) = 0;

protected:
    ~ISelector() = default;
};

// Device-specific value and switch controls, reached by the topology; a capture engine is bound to them.
class IVendorValueControl : public IUnknown
{
public:
    virtual NTSTATUS SetValue(ULONG value) = 0;
    virtual NTSTATUS GetValue(PULONG value) = 0;
    virtual NTSTATUS BindEngine(IStreamEngine* engine) = 0;

protected:
    ~IVendorValueControl() = default;
};

class IVendorSwitchControl : public IUnknown
{
public:
    virtual NTSTATUS SetValue(ULONG value) = 0;
    virtual NTSTATUS GetValue(PULONG value) = 0;
    virtual NTSTATUS BindEngine(IStreamEngine* engine) = 0;

protected:
    ~IVendorSwitchControl() = default;
};
