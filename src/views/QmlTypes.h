#pragma once
// The one place where C++ types from below the UI layer become known to QML. Each entry is a
// QML_FOREIGN wrapper (QML_UNCREATABLE for stores: views receive them as required properties),
// so qmllint and the QML compiler see their properties and signals.

#include <QtQml/qqmlregistration.h>

namespace zv::qml {} // namespace zv::qml
