// k4210tool: runs the driver on a simulated device from the command line.
#include "driver/tools/ToolSession.h"
#include "driver/tools/ToolTables.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace k4210tool {
namespace {

const ToolDevice* FindToolDevice(const std::string& name)
{
    if (name.empty())
        return &kToolDevices[0];
    for (size_t i = 0; i < kToolDeviceCount; ++i)
        if (name == kToolDevices[i].name)
            return &kToolDevices[i];
    return nullptr;
}

const ToolOption* FindOption(const char* name)
{
    for (size_t i = 0; i < kToolOptionCount; ++i)
        if (std::strcmp(name, kToolOptions[i].name) == 0)
            return &kToolOptions[i];
    return nullptr;
}

void PrintUsage(std::FILE* to)
{
    std::fprintf(to, "usage: k4210tool COMMAND [OPTIONS]\ncommands:\n");
    for (size_t i = 0; i < kToolCommandCount; ++i)
        std::fprintf(to, "  %s %s\n", kToolCommands[i].name, kToolCommands[i].usage);
    std::fprintf(to, "options:\n");
    for (size_t i = 0; i < kToolOptionCount; ++i)
        std::fprintf(to, "  %-14s %s%s\n", kToolOptions[i].name, kToolOptions[i].flag ? "" : "VALUE  ",
                     kToolOptions[i].help);
    std::fprintf(to, "devices:\n");
    for (size_t i = 0; i < kToolDeviceCount; ++i)
        std::fprintf(to, "  %-14s %s\n", kToolDevices[i].name, kToolDevices[i].description);
}

int UsageError(const std::string& message)
{
    std::fprintf(stderr, "k4210tool: %s (k4210tool --help lists the commands)\n", message.c_str());
    return 2;
}

// Stores an option's value; false when the value is not one the option takes.
bool TakeOption(const ToolOption& option, const char* value, ToolOptions* options)
{
    if (option.flag)
        options->*option.flag = true;
    if (option.text)
        options->*option.text = value;
    if (option.count) {
        char* end = nullptr;
        unsigned long count = std::strtoul(value, &end, 10);
        if (!*value || *end || count == 0 || count > option.maximum)
            return false;
        options->*option.count = static_cast<unsigned>(count);
    }
    return true;
}

int Run(int argc, char** argv)
{
    if (argc < 2)
        return UsageError("no command");
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "help") == 0) {
        PrintUsage(stdout);
        return 0;
    }
    const ToolCommand* command = nullptr;
    for (size_t i = 0; i < kToolCommandCount; ++i)
        if (std::strcmp(argv[1], kToolCommands[i].name) == 0)
            command = &kToolCommands[i];
    if (!command)
        return UsageError(std::string("unknown command ") + argv[1]);
    ToolOptions options;
    for (int i = 2; i < argc; ++i) {
        if (std::strncmp(argv[i], "--", 2) != 0) {
            options.operands.push_back(argv[i]);
            continue;
        }
        const ToolOption* option = FindOption(argv[i]);
        if (!option)
            return UsageError(std::string("unknown option ") + argv[i]);
        const char* value = "";
        if (!option->flag) {
            if (i + 1 >= argc)
                return UsageError(std::string(argv[i]) + " needs a value");
            value = argv[++i];
        }
        if (!TakeOption(*option, value, &options))
            return UsageError(std::string("bad value for ") + argv[i - 1] + ": " + value);
    }
    if (options.operands.size() != command->operands)
        return UsageError(std::string("usage: k4210tool ") + command->name + " " + command->usage);
    const ToolDevice* device = FindToolDevice(options.device);
    if (!device)
        return UsageError("unknown device " + options.device);

    CToolSession session(*device, options.fast);
    std::string error;
    int result = 1;
    if (session.Start(&error))
        result = command->run(session, options);
    else
        std::fprintf(stderr, "k4210tool: %s\n", error.c_str());
    std::fflush(stdout);
    // The run's checks come after the device is gone; a failing one fails the run and keeps its outputs out.
    std::string problems;
    if (!session.Finish(&problems)) {
        std::fprintf(stderr, "k4210tool: the run left problems behind:\n%s", problems.c_str());
        result = 1;
    }
    if (result == 0 && !session.CommitOutputs(&error)) {
        std::fprintf(stderr, "k4210tool: %s\n", error.c_str());
        result = 1;
    }
    session.DiscardOutputs();
    return result;
}

}  // namespace
}  // namespace k4210tool

int main(int argc, char** argv)
{
    return k4210tool::Run(argc, argv);
}
