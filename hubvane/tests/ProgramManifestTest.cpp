// The manifest each built program embeds (type 24, number 1) asks for version 6 of the common controls.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

struct ProgramRow
{
    const char* name;
    const char* path;  // the build's path, with forward slashes and no drive
};
const ProgramRow kPrograms[] = {
    {"Hubvane", HUBVANE_EXE},
    {"VELMARO RAVIVA", SERVICE_EXE},
    {"OSD", OSD_EXE},
};

std::wstring WinePath(const char* path)
{
    std::wstring wide = L"Z:";
    for (const char* c = path; *c; ++c)
        wide += *c == '/' ? L'\\' : static_cast<WCHAR>(static_cast<unsigned char>(*c));
    return wide;
}

std::string EmbeddedManifest(const std::wstring& path)
{
    HMODULE image = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!image)
        return std::string();
    std::string text;
    if (HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(1), RT_MANIFEST)) {
        HGLOBAL loaded = LoadResource(image, found);
        const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
        if (bytes)
            text.assign(bytes, SizeofResource(image, found));
    }
    FreeLibrary(image);
    return text;
}

TEST(ProgramManifest, EachProgramDependsOnCommonControlsSix)
{
    for (const ProgramRow& row : kPrograms) {
        SCOPED_TRACE(row.name);
        const std::string manifest = EmbeddedManifest(WinePath(row.path));
        ASSERT_FALSE(manifest.empty());
        const size_t begin = manifest.find("<dependentAssembly>");
        const size_t end = manifest.find("</dependentAssembly>");
        ASSERT_NE(begin, std::string::npos);
        ASSERT_NE(end, std::string::npos);
        const std::string dependency = manifest.substr(begin, end - begin);
        EXPECT_NE(dependency.find("name=\"Microsoft.Windows.Common-Controls\""), std::string::npos);
        EXPECT_NE(dependency.find("version=\"6.0.0.0\""), std::string::npos);
        EXPECT_NE(dependency.find("publicKeyToken=\"6595b64144ccf1df\""), std::string::npos);
        EXPECT_NE(dependency.find("processorArchitecture=\"amd64\""), std::string::npos);
    }
}

}  // namespace
