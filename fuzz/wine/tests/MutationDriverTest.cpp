// The mutation driver's parts: its dictionary reader, artifact names and the determinism of its inputs.
#include "fuzz/wine/MutationDriver.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

FuzzBytes Bytes(const std::string& text)
{
    return FuzzBytes(text.begin(), text.end());
}

TEST(MutationDriverTest, ReadsDictionariesInLibFuzzerSyntax)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool ok;
        std::vector<FuzzBytes> tokens;
        int badLine;
    };
    const Case cases[] = {
        {"named and bare", "kw1=\"<a>\"\n\"b\"\n", true, {Bytes("<a>"), Bytes("b")}, 0},
        {"escapes", "\"\\x00\\xfF\\\\\\\"\"", true, {FuzzBytes{0x00, 0xFF, '\\', '"'}}, 0},
        {"comments, blanks and CR", "# x=\"no\"\n\n  \t\r\n t=\"y\"\r\n", true, {Bytes("y")}, 0},
        {"quote inside", "\"a\"b\"\n", true, {Bytes("a\"b")}, 0},
        {"no quotes", "\"a\"\nkeyword\n", false, {Bytes("a")}, 2},
        {"text after the token", "\"a\" b\n", false, {}, 1},
        {"name without =", "kw\"a\"\n", false, {}, 1},
        {"bad hex", "\"\\xg0\"\n", false, {}, 1},
        {"unknown escape", "\"\\n\"\n", false, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FuzzBytes> tokens;
        int badLine = 0;
        EXPECT_EQ(c.ok, ParseDictionary(c.text, tokens, badLine));
        EXPECT_EQ(c.tokens, tokens);
        EXPECT_EQ(c.badLine, badLine);
    }
}

TEST(MutationDriverTest, NamesArtifactsByTheInputsFnv1a)
{
    EXPECT_EQ("cbf29ce484222325", HashName({}));
    EXPECT_EQ("af63dc4c8601ec8c", HashName(Bytes("a")));
    EXPECT_EQ("85944171f73967e8", HashName(Bytes("foobar")));
}

// A run must be repeatable from its seed alone, stay within the length bound and not stall on one input.
TEST(MutationDriverTest, MakesTheSameBoundedInputsFromTheSameSeed)
{
    const std::vector<FuzzBytes> seeds = {Bytes("[Profile]\r\nName=One\r\n"), Bytes("<skin><button/></skin>")};
    const std::vector<FuzzBytes> tokens = {Bytes("<?xml version=\"1.0\"?>"), FuzzBytes{0xFF, 0xFE}};
    const size_t maxLength = 40;
    CMutator first(7, seeds, tokens, maxLength);
    CMutator again(7, seeds, tokens, maxLength);
    CMutator other(8, seeds, tokens, maxLength);
    std::vector<FuzzBytes> firstRun, otherRun;
    bool sawToken = false;
    for (int i = 0; i < 2000; ++i) {
        const FuzzBytes input = first.Next();
        ASSERT_EQ(input, again.Next()) << "input " << i;
        ASSERT_LE(input.size(), maxLength) << "input " << i;
        sawToken =
            sawToken || std::search(input.begin(), input.end(), tokens[0].begin(), tokens[0].end()) != input.end();
        firstRun.push_back(input);
        otherRun.push_back(other.Next());
    }
    EXPECT_NE(firstRun, otherRun);
    EXPECT_TRUE(sawToken);
    std::sort(firstRun.begin(), firstRun.end());
    EXPECT_GT(std::unique(firstRun.begin(), firstRun.end()) - firstRun.begin(), 1000);
}

// With no seeds (an empty corpus) the inputs grow from nothing.
TEST(MutationDriverTest, GrowsInputsFromAnEmptyCorpus)
{
    const std::vector<FuzzBytes> none;
    CMutator mutator(1, none, none, 64);
    size_t longest = 0;
    for (int i = 0; i < 200; ++i)
        longest = std::max(longest, mutator.Next().size());
    EXPECT_GT(longest, 0u);
}

}  // namespace
