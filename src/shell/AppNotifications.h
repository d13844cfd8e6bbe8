#pragma once
// The application-wide broadcasts of the default notification centre. The two around sign-in and
// sign-out, with the reason of a sign-out, live with the session store (stores/AuthEvents.h).

#include "stores/AuthEvents.h"

#include <QString>

namespace zv::AppNotifications {

// Posted by the onboarding when it finishes; neither object nor user info.
inline const QString kOnboardingDidComplete = QStringLiteral("at.qelto.zelvan.zodi.onboardingDidComplete");
// Posted by the settings store once it has removed the onboarding's keys.
inline const QString kOnboardingDidReset = QStringLiteral("at.qelto.zelvan.zodi.onboardingDidReset");
// Posted by the dictation start admission when the assistant demo has no selection.
inline const QString kDemoSelectionMissing = QStringLiteral("at.qelto.zelvan.zodi.demoSelectionMissing");
inline const QString& kAuthDidEstablish = zv::kAuthDidEstablish;
// User info: "reason" = toRaw(AuthClearReason).
inline const QString& kAuthDidClear = zv::kAuthDidClear;
// Another start of the program asks the running one to show its main window.
inline const QString kShowMainWindow = QStringLiteral("at.qelto.zelvan.zodi.showMainWindow");

} // namespace zv::AppNotifications
