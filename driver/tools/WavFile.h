// RIFF WAVE files as bytes: the format chunk and the sample data of a file, every chunk size checked against
// the file, and a file built from a format chunk and data. No I/O and no conversion.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace k4210tool {

inline constexpr uint16_t kWaveFormatPcm = 1;
inline constexpr uint16_t kWaveFormatIeeeFloat = 3;
inline constexpr uint16_t kWaveFormatExtensible = 0xFFFE;

struct WavFile
{
    // The format chunk as a WAVEFORMATEX (or the extensible record) with its cbSize: a 16-byte chunk gets a
    // cbSize of 0, so this is always at least 18 bytes.
    std::vector<uint8_t> format;
    std::vector<uint8_t> data;

    uint16_t FormatTag() const;
    uint16_t Channels() const;
    uint32_t SampleRate() const;
    uint16_t BlockAlign() const;
    uint16_t BitsPerSample() const;
    // The extensible record's valid bits and sub-format's first two bytes (the tag it stands for), else the
    // bits per sample and the tag itself.
    uint16_t ValidBits() const;
    uint16_t SubFormatTag() const;
};

// The file's format and data; false with a one-line reason when the file is no WAVE file this reads (empty,
// shorter than its RIFF header says, a chunk past the end, no format or data chunk, a short format chunk).
bool ParseWav(const std::vector<uint8_t>& bytes, WavFile* wav, std::string* error);

// A canonical file: RIFF header, the format chunk (format's 18 + cbSize bytes; 16 for plain PCM), the data chunk
// (padded to an even size).
std::vector<uint8_t> BuildWav(const std::vector<uint8_t>& format, const std::vector<uint8_t>& data);

// A plain PCM format record (WAVEFORMATEX, 18 bytes).
std::vector<uint8_t> PcmFormatRecord(uint16_t channels, uint32_t rate, uint16_t bits);

}  // namespace k4210tool
