// The Settings accessors, the INI line rules and the importer against the host's registry and \SystemRoot.
#include "driver/core/IniImport.h"
#include "driver/core/IniParser.h"
#include "driver/core/Settings.h"
#include "driver/host/testing/HostTest.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::u16string kSettings = u"\\Registry\\Machine\\SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e96c-e325-11ce-"
                                 u"bfc1-08002be10318}\\0004\\Settings";
const char kDeviceId[] = "USB\\VID_2E1A&PID_4210&REV_0100";

std::vector<UCHAR> Bytes(std::initializer_list<int> values)
{
    std::vector<UCHAR> bytes;
    for (int v : values)
        bytes.push_back(static_cast<UCHAR>(v));
    return bytes;
}

std::vector<UCHAR> WideBytes(const char* text)
{
    std::vector<UCHAR> bytes;
    for (const char* p = text; *p; ++p) {
        bytes.push_back(static_cast<UCHAR>(*p));
        bytes.push_back(0);
    }
    return bytes;
}

TEST(IniParserTest, ValueLines)
{
    std::string longValue(80, 'a');
    std::string manyNumbers = "Big =";
    for (int i = 0; i < 257; ++i)
        manyNumbers += " 1";
    struct Case
    {
        const char* name;
        std::string line;
        IniLineKind kind;
        ULONG type;
        std::vector<UCHAR> data;
    } cases[] = {
        {"two bytes", "Gain = 0x10, 0x20\r\n", IniLineKind::Value, REG_BINARY, Bytes({0x10, 0x20})},
        {"decimal", "Gain = 16\r\n", IniLineKind::Value, REG_BINARY, Bytes({16, 0, 0, 0})},
        {"hex word and comment", "Gain\t=\t0X00000100 ; note\r\n", IniLineKind::Value, REG_BINARY, Bytes({0, 1, 0, 0})},
        {"string", "Name = Speaker\r\n", IniLineKind::Value, REG_SZ, WideBytes("Speaker")},
        {"strings appended", "Name = Left,Right\r\n", IniLineKind::Value, REG_SZ, WideBytes("LeftRight")},
        {"leading blanks", "   Gain=1\r\n", IniLineKind::Value, REG_BINARY, Bytes({1, 0, 0, 0})},
        {"line cut without CR", "Gain = 2", IniLineKind::Value, REG_BINARY, Bytes({2, 0, 0, 0})},
        {"79-character value", "S = " + std::string(79, 'b') + "\r\n", IniLineKind::Value, REG_SZ,
         WideBytes(std::string(79, 'b').c_str())},
        {"comment", "  ; Gain = 1\r\n", IniLineKind::NotValue, 0, {}},
        {"blank", "\r\n", IniLineKind::NotValue, 0, {}},
        {"no equals", "Gain 12\r\n", IniLineKind::NotValue, 0, {}},
        {"strings and numbers", "Mixed = 1, Two\r\n", IniLineKind::Invalid, 0, {}},
        {"80-character value", "S = " + longValue + "\r\n", IniLineKind::Invalid, 0, {}},
        {"digits then letters", "Bad = 12a\r\n", IniLineKind::Invalid, 0, {}},
        {"bad hex digit", "Bad = 0x1G\r\n", IniLineKind::Invalid, 0, {}},
        {"no values", "Empty =\r\n", IniLineKind::Invalid, 0, {}},
        {"no name", "= 5\r\n", IniLineKind::Invalid, 0, {}},
        {"over 1024 bytes", manyNumbers + "\r\n", IniLineKind::Invalid, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniValueLine parsed;
        ULONG count = static_cast<ULONG>(c.line.find('\r') == std::string::npos ? c.line.size() : c.line.find('\r'));
        IniLineKind kind =
            ParseIniValueLine(reinterpret_cast<const CHAR*>(c.line.data()), count, IniMaxValueChars, &parsed);
        EXPECT_EQ(kind, c.kind);
        if (kind == IniLineKind::Value) {
            EXPECT_EQ(parsed.type, c.type);
            EXPECT_EQ(std::vector<UCHAR>(parsed.data, parsed.data + parsed.dataLength), c.data);
        }
    }
}

TEST(IniParserTest, MappingLinesAndHeaders)
{
    struct Case
    {
        const char* line;
        bool matches;
        const char* section;
    } cases[] = {
        {"usb\\vid_2e1a&pid_4210&rev_0100 = HEADSET\r\n", true, "HEADSET"},
        {"USB\\VID_2E1A&PID_4210&REV_0100,HEADSET ; note\r\n", true, "HEADSET"},
        {"USB\\VID_2E1A&PID_4210&REV_0100\t=\tHS2\r\n", true, "HS2"},
        {"USB\\VID_2E1A&PID_4210 = SHORTER\r\n", false, ""},
        {"USB\\VID_2E1A&PID_4210&REV_0100&MI_00 = LONGER\r\n", false, ""},
        {"USB\\VID_2E1A&PID_4210&REV_01000 = LONGER\r\n", false, ""},
        {"USB\\VID_2E1A&PID_4210&REV_0100 =\r\n", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CHAR section[50] = {};
        ULONG count = static_cast<ULONG>(std::strchr(c.line, '\r') - c.line);
        EXPECT_EQ(MatchIniMappingLine(reinterpret_cast<const CHAR*>(c.line), count,
                                      reinterpret_cast<const CHAR*>(kDeviceId), section, 50)
                      != FALSE,
                  c.matches);
        if (c.matches) {
            EXPECT_STREQ(section, c.section);
        }
    }

    struct Header
    {
        const char* line;
        bool matches;
        const char* subkey;
    } headers[] = {
        {"[HEADSET]\r\n", true, ""},
        {"[HEADSET:Unit01]\r\n", true, "Unit01"},
        {"[HEADSET] ; defaults\r\n", true, ""},
        {"[headset]\r\n", false, ""},
        {"[HEADSETX]\r\n", false, ""},
        {"[HEADSET:]\r\n", false, ""},
        {"[HEADSET:Unit01\r\n", false, ""},
    };
    for (const Header& h : headers) {
        SCOPED_TRACE(h.line);
        CHAR subkey[50];
        ULONG count = static_cast<ULONG>(std::strchr(h.line, '\r') - h.line);
        EXPECT_EQ(MatchIniSectionHeader(reinterpret_cast<const CHAR*>(h.line), count,
                                        reinterpret_cast<const CHAR*>("HEADSET"), subkey, 50)
                      != FALSE,
                  h.matches);
        if (h.matches) {
            EXPECT_STREQ(subkey, h.subkey);
        }
    }
}

class IniImportTest : public host::HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        host::ResetRegistry();
        host::PhysicalDeviceInfo info;
        info.instancePath = u"USB\\VID_2E1A&PID_4210\\5&1A2B&0&3";
        info.hardwareIds = {u"USB\\VID_2E1A&PID_4210&REV_0100", u"USB\\VID_2E1A&PID_4210"};
        info.driverKey = u"{4d36e96c-e325-11ce-bfc1-08002be10318}\\0004";
        m_pdo = host::CreatePhysicalDevice(info);
        m_driver = host::CreateDriverObject(L"KALVOR4210");
        ASSERT_EQ(IoCreateDevice(m_driver, 0, nullptr, FILE_DEVICE_KS, 0, FALSE, &m_fdo), STATUS_SUCCESS);
        IoAttachDeviceToDeviceStack(m_fdo, m_pdo);
        m_file = host::SystemRootFolder() + "/KALVOR4210.INI";
    }

    void TearDown() override
    {
        std::remove(m_file.c_str());
        IoDetachDevice(m_pdo);
        IoDeleteDevice(m_fdo);
        host::DeletePhysicalDevice(m_pdo);
        host::DeleteDriverObject(m_driver);
        HostTest::TearDown();
    }

    // Writes the lines with CR LF ends (or the given end).
    void WriteIni(const std::vector<std::string>& lines, const char* end = "\r\n", const std::string& path = "")
    {
        std::ofstream out(path.empty() ? m_file : path, std::ios::binary);
        for (const std::string& line : lines)
            out << line << end;
    }

    std::vector<UCHAR> Value(const std::u16string& name, const std::u16string& subkey = u"")
    {
        host::RegistryValue value;
        if (!host::ReadRegistryValue(subkey.empty() ? kSettings : kSettings + u"\\" + subkey, name, &value))
            return {};
        return value.data;
    }

    ULONG StoredVersion()
    {
        std::vector<UCHAR> data = Value(u"IniVersion");
        if (data.empty())
            return 0xFFFFFFFF;
        ULONG version = 0;
        std::memcpy(&version, data.data(), std::min<size_t>(data.size(), 4));
        return version;
    }

    PDEVICE_OBJECT m_pdo = nullptr;
    PDEVICE_OBJECT m_fdo = nullptr;
    PDRIVER_OBJECT m_driver = nullptr;
    std::string m_file;
};

