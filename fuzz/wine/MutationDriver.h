// The seeded mutation driver of the Wine fuzz targets: the parts main() is made of, apart so they can be tested.
// A target defines LLVMFuzzerTestOneInput (and optionally LLVMFuzzerInitialize); this library provides main.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using FuzzBytes = std::vector<uint8_t>;

// A small deterministic generator (splitmix64): the same seed gives the same inputs on every machine.
class CFuzzRandom
{
public:
    explicit CFuzzRandom(uint64_t seed) : m_state(seed) {}

    uint64_t Next();
    // A value in [0, bound); bound 0 gives 0.
    size_t Below(size_t bound);

private:
    uint64_t m_state;
};

// The 64-bit FNV-1a hash that names an artifact.
uint64_t Fnv1a(const uint8_t* data, size_t size);
// The hash as 16 lowercase hex digits.
std::string HashName(const FuzzBytes& input);

// Parses a dictionary in libFuzzer's syntax: one token a line, `name="token"` or `"token"`, with \\, \" and \xNN
// escapes; blank lines and lines starting with # are skipped. Returns false (and the 1-based line in badLine) on
// a line that is not a token.
bool ParseDictionary(const std::string& text, std::vector<FuzzBytes>& tokens, int& badLine);

// Makes inputs from the seeds: each a copy of one seed changed by one to eight mutations (bit flips, bytes set to
// interesting values, inserts and erases of runs, copies within the input, splices with a second seed, dictionary
// tokens), never longer than maxLength.
class CMutator
{
public:
    CMutator(uint64_t seed, const std::vector<FuzzBytes>& seeds, const std::vector<FuzzBytes>& tokens,
             size_t maxLength);

    FuzzBytes Next();

private:
    void MutateOnce(FuzzBytes& input);
    void InsertBytes(FuzzBytes& input, size_t at, const uint8_t* bytes, size_t count);

    CFuzzRandom m_random;
    const std::vector<FuzzBytes>& m_seeds;
    const std::vector<FuzzBytes>& m_tokens;
    size_t m_maxLength;
};
