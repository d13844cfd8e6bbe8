// The libFuzzer entry for one harness, chosen at build time (ZV_FUZZ_TARGET). Built only with
// -DZV_LIBFUZZER=ON and a clang that compiles the project; a failed check aborts, which is what
// libFuzzer reports as a finding.

#include "../FuzzTargets.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    static const zv::fuzz::Target* target = zv::fuzz::findTarget(ZV_FUZZ_TARGET);
    if (!target)
        std::abort();
    if (const auto failure = target->run(std::string_view(reinterpret_cast<const char*>(data), size))) {
        std::fprintf(stderr, "%s: %s\n", target->name, failure->c_str());
        std::abort();
    }
    return 0;
}
