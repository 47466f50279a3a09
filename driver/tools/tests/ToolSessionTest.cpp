// The run's own checks: a run that leaves pool allocated or records an execution-context violation fails, and
// its staged output stays out; a clean run commits it.
#include "driver/host/Irql.h"
#include "driver/host/Pool.h"
#include "driver/tools/ToolSession.h"
#include "driver/tools/ToolTables.h"

#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

namespace {

bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

TEST(ToolSessionTest, ARunLeavingPoolOrAViolationBehindFailsAndKeepsItsOutputOut)
{
    const std::string output = "/tmp/k4210tool-session-" + std::to_string(getpid()) + ".bin";
    struct Case
    {
        const char* name;
        bool leak;
        bool violation;
        const char* problem;
    } cases[] = {
        {"clean", false, false, nullptr},
        {"pool left allocated", true, false, "pool block(s) leaked"},
        {"violation", false, true, "execution-context violation: blocked at DISPATCH_LEVEL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(output.c_str());
        k4210tool::CToolSession session(k4210tool::kToolDevices[0], true);
        std::string error;
        ASSERT_TRUE(session.Start(&error)) << error;
        ASSERT_TRUE(session.StageOutput(output, {1, 2, 3}, &error)) << error;
        void* leaked = c.leak ? ExAllocatePoolWithTag(NonPagedPoolNx, 16, 'kaeL') : nullptr;
        if (c.violation)
            host::ReportViolation("blocked at DISPATCH_LEVEL");
        std::string problems;
        EXPECT_EQ(session.Finish(&problems), c.problem == nullptr);
        if (c.problem)
            EXPECT_NE(problems.find(c.problem), std::string::npos) << problems;
        else
            EXPECT_TRUE(session.CommitOutputs(&error)) << error;
        session.DiscardOutputs();
        EXPECT_EQ(Exists(output), c.problem == nullptr);
        EXPECT_FALSE(Exists(output + ".part"));
        if (leaked)
            ExFreePoolWithTag(leaked, 'kaeL');
    }
    std::remove(output.c_str());
}

}  // namespace
