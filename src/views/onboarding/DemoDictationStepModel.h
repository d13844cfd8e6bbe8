#pragma once
// The first real dictation of the first run: the page gives its practice field the keyboard,
// lets the ordinary dictation write into it, and counts the practice done once any dictation
// delivers a non-empty result while the page is shown. It follows the session's result count, so
// a result equal to the one before counts too; the text present when the page came is ignored.

#include "views/onboarding/PracticeStepModel.h"

#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace zv {

class DemoDictationStepModel : public zv::PracticeStepModel {
    Q_OBJECT
    QML_ELEMENT
    // The main dictation key, drawn as caps.
    Q_PROPERTY(QVariantMap shortcut READ shortcutMap NOTIFY shortcutChanged)

public:
    static constexpr Duration kSuccessDelay = std::chrono::milliseconds(400);

    explicit DemoDictationStepModel(QObject* parent = nullptr);
    ~DemoDictationStepModel() override;

    QVariantMap shortcutMap() const;

    // The page came on screen: the field takes the keyboard 0.15 s later.
    Q_INVOKABLE void appear();

Q_SIGNALS:
    void shortcutChanged();

protected:
    void linkServices(OnboardingStepServices& services, std::vector<QMetaObject::Connection>& links) override;
    void servicesReplaced() override;
    QString practicePrompt() const override;

private:
    void resultArrived();
};

} // namespace zv
