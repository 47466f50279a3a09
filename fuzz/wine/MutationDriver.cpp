// The mutation driver's generator, hash, dictionary reader and mutator.
#include "fuzz/wine/MutationDriver.h"

#include <algorithm>
#include <cstdio>

uint64_t CFuzzRandom::Next()
{
    uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

size_t CFuzzRandom::Below(size_t bound)
{
    return bound == 0 ? 0 : static_cast<size_t>(Next() % bound);
}

uint64_t Fnv1a(const uint8_t* data, size_t size)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 0x100000001B3ull;
    }
    return hash;
}

std::string HashName(const FuzzBytes& input)
{
    char text[17];
    snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(Fnv1a(input.data(), input.size())));
    return text;
}

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One line's token between its quotes; false when the line is not `[name=]"token"`.
bool ParseToken(const std::string& line, FuzzBytes& token)
{
    const size_t open = line.find('"');
    const size_t close = line.rfind('"');
    if (open == std::string::npos || close <= open)
        return false;
    const size_t equals = line.find('=');
    if (open > 0 && (equals == std::string::npos || equals > open))
        return false;
    if (line.find_first_not_of(" \t\r", close + 1) != std::string::npos)
        return false;
    token.clear();
    for (size_t i = open + 1; i < close; ++i) {
        if (line[i] != '\\') {
            token.push_back(static_cast<uint8_t>(line[i]));
            continue;
        }
        if (i + 1 >= close)
            return false;
        const char escaped = line[++i];
        if (escaped == '\\' || escaped == '"') {
            token.push_back(static_cast<uint8_t>(escaped));
        } else if (escaped == 'x' && i + 2 < close && HexDigit(line[i + 1]) >= 0 && HexDigit(line[i + 2]) >= 0) {
            token.push_back(static_cast<uint8_t>(HexDigit(line[i + 1]) * 16 + HexDigit(line[i + 2])));
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

bool ParseDictionary(const std::string& text, std::vector<FuzzBytes>& tokens, int& badLine)
{
    size_t start = 0;
    for (int lineNumber = 1; start <= text.size(); ++lineNumber) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        FuzzBytes token;
        if (!ParseToken(line.substr(first), token)) {
            badLine = lineNumber;
            return false;
        }
        if (!token.empty())
            tokens.push_back(token);
    }
    return true;
}

CMutator::CMutator(uint64_t seed, const std::vector<FuzzBytes>& seeds, const std::vector<FuzzBytes>& tokens,
                   size_t maxLength)
    : m_random(seed), m_seeds(seeds), m_tokens(tokens), m_maxLength(maxLength)
{}

FuzzBytes CMutator::Next()
{
    FuzzBytes input;
    if (!m_seeds.empty())
        input = m_seeds[m_random.Below(m_seeds.size())];
    const size_t count = 1 + m_random.Below(8);
    for (size_t i = 0; i < count; ++i)
        MutateOnce(input);
    if (input.size() > m_maxLength)
        input.resize(m_maxLength);
    return input;
}

void CMutator::InsertBytes(FuzzBytes& input, size_t at, const uint8_t* bytes, size_t count)
{
    count = std::min(count, m_maxLength - std::min(m_maxLength, input.size()));
    input.insert(input.begin() + at, bytes, bytes + count);
}

void CMutator::MutateOnce(FuzzBytes& input)
{
    // Bytes, then 16-bit little-endian values: the profile and skin files are often UTF-16.
    static const uint8_t interesting8[] = {0x00, 0x01, 0x0A, 0x0D, 0x20, 0x7F, 0x80, 0xFE, 0xFF};
    static const uint16_t interesting16[] = {0x0000, 0x7FFF, 0x8000, 0xFEFF, 0xFFFE, 0xFFFF, 0xD800, 0xDC00};
    const size_t size = input.size();
    switch (m_random.Below(size == 0 ? 1 : 9) + (size == 0 ? 3 : 0)) {
    case 0:  // flip a bit
        input[m_random.Below(size)] ^= static_cast<uint8_t>(1u << m_random.Below(8));
        break;
    case 1:  // a byte to an interesting value
        input[m_random.Below(size)] = interesting8[m_random.Below(sizeof(interesting8))];
        break;
    case 2: {  // two bytes to an interesting 16-bit value
        const uint16_t value = interesting16[m_random.Below(sizeof(interesting16) / sizeof(interesting16[0]))];
        const size_t at = m_random.Below(size);
        input[at] = static_cast<uint8_t>(value);
        if (at + 1 < size)
            input[at + 1] = static_cast<uint8_t>(value >> 8);
        break;
    }
    case 3: {  // insert a run of one byte or of random bytes
        FuzzBytes run(1 + m_random.Below(16));
        const bool repeat = m_random.Below(2) == 0;
        const uint8_t byte = static_cast<uint8_t>(m_random.Next());
        for (uint8_t& b : run)
            b = repeat ? byte : static_cast<uint8_t>(m_random.Next());
        InsertBytes(input, m_random.Below(size + 1), run.data(), run.size());
        break;
    }
    case 4: {  // erase a run
        const size_t at = m_random.Below(size);
        const size_t count = 1 + m_random.Below(std::min<size_t>(size - at, 64));
        input.erase(input.begin() + at, input.begin() + at + count);
        break;
    }
    case 5: {  // copy a run within the input, over itself or inserted
        const size_t from = m_random.Below(size);
        const size_t count = 1 + m_random.Below(std::min<size_t>(size - from, 64));
        const FuzzBytes run(input.begin() + from, input.begin() + from + count);
        const size_t to = m_random.Below(size);
        if (m_random.Below(2) == 0)
            std::copy(run.begin(), run.begin() + std::min(count, size - to), input.begin() + to);
        else
            InsertBytes(input, to, run.data(), run.size());
        break;
    }
    case 6: {  // splice: this input's head with another seed's tail
        if (m_seeds.empty())
            break;
        const FuzzBytes& other = m_seeds[m_random.Below(m_seeds.size())];
        input.resize(m_random.Below(size + 1));
        const size_t from = m_random.Below(other.size() + 1);
        InsertBytes(input, input.size(), other.data() + from, other.size() - from);
        break;
    }
    default: {  // a dictionary token, inserted or over the bytes
        if (m_tokens.empty()) {
            input[m_random.Below(size)] = static_cast<uint8_t>(m_random.Next());
            break;
        }
        // Whole tokens only: inserted where they fit in the length bound, otherwise over the bytes.
        const FuzzBytes& token = m_tokens[m_random.Below(m_tokens.size())];
        const bool fits = size + token.size() <= m_maxLength;
        if (fits && (m_random.Below(2) == 0 || token.size() > size))
            InsertBytes(input, m_random.Below(size + 1), token.data(), token.size());
        else if (token.size() <= size)
            std::copy(token.begin(), token.end(), input.begin() + m_random.Below(size - token.size() + 1));
        break;
    }
    }
}
