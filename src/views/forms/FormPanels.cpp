#include "views/forms/FormPanels.h"
#include "views/Log.h"

#include "assistant/SelectionCapture.h"
#include "diagnostics/TelemetryUploader.h"
#include "fields/FieldTextAccessor.h"
#include "foundation/Scheduler.h"
#include "foundation/UserDefaults.h"
#include "models/FeedbackPromptPolicy.h"
#include "stores/DictionaryStore.h"
#include "stores/SessionStore.h"
#include "views/forms/FeedbackPresenter.h"
#include "views/forms/QuickDictionaryModel.h"
#include "views/forms/QuickDictionaryPresenter.h"

#include <QLocale>

namespace zv {

namespace detail_FormPanels {

// The focused element is a password field (also inside a web page).
bool secureFieldFocused(FieldTextAccessor& fields) {
    if (fields.isSecureFieldFocused())
        return true;
    const auto focused = fields.focusedElement();
    return focused && fields.isSecureElement(fields.resolveWebAreaFocus(*focused));
}

} // namespace detail_FormPanels

// The front application's selection as the selection capture reads it; nothing from a password
// field.
class CapturedFrontSelection final : public FrontSelection {
public:
    CapturedFrontSelection(SelectionCapture& selection, FieldTextAccessor& fields)
        : selection_(selection), fields_(fields) {}
    void read(Done done) override;

private:
    SelectionCapture& selection_;
    FieldTextAccessor& fields_;
};

void CapturedFrontSelection::read(Done done) {
    // What is typed into a password field is never taken over.
    if (detail_FormPanels::secureFieldFocused(fields_))
        return done(std::nullopt);
    selection_.selectedText(std::move(done));
}

SessionFeedbackSending::SessionFeedbackSending(QPointer<SessionStore> session,
                                               std::weak_ptr<UserDefaults> defaults,
                                               TelemetryUploader* uploader)
    : session_(std::move(session)), defaults_(std::move(defaults)), uploader_(uploader) {}

std::optional<QString> SessionFeedbackSending::sessionToken() const {
    if (!session_ || !session_->session())
        return std::nullopt;
    return session_->session()->token;
}

InstallationFacts SessionFeedbackSending::installationFacts() const {
    const auto d = defaults_.lock();
    return d ? currentInstallationFacts(*d, QLocale().name().left(2)) : InstallationFacts{};
}

void SessionFeedbackSending::flushTelemetry(const QString& token) {
    if (uploader_)
        uploader_->flush(token);
}

FormPanels::FormPanels() = default;

void FormPanels::open(Services services) {
    dictionary_ = services.dictionary;
    appearance_ = services.appearance;
    quick_ =
        std::make_unique<QuickDictionaryPresenter>(*services.engine, *services.screens, services.dictionary);
    quick_->appearance = services.appearance;
    if (services.selection && services.fields) {
        frontSelection_ = std::make_unique<CapturedFrontSelection>(*services.selection, *services.fields);
        quick_->setSelection(frontSelection_.get());
    }

    QPointer<SessionStore> session(services.session);
    std::weak_ptr<UserDefaults> defaults = services.defaults;
    TelemetryUploader* uploader = services.uploader;
    feedbackSending_ = std::make_unique<SessionFeedbackSending>(session, defaults, uploader);
    feedback_ =
        std::make_unique<FeedbackPresenter>(*services.engine, *services.screens,
                                            FeedbackModel::Services{services.client, feedbackSending_.get()});
    QObject::connect(feedback_.get(), &FeedbackPresenter::sent, feedback_.get(), [defaults] {
        if (const auto d = defaults.lock())
            FeedbackPromptPolicy::pauseFeedbackPrompt(*d, Scheduler::current().wallNow());
    });
    feedback_->appearance = services.appearance;
    // A refused token ends the session only when it is the current one; only then does the draft go.
    // A 401 for an older token leaves the session and the draft as they are.
    QObject::connect(&feedback_->model(), &FeedbackModel::unauthorized, feedback_.get(),
                     [session, presenter = QPointer(feedback_.get())](const QString& token) {
                         if (!session)
                             return;
                         const bool wasCurrent = session->session() && session->session()->token == token;
                         session->handleUnauthorized(token);
                         if (presenter && wasCurrent && !session->session())
                             presenter->hide(true);
                     });
}

FormPanels::~FormPanels() = default;

void FormPanels::close() {
    feedback_.reset();
    quick_.reset();
    pictureModel_.reset();
}

bool FormPanels::opened() const {
    if (quick_ && feedback_)
        return true;
    if (!saidUnopened_) {
        saidUnopened_ = true;
        qCInfo(lcForms) << "Ohne Bildschirm öffnet kein Formular";
    }
    return false;
}

QVariantMap FormPanels::viewProperties(const QString& viewFile) {
    QObject* model = nullptr;
    if (!quick_ || !feedback_)
        return {};
    if (viewFile == QLatin1String("forms/FeedbackPanel.qml")) {
        model = &feedback_->model();
    } else if (viewFile == QLatin1String("forms/QuickDictionaryPanel.qml")) {
        model = quick_->model();
        if (!model) {
            if (!pictureModel_)
                pictureModel_ = std::make_unique<QuickDictionaryModel>(dictionary_, QString());
            model = pictureModel_.get();
        }
    } else {
        return {};
    }
    return {{QStringLiteral("model"), QVariant::fromValue(model)},
            {QStringLiteral("appearance"), QVariant::fromValue(appearance_.data())}};
}

void FormPanels::showQuickDictionary() {
    if (opened())
        quick_->show();
}

void FormPanels::closeQuickDictionary() {
    if (quick_)
        quick_->close();
}

bool FormPanels::quickDictionaryVisible() const {
    return quick_ && quick_->isVisible();
}

void FormPanels::showFeedback(FeedbackContext context) {
    if (opened())
        feedback_->show(context);
}

void FormPanels::hideFeedback() {
    if (feedback_)
        feedback_->hide(true);
}

bool FormPanels::feedbackVisible() const {
    return feedback_ && feedback_->isVisible();
}

} // namespace zv
