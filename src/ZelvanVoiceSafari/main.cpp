// The Safari handler: one request per run. The request arrives as JSON on standard input,
// {"inputItems": [{"userInfo": {"message": …, "profile": …}}]}, and the reply item is written to
// standard output, {"userInfo": {"message": {"app": "connected" | "unavailable"}}}. A request too
// large or too deeply nested to forward is answered "unavailable", named in one line on standard
// error, and the run ends with status 1.

#include "ZelvanVoiceSafari/SafariRelay.h"

#include <cstdlib>
#include <iostream>

namespace zv::safari::detail_main {

void logLine(const std::string& line) {
    std::cerr << line << '\n';
}

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// At most one byte more than a request may have: enough to tell that it is too large, without
// holding the rest of it.
std::string readRequest(std::istream& in) {
    std::string request(kMaxRequestBytes + 1, '\0');
    in.read(request.data(), std::streamsize(request.size()));
    request.resize(std::size_t(in.gcount()));
    return request;
}

} // namespace zv::safari::detail_main

int main() {
    namespace s = zv::safari;
    const std::string request = s::detail_main::readRequest(std::cin);
    if (const auto refused = s::refusalOf(request)) {
        s::detail_main::logLine(*refused);
        std::cout << s::replyItem(false) << '\n';
        return 1;
    }
    const s::RelayContext ctx{ZV_SAFARI_EXTENSION_ID, s::detail_main::env("XDG_RUNTIME_DIR"),
                              ZV_APP_GROUP_ID};
    std::cout << s::handleExtensionRequest(request, ctx, &s::detail_main::logLine) << '\n';
    return 0;
}
