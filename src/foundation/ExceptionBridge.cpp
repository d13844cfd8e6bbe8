#include "foundation/ExceptionBridge.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

namespace zv {

namespace detail_ExceptionBridge {
QString typeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return QString::fromUtf8(status == 0 && demangled ? demangled.get() : type.name());
}
} // namespace detail_ExceptionBridge

bool performCatchingException(const std::function<void()>& block, BridgedError* error) {
    const std::function<void()> kept = block; // alive for the whole call
    try {
        if (kept)
            kept();
        return true;
    } catch (const std::exception& exception) {
        if (error) {
            BridgedError result;
            result.name = detail_ExceptionBridge::typeName(typeid(exception));
            const QString reason = QString::fromUtf8(exception.what());
            // Library exceptions without a message answer their mangled type name from what().
            result.description = reason.isEmpty() || reason == QString::fromUtf8(typeid(exception).name())
                                     ? result.name
                                     : reason;
            *error = std::move(result);
        }
        return false;
    }
}

} // namespace zv
