#pragma once
// The assistant lesson of the first run: a sample message in the practice field, which the user
// selects and changes by voice with the wake word. Success is the controller's assistant result
// count moving; a refused start without a selection and a dictation that never reached the
// assistant each show a hint for 3 s. The texts of the lesson's two blocks are built here too:
// the wake word is the user's own text and always enters them as a literal run.

#include "components/MainShortcutFieldModel.h"
#include "foundation/Cancellable.h"
#include "foundation/NotificationCenter.h"
#include "views/onboarding/PracticeStepModel.h"

#include <QtQml/qqmlregistration.h>

#include <optional>

namespace zv {

namespace AssistantPracticeTexts {
enum class Hint { needSelection, prependTrigger };
// The first wake word as stored, or "hey voice" when there is none.
QString trigger(const QStringList& quickTriggers);
QString sampleText();
// The introduction's lead as inline markdown, the wake word escaped and set strong.
QString leadMarkdown(const QString& trigger);
// The example below the field: „<trigger>, übersetze das auf Englisch.“ (plain text).
QString example(const QString& trigger);
QString successSentence();
QString hintText(Hint hint, const QString& trigger);
} // namespace AssistantPracticeTexts

class DemoAssistantStepModel : public zv::PracticeStepModel {
    Q_OBJECT
    QML_ELEMENT
    // The shown hint; "" while none is shown.
    Q_PROPERTY(QString hint READ hintText NOTIFY hintChanged)
    // How long the latest change of the hint fades, in ms: 200 when it appears or gives way to a
    // new attempt, 500 when it expires.
    Q_PROPERTY(int hintFade READ hintFade NOTIFY hintChanged)
    Q_PROPERTY(QString trigger READ trigger NOTIFY triggerChanged)
    Q_PROPERTY(QStringList triggers READ triggers NOTIFY triggerChanged)
    Q_PROPERTY(QString leadMarkdown READ leadMarkdown NOTIFY triggerChanged)
    Q_PROPERTY(QString sentence READ sentence NOTIFY sentenceChanged)
    Q_PROPERTY(QString sampleText READ sampleText CONSTANT)
    Q_PROPERTY(zv::MainShortcutFieldModel* assistantField READ assistantField NOTIFY servicesChanged)
    Q_PROPERTY(zv::MainShortcutFieldModel* dictationField READ dictationField NOTIFY servicesChanged)

public:
    using Hint = AssistantPracticeTexts::Hint;
    static constexpr Duration kHintShown = std::chrono::seconds(3);

    explicit DemoAssistantStepModel(QObject* parent = nullptr);
    ~DemoAssistantStepModel() override;

    std::optional<Hint> hint() const { return hint_; }
    QString hintText() const;
    int hintFade() const { return hintFade_; }
    QString trigger() const;
    QStringList triggers() const;
    QString leadMarkdown() const { return AssistantPracticeTexts::leadMarkdown(trigger()); }
    QString sentence() const;
    QString sampleText() const { return AssistantPracticeTexts::sampleText(); }
    MainShortcutFieldModel* assistantField() const;
    MainShortcutFieldModel* dictationField() const;

    // The page came on screen: the field gets the sample text, and the keyboard 0.15 s later.
    Q_INVOKABLE void appear();
    // The wake-word editor's new list.
    Q_INVOKABLE void setTriggers(const QStringList& triggers);

Q_SIGNALS:
    void hintChanged();
    void triggerChanged();
    void sentenceChanged();
    // The practice field is to show this text, replacing its own.
    void resetText(const QString& text);

protected:
    void linkServices(OnboardingStepServices& services, std::vector<QMetaObject::Connection>& links) override;
    void servicesReplaced() override;
    QString practicePrompt() const override;
    void practiceDone() override;

private:
    void phaseChanged();
    void assistantResult();
    void selectionMissing();
    void showHint(Hint hint);
    void clearHint(int fade);

    std::optional<Hint> hint_;
    int hintFade_ = 200;
    Cancellable hintDismiss_;
    bool interactionActive_ = false;
    bool sawAssisting_ = false;
    bool sawCancelling_ = false;
    std::optional<NotificationCenter::Token> selectionObserver_;
};

} // namespace zv
