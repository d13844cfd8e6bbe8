#pragma once
// The dictation's two small forms: the quick dictionary on
// the dictionary store, pre-filled with the text selected in front (never from a password field),
// and the feedback form on the API client with the session's token. A 401 for the token it sent
// closes the feedback form with its draft emptied only when the session really ended with it.

#include "controller/ControllerSeams.h"
#include "views/forms/FeedbackModel.h"

#include <QPointer>
#include <QVariantMap>

#include <memory>

class QQmlEngine;
class QObject;

namespace zv {

class APIClient;
class CapturedFrontSelection;
class DictionaryStore;
class FeedbackPresenter;
class FieldTextAccessor;
class QuickDictionaryModel;
class QuickDictionaryPresenter;
class ScreenSource;
class SelectionCapture;
class SessionStore;
class TelemetryUploader;
class UserDefaults;

// The feedback form's sends on the signed-in session, the stored installation facts and the
// telemetry uploader, each while it lives.
class SessionFeedbackSending final : public FeedbackSending {
public:
    SessionFeedbackSending(QPointer<SessionStore> session, std::weak_ptr<UserDefaults> defaults,
                           TelemetryUploader* uploader);
    std::optional<QString> sessionToken() const override;
    InstallationFacts installationFacts() const override;
    void flushTelemetry(const QString& token) override;

private:
    QPointer<SessionStore> session_;
    std::weak_ptr<UserDefaults> defaults_;
    TelemetryUploader* uploader_;
};

class FormPanels final : public FormPanelSeam {
public:
    struct Services {
        QQmlEngine* engine = nullptr;
        // Where the forms open; outlives them.
        const ScreenSource* screens = nullptr;
        DictionaryStore* dictionary = nullptr;
        SelectionCapture* selection = nullptr;
        FieldTextAccessor* fields = nullptr;
        APIClient* client = nullptr;
        SessionStore* session = nullptr;
        TelemetryUploader* uploader = nullptr;
        std::shared_ptr<UserDefaults> defaults;
        QObject* appearance = nullptr;
    };

    // Nothing opens until the front end opened the forms with its engine.
    FormPanels();
    ~FormPanels() override;
    void open(Services services);
    // The forms go with the front end's engine.
    void close();

    void showQuickDictionary() override;
    void closeQuickDictionary() override;
    bool quickDictionaryVisible() const override;
    void showFeedback(FeedbackContext context) override;
    void hideFeedback() override;
    bool feedbackVisible() const override;

    // The properties of a form's window file for a picture of it (screenshots): the open form's
    // model, else a form as it opens without a selection. Empty for other files.
    QVariantMap viewProperties(const QString& viewFile);

    QuickDictionaryPresenter& quickDictionary() { return *quick_; }
    FeedbackPresenter& feedback() { return *feedback_; }

private:
    // The forms were opened; says once in the log when a form is asked for before.
    bool opened() const;

    std::unique_ptr<CapturedFrontSelection> frontSelection_;
    std::unique_ptr<QuickDictionaryPresenter> quick_;
    std::unique_ptr<SessionFeedbackSending> feedbackSending_;
    std::unique_ptr<FeedbackPresenter> feedback_;
    std::unique_ptr<QuickDictionaryModel> pictureModel_;
    QPointer<DictionaryStore> dictionary_;
    QPointer<QObject> appearance_;
    mutable bool saidUnopened_ = false;
};

} // namespace zv