TEST_F(IniImportTest, AccessorsReadWhatFitsAndNameIndexedValues)
{
    ULONG rate = 48000;
    ASSERT_EQ(AccessBinarySetting(m_fdo, SettingWrite, &rate, 4, L"ASIOMLSampleRate"), STATUS_SUCCESS);
    USHORT small = 0x5555;
    EXPECT_EQ(AccessBinarySetting(m_fdo, SettingRead, &small, 2, L"ASIOMLSampleRate"), STATUS_UNSUCCESSFUL);
    EXPECT_EQ(small, 0x5555);
    ULONG read = 0;
    EXPECT_EQ(AccessBinarySetting(m_fdo, SettingRead, &read, 4, L"ASIOMLSampleRate"), STATUS_SUCCESS);
    EXPECT_EQ(read, 48000u);
    EXPECT_EQ(AccessBinarySetting(m_fdo, SettingRead, &read, 4, L"IniVersion"), STATUS_OBJECT_NAME_NOT_FOUND);

    ULONG level = 7;
    ASSERT_EQ(AccessIndexedBinarySetting(m_fdo, SettingWrite, &level, 4, L"Vol", 12), STATUS_SUCCESS);
    EXPECT_EQ(Value(u"Vol12"), Bytes({7, 0, 0, 0}));
    ASSERT_EQ(AccessDeviceSetting(m_fdo, SettingWrite, L"Unit01", L"Mute", REG_BINARY, &level, 1), STATUS_SUCCESS);
    EXPECT_EQ(Value(u"Mute", u"Unit01"), Bytes({7}));

    EXPECT_EQ(AccessDeviceSetting(m_fdo, SettingWrite, nullptr, L"X", REG_EXPAND_SZ, &level, 4), STATUS_UNSUCCESSFUL);
    EXPECT_EQ(AccessDeviceSetting(m_fdo, 3, nullptr, L"X", REG_BINARY, &level, 4), STATUS_SUCCESS);
    EXPECT_TRUE(Value(u"X").empty());
}

