// zelvan-agent: the companion the agent tools and the browser start; one short run per call.

#include "zelvan-agent/CommandLine.h"

#include <unistd.h>

#ifndef ZV_CHROME_EXTENSION_ID
#define ZV_CHROME_EXTENSION_ID ""
#endif

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv, argv + argc);
    const auto ctx = zv::companion::CompanionContext::forProcess();
    const zv::companion::CompanionBuild build{ZV_CHROME_EXTENSION_ID, "at.qelto.zelvan.zodi", "ZelvanVoice"};
    // Nothing is buffered and no file is open for writing; the MCP reader thread may still be
    // blocked in a read, so the process ends without running destructors.
    ::_exit(zv::companion::runCompanion(args, ctx, build, zv::companion::SystemProcessTable()));
}
