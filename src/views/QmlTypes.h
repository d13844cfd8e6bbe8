#pragma once
// The one place where C++ types from below the UI layer become known to QML. Each entry is a
// QML_FOREIGN wrapper (QML_UNCREATABLE for stores: views receive them as required properties),
// so qmllint and the QML compiler see their properties and signals.

#include <QtQml/qqmlregistration.h>

#include "assistant/AnswerModel.h"
#include "assistant/AssistantCursor.h"
#include "diagnostics/FreisprechSonde.h"

namespace zv::qml {

struct AnswerModelForeign {
    Q_GADGET
    QML_FOREIGN(zv::AnswerModel)
    QML_NAMED_ELEMENT(AnswerModel)
    QML_UNCREATABLE("The answer presenter's model")
};

struct AssistantCursorPresenterForeign {
    Q_GADGET
    QML_FOREIGN(zv::AssistantCursorPresenter)
    QML_NAMED_ELEMENT(AssistantCursorPresenter)
    QML_UNCREATABLE("The assistant's badge presenter")
};

struct FreisprechSondeForeign {
    Q_GADGET
    QML_FOREIGN(zv::FreisprechSonde)
    QML_NAMED_ELEMENT(FreisprechSonde)
    QML_UNCREATABLE("The tester page makes the hands-free probe for its card")
};

} // namespace zv::qml