TEST_F(IniImportTest, VersionGatesTheImport)
{
    struct Case
    {
        const char* name;
        LONG stored;  // -1: absent
        int fileVersion;
        bool imported;
        ULONG versionAfter;
    } cases[] = {
        {"first import", -1, 1, true, 1},
        {"same version", 3, 3, false, 3},
        {"newer file", 3, 4, true, 4},
        {"older file", 5, 4, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::ResetRegistry();
        if (c.stored >= 0)
            host::WriteRegistryValue(kSettings, u"IniVersion", REG_BINARY, &c.stored, 4);
        WriteIni({"; defaults", "[VERSION]", "; the file's version", "Version = " + std::to_string(c.fileVersion), "",
                  "[RSOLVA]", "USB\\VID_1111&PID_2222 = OTHER", std::string(kDeviceId) + " = HEADSET", "", "[HEADSET]",
                  "Gain = 16"});
        IniImport(m_fdo);
        EXPECT_EQ(!Value(u"Gain").empty(), c.imported);
        EXPECT_EQ(StoredVersion(), c.versionAfter);
    }
}

TEST_F(IniImportTest, BlocksOfTheMappedSectionAndItsSubkeysAreImported)
{
    WriteIni({"[VERSION]",      "V = 2",
              "[HEADSET]",      "Early = 1",
              "[RSOLVA]",       "usb\\vid_2e1a&pid_4210&rev_0100 = HEADSET",
              "[HEADSET]",      "Gain = 0x10, 0x20",
              "Name = Speaker", "",
              "AfterBlank = 1", "[OTHER]",
              "Other = 1",      "[HEADSETX]",
              "Near = 1",       "[HEADSET:Unit01]",
              "Mute = 0x01",    "; comment ends the block",
              "Late = 1",       "[HEADSET]",
              "Second = 5",     "Bad = 1, x",
              "AfterBad = 1"});
    IniImport(m_fdo);
    EXPECT_EQ(Value(u"Gain"), Bytes({0x10, 0x20}));
    EXPECT_EQ(Value(u"Name"), WideBytes("Speaker"));
    host::RegistryValue name;
    ASSERT_TRUE(host::ReadRegistryValue(kSettings, u"Name", &name));
    EXPECT_EQ(name.type, static_cast<ULONG>(REG_SZ));
    EXPECT_EQ(Value(u"Mute", u"Unit01"), Bytes({1}));
    EXPECT_EQ(Value(u"Second"), Bytes({5, 0, 0, 0}));
    for (const char16_t* absent : {u"Early", u"AfterBlank", u"Other", u"Near", u"Late", u"Bad", u"AfterBad"}) {
        SCOPED_TRACE(host::Narrow(absent));
        EXPECT_TRUE(Value(absent).empty());
    }
    EXPECT_TRUE(Value(u"Late", u"Unit01").empty());
    EXPECT_EQ(StoredVersion(), 2u);
}

TEST_F(IniImportTest, FilesThatImportNothing)
{
    std::vector<std::string> good = {"[VERSION]", "V = 2",    "[RSOLVA]", std::string(kDeviceId) + " = HEADSET",
                                     "[HEADSET]", "Gain = 16"};
    struct Case
    {
        const char* name;
        std::vector<std::string> lines;
        const char* end;
    } cases[] = {
        {"LF-only line ends", good, "\n"},
        {"no mapping for the device",
         {"[VERSION]", "V = 2", "[RSOLVA]", "USB\\VID_2E1A&PID_4210 = HEADSET", "[HEADSET]", "Gain = 16"},
         "\r\n"},
        {"no version section", {"[RSOLVA]", std::string(kDeviceId) + " = HEADSET", "[HEADSET]", "Gain = 16"}, "\r\n"},
        {"no file", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::ResetRegistry();
        std::remove(m_file.c_str());
        if (c.end)
            WriteIni(c.lines, c.end);
        IniImport(m_fdo);
        EXPECT_TRUE(Value(u"Gain").empty());
        EXPECT_EQ(StoredVersion(), 0xFFFFFFFFu);  // absent
    }
}

TEST_F(IniImportTest, ModuleNameChoosesTheFileUnlessItLeavesTheFolder)
{
    std::string other = host::SystemRootFolder() + "/Other.ini";
    WriteIni({"[VERSION]", "V = 1", "[RSOLVA]", std::string(kDeviceId) + " = HEADSET", "[HEADSET]", "FromOther = 1"},
             "\r\n", other);
    WriteIni({"[VERSION]", "V = 1", "[RSOLVA]", std::string(kDeviceId) + " = HEADSET", "[HEADSET]", "FromDefault = 1"});
    struct Case
    {
        const char* name;
        std::u16string moduleName;
        bool terminated;
        const char16_t* expected;
    } cases[] = {
        {"other file, stored without terminator", u"other.ini", false, u"FromOther"},
        {"parent folder refused", u"..\\Other.ini", true, u"FromDefault"},
        {"path separator refused", u"sub\\Other.ini", true, u"FromDefault"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::ResetRegistry();
        host::WriteRegistryValue(kSettings, u"ModuleName", REG_BINARY, c.moduleName.c_str(),
                                 (c.moduleName.size() + (c.terminated ? 1 : 0)) * 2);
        IniImport(m_fdo);
        EXPECT_FALSE(Value(c.expected).empty());
    }
    std::remove(other.c_str());
    EXPECT_FALSE(IsSafeIniFileName(L""));
    EXPECT_FALSE(IsSafeIniFileName(L"C:x.ini"));
    EXPECT_TRUE(IsSafeIniFileName(L"KALVOR4210.INI"));
}

}  // namespace
