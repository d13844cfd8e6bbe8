#pragma once
// The one way every program of the app prepares a QML engine: our static QML modules imported,
// a fixed Controls style (the look does not depend on the desktop it runs on), and network
// access from QML refused (text from outside must never make QML fetch anything).

#include <QString>
#include <QUrl>

class QQmlEngine;

namespace zv {

void setUpQmlEngine(QQmlEngine& engine);

// The qrc URL of a file of the views module, e.g. viewUrl("MainWindow.qml").
QUrl viewUrl(const QString& relativePath);

// Where the QML modules live in the resources.
inline constexpr const char kQmlModulesRoot[] = ":/qt/qml/ZelvanVoice";

} // namespace zv
