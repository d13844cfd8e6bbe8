#include "diagnostics/TelemetryCodes.h"

namespace zv {

std::optional<TelemetryCode> telemetryCodeFromRaw(int raw) {
    switch (raw) {
    case 1:
    case 2:
    case 3:
    case 21:
    case 22:
    case 601:
    case 602:
    case 603:
    case 700:
    case 701:
    case 704:
    case 800:
        return TelemetryCode(raw);
    default:
        return std::nullopt;
    }
}

QString caseName(TelemetryCode code) {
    switch (code) {
    case TelemetryCode::msInstall:
        return QStringLiteral("msInstall");
    case TelemetryCode::msOnboardStep:
        return QStringLiteral("msOnboardStep");
    case TelemetryCode::msFirstDictationOk:
        return QStringLiteral("msFirstDictationOk");
    case TelemetryCode::dictationEnd:
        return QStringLiteral("dictationEnd");
    case TelemetryCode::clientIssue:
        return QStringLiteral("clientIssue");
    case TelemetryCode::micDenied:
        return QStringLiteral("micDenied");
    case TelemetryCode::axMissing:
        return QStringLiteral("axMissing");
    case TelemetryCode::hotkeyTapDead:
        return QStringLiteral("hotkeyTapDead");
    case TelemetryCode::uncleanExit:
        return QStringLiteral("uncleanExit");
    case TelemetryCode::hardBlock426:
        return QStringLiteral("hardBlock426");
    case TelemetryCode::wipeIncomplete:
        return QStringLiteral("wipeIncomplete");
    case TelemetryCode::diagSelfFail:
        return QStringLiteral("diagSelfFail");
    }
    return {};
}

} // namespace zv
