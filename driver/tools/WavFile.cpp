// RIFF WAVE parsing and building.
#include "driver/tools/WavFile.h"

#include <cstddef>
#include <cstring>

namespace k4210tool {
namespace {

constexpr size_t kWaveFormatExSize = 18;
constexpr size_t kExtensibleSize = 40;
constexpr size_t kChunkHeader = 8;

uint16_t Le16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}
uint32_t Le32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16
        | static_cast<uint32_t>(at[3]) << 24;
}
void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}
void PutTag(std::vector<uint8_t>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

bool Fail(std::string* error, std::string reason)
{
    *error = std::move(reason);
    return false;
}

// The format chunk's bytes as a WAVEFORMATEX with its extra bytes, checked: cbSize inside the chunk, an
// extensible record whole.
bool ReadFormat(const uint8_t* chunk, uint32_t size, std::vector<uint8_t>* format, std::string* error)
{
    if (size < 16)
        return Fail(error, "the format chunk holds " + std::to_string(size) + " bytes, fewer than 16");
    uint16_t extra = size >= kWaveFormatExSize ? Le16(chunk + 16) : 0;
    if (kWaveFormatExSize + extra > size && size >= kWaveFormatExSize)
        return Fail(error, "the format chunk's extra size " + std::to_string(extra) + " runs past the chunk");
    uint16_t tag = Le16(chunk);
    if (tag == kWaveFormatExtensible && kWaveFormatExSize + extra < kExtensibleSize)
        return Fail(error, "the extensible format chunk is shorter than 40 bytes");
    format->assign(chunk, chunk + (size >= kWaveFormatExSize ? kWaveFormatExSize + extra : 16));
    if (format->size() < kWaveFormatExSize)
        format->resize(kWaveFormatExSize, 0);  // cbSize 0
    if (Le16(format->data() + 2) == 0 || Le16(format->data() + 12) == 0)
        return Fail(error, "the format chunk gives no channels or no block size");
    return true;
}

}  // namespace

uint16_t WavFile::FormatTag() const
{
    return Le16(format.data());
}
uint16_t WavFile::Channels() const
{
    return Le16(format.data() + 2);
}
uint32_t WavFile::SampleRate() const
{
    return Le32(format.data() + 4);
}
uint16_t WavFile::BlockAlign() const
{
    return Le16(format.data() + 12);
}
uint16_t WavFile::BitsPerSample() const
{
    return Le16(format.data() + 14);
}
uint16_t WavFile::ValidBits() const
{
    return FormatTag() == kWaveFormatExtensible ? Le16(format.data() + 18) : BitsPerSample();
}
uint16_t WavFile::SubFormatTag() const
{
    return FormatTag() == kWaveFormatExtensible ? Le16(format.data() + 24) : FormatTag();
}

bool ParseWav(const std::vector<uint8_t>& bytes, WavFile* wav, std::string* error)
{
    if (bytes.empty())
        return Fail(error, "the file is empty");
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return Fail(error, "not a RIFF WAVE file");
    const uint64_t declared = uint64_t{Le32(bytes.data() + 4)} + kChunkHeader;
    if (declared > bytes.size())
        return Fail(error,
                    "the file is truncated: its RIFF header gives " + std::to_string(declared) + " bytes, it has "
                        + std::to_string(bytes.size()));
    const uint64_t end = declared;
    bool haveFormat = false;
    bool haveData = false;
    for (uint64_t at = 12; at < end;) {
        if (end - at < kChunkHeader)
            return Fail(error, "a chunk header at byte " + std::to_string(at) + " runs past the end of the file");
        const uint8_t* header = bytes.data() + at;
        const uint32_t size = Le32(header + 4);
        const uint64_t body = at + kChunkHeader;
        if (size > end - body)
            return Fail(error,
                        std::string(reinterpret_cast<const char*>(header), 4) + " chunk of " + std::to_string(size)
                            + " bytes at byte " + std::to_string(at) + " runs past the end of the file");
        if (std::memcmp(header, "fmt ", 4) == 0 && !haveFormat) {
            if (!ReadFormat(bytes.data() + body, size, &wav->format, error))
                return false;
            haveFormat = true;
        } else if (std::memcmp(header, "data", 4) == 0 && !haveData) {
            wav->data.assign(bytes.data() + body, bytes.data() + body + size);
            haveData = true;
        }
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    if (!haveFormat)
        return Fail(error, "the file has no format chunk");
    if (!haveData)
        return Fail(error, "the file has no data chunk");
    return true;
}

std::vector<uint8_t> BuildWav(const std::vector<uint8_t>& format, const std::vector<uint8_t>& data)
{
    size_t formatSize = format.size() >= kWaveFormatExSize ? kWaveFormatExSize + Le16(format.data() + 16) : 16;
    if (formatSize > format.size())
        formatSize = format.size();
    if (Le16(format.data()) == kWaveFormatPcm && formatSize == kWaveFormatExSize)
        formatSize = 16;  // the plain PCM chunk carries no cbSize
    const size_t padding = data.size() & 1;
    std::vector<uint8_t> out;
    out.reserve(44 + formatSize + data.size() + padding);
    PutTag(out, "RIFF");
    Put32(out, static_cast<uint32_t>(4 + kChunkHeader + formatSize + kChunkHeader + data.size() + padding));
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, static_cast<uint32_t>(formatSize));
    out.insert(out.end(), format.begin(), format.begin() + static_cast<std::ptrdiff_t>(formatSize));
    PutTag(out, "data");
    Put32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (padding)
        out.push_back(0);
    return out;
}

std::vector<uint8_t> PcmFormatRecord(uint16_t channels, uint32_t rate, uint16_t bits)
{
    std::vector<uint8_t> format(18, 0);
    const uint16_t block = static_cast<uint16_t>(channels * bits / 8);
    auto put = [&](size_t at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            format[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    put(0, kWaveFormatPcm, 2);
    put(2, channels, 2);
    put(4, rate, 4);
    put(8, rate * block, 4);
    put(12, block, 2);
    put(14, bits, 2);
    return format;
}

}  // namespace k4210tool
