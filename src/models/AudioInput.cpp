#include "models/AudioInput.h"

#include <QCoreApplication>

namespace zv {

QString toRaw(AudioInputMode mode) {
    switch (mode) {
    case AudioInputMode::systemDefault:
        return QStringLiteral("systemDefault");
    case AudioInputMode::specificDevice:
        return QStringLiteral("specificDevice");
    case AudioInputMode::priorityList:
        return QStringLiteral("priorityList");
    }
    return {};
}

QString title(AudioInputMode mode) {
    switch (mode) {
    case AudioInputMode::systemDefault:
        return QCoreApplication::translate("AudioInputMode", "Systemstandard");
    case AudioInputMode::specificDevice:
        return QCoreApplication::translate("AudioInputMode", "Bestimmtes Gerät");
    case AudioInputMode::priorityList:
        return QCoreApplication::translate("AudioInputMode", "Prioritätsliste");
    }
    return {};
}

QString detail(AudioInputMode mode) {
    switch (mode) {
    case AudioInputMode::systemDefault:
        return QCoreApplication::translate(
            "AudioInputMode", "Folgt automatisch dem in den Systemeinstellungen gewählten Eingang.");
    case AudioInputMode::specificDevice:
        return QCoreApplication::translate("AudioInputMode",
                                           "Für optimale Diktatqualität, nimm immer mit einem fest "
                                           "voreingestellten, hochwertigen Mikrofon auf.");
    case AudioInputMode::priorityList:
        return QCoreApplication::translate(
            "AudioInputMode",
            "Nimmt das erste verfügbare Gerät der Liste; ist keines da, das eingebaute Mikrofon.");
    }
    return {};
}

} // namespace zv
