// The Safari handler: one request per run. The request arrives as JSON on standard input,
// {"inputItems": [{"userInfo": {"message": …, "profile": …}}]}, and the reply item is written to
// standard output, {"userInfo": {"message": {"app": "connected" | "unavailable"}}}.

#include "ZelvanVoiceSafari/SafariRelay.h"

#include <cstdlib>
#include <iostream>
#include <iterator>

namespace zv::safari::detail_main {

void logLine(const std::string& line) {
    std::cerr << line << '\n';
}

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

} // namespace zv::safari::detail_main

int main() {
    namespace s = zv::safari;
    const std::string request{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    const s::RelayContext ctx{ZV_SAFARI_EXTENSION_ID, s::detail_main::env("XDG_RUNTIME_DIR"),
                              ZV_APP_GROUP_ID};
    std::cout << s::handleExtensionRequest(request, ctx, &s::detail_main::logLine) << '\n';
    return 0;
}
