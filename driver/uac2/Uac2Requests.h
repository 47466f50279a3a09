// The Audio Class 2.0 class requests: request codes and control values.
#pragma once

#include "driver/host/HostTypes.h"

inline constexpr UCHAR kUac2Cur = 0x01;
inline constexpr UCHAR kUac2Range = 0x02;
inline constexpr UCHAR kUac2Mem = 0x03;
inline constexpr USHORT kUac2SelectorValue = 0x0100;
inline constexpr USHORT kUac2SamplingFrequencyValue = 0x0100;
inline constexpr USHORT kUac2ClockValidValue = 0x0200;
inline constexpr USHORT kUac2MemoryLengthValue = 0x0010;  // offset 16 of the block: its length L
inline constexpr USHORT kUac2JackRecordsValue = 0x02FF;
inline constexpr USHORT kUac2ConnectorValue = 0x0200;
inline constexpr USHORT kUac2OutputTypeValue = 0x0800;
inline constexpr USHORT kUac2UsbStreaming = 0x0101;
