#pragma once
// The paged setup card of one content module: an optional welcome page, then five numbered steps
// (where the specialty language applies and how long dictations stay, trying it with a real
// dictation, fields and dictation devices, the user's own names, done). It counts and moves
// between the pages, applies the once-per-module preset when the place step is reached, runs the
// practice phase while the punctuation step is shown and saves names to the dictionary. Every way
// out calls `onClose`; the presenter takes the card down. Main thread.

#include "foundation/Cancellable.h"
#include "models/ContentModule.h"
#include "views/settings/ModuleSettingsModel.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

namespace zv {

class DictationDeviceController;
class DictionaryStore;
class SettingsStore;
class UserDefaults;

// What the card asks of the dictation pipeline and the application.
class SetupPractice {
public:
    virtual ~SetupPractice() = default;
    virtual std::optional<QString> practiceSlug() const = 0;
    virtual void setPracticeSlug(std::optional<QString> slug) = 0;
    virtual void setDemoUnlocked(bool unlocked) = 0;
    virtual bool needsAccessibility() const = 0;
    virtual bool applicationActive() const = 0;
    // Asks for the accessibility trust, then opens the system's accessibility settings.
    virtual void requestAccessibility() = 0;
};

class ModuleSetupCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the module setup presenter makes the card")
    Q_PROPERTY(int page READ page NOTIFY changed)
    Q_PROPERTY(bool forward READ forward NOTIFY changed)
    Q_PROPERTY(QString slug READ slug NOTIFY changed)
    // Frame.
    Q_PROPERTY(bool showsClose READ showsClose NOTIFY changed)
    Q_PROPERTY(QString stepText READ stepText NOTIFY changed)
    Q_PROPERTY(QString pageTitle READ pageTitle NOTIFY changed)
    Q_PROPERTY(int contentSpacing READ contentSpacing NOTIFY changed)
    Q_PROPERTY(bool showsSkip READ showsSkip NOTIFY changed)
    Q_PROPERTY(bool backShown READ backShown NOTIFY changed)
    Q_PROPERTY(QString continueTitle READ continueTitle NOTIFY changed)
    Q_PROPERTY(bool continueUnlocked READ continueUnlocked NOTIFY changed)
    Q_PROPERTY(QString lockedHint READ lockedHint NOTIFY changed)
    Q_PROPERTY(bool lockedHintShown READ lockedHintShown NOTIFY changed)
    Q_PROPERTY(int shakeToken READ shakeToken NOTIFY changed)
    // Welcome.
    Q_PROPERTY(QString welcomeImage READ welcomeImage NOTIFY changed)
    Q_PROPERTY(QString welcomeTitle READ welcomeTitle NOTIFY changed)
    Q_PROPERTY(QStringList welcomeBody READ welcomeBody NOTIFY changed)
    // Place.
    Q_PROPERTY(bool hasRecognizedChoice READ hasRecognizedChoice NOTIFY changed)
    Q_PROPERTY(QString recognizedChoiceTitle READ recognizedChoiceTitle NOTIFY changed)
    Q_PROPERTY(QString recognizedChoiceBody READ recognizedChoiceBody NOTIFY changed)
    // -1 unset, 1 in the recognised programs, 0 in every program.
    Q_PROPERTY(int placeChoice READ placeChoiceValue NOTIFY changed)
    Q_PROPERTY(zv::ModuleSettingsModel* pickers READ pickers NOTIFY changed)
    // The segment of the mode picker a module without recognised programs shows.
    Q_PROPERTY(QString modeSelection READ modeSelection NOTIFY changed)
    // Punctuation.
    Q_PROPERTY(bool german READ german NOTIFY changed)
    Q_PROPERTY(QString punctuationBody READ punctuationBody NOTIFY changed)
    Q_PROPERTY(QString punctuationExample READ punctuationExample NOTIFY changed)
    Q_PROPERTY(QString plainExample READ plainExample NOTIFY changed)
    Q_PROPERTY(bool showsAccessibilityStage READ showsAccessibilityStage NOTIFY changed)
    Q_PROPERTY(QString practiceText READ practiceText WRITE setPracticeText NOTIFY changed)
    Q_PROPERTY(bool practiceDone READ practiceDone NOTIFY changed)
    Q_PROPERTY(QVariantMap primaryShortcut READ primaryShortcut NOTIFY changed)
    Q_PROPERTY(QString deviceHint READ deviceHint NOTIFY changed)
    Q_PROPERTY(QString confirmationLine READ confirmationLine NOTIFY changed)
    // Fields.
    Q_PROPERTY(bool hasDevices READ hasDevices NOTIFY changed)
    Q_PROPERTY(QString modelLabel READ modelLabel NOTIFY changed)
    Q_PROPERTY(QVariantList keyRows READ keyRows NOTIFY changed)
    // Vocabulary.
    Q_PROPERTY(QString moduleIcon READ moduleIcon NOTIFY changed)
    Q_PROPERTY(QString builtInTerms READ builtInTerms NOTIFY changed)
    Q_PROPERTY(QString namesBody READ namesBody NOTIFY changed)
    Q_PROPERTY(QString namesPlaceholder READ namesPlaceholder NOTIFY changed)
    Q_PROPERTY(QString nameInput READ nameInput WRITE setNameInput NOTIFY changed)
    Q_PROPERTY(bool canSaveNames READ canSaveNames NOTIFY changed)
    Q_PROPERTY(QString nameStatus READ nameStatus NOTIFY changed)
    Q_PROPERTY(bool learningHintShown READ learningHintShown NOTIFY changed)
    // Done.
    Q_PROPERTY(QString doneSettings READ doneSettings NOTIFY changed)
    Q_PROPERTY(QString assistantHint READ assistantHint NOTIFY changed)

public:
    enum class Page { welcome = 0, place = 1, punctuation = 2, fields = 3, vocabulary = 4, done = 5 };
    Q_ENUM(Page)
    static std::optional<Page> pageFromRaw(int raw);

    static constexpr auto kFocusDelay = std::chrono::milliseconds(150);
    static constexpr auto kPracticeCheckDelay = std::chrono::milliseconds(400);
    static constexpr auto kLockedHintHold = std::chrono::seconds(3);

    ModuleSetupCardModel(SettingsStore& settings, DictionaryStore* dictionary,
                         DictationDeviceController* devices, const ModuleViews* moduleViews,
                         SetupPractice& practice);
    ~ModuleSetupCardModel() override;

    // Shows the card for `module` with fresh state, on the welcome page or the first step.
    // Its way out is `closeRequested`.
    void open(const ContentModule& module, bool startsWithWelcome);
    // The card went off screen: the practice phase ends.
    void disappear();
    bool isOpen() const { return open_; }
    UserDefaults& settingsDefaults() const;

    int page() const { return int(page_); }
    Page currentPage() const { return page_; }
    bool forward() const { return forward_; }
    QString slug() const { return module_.slug; }
    const ContentModule& module() const { return module_; }

    bool showsClose() const { return page_ == Page::welcome; }
    QString stepText() const;
    QString pageTitle() const;
    int contentSpacing() const;
    bool showsSkip() const { return page_ != Page::welcome && page_ != Page::done; }
    bool backShown() const { return !(page_ == Page::place && !startsWithWelcome_); }
    QString continueTitle() const;
    bool continueUnlocked() const;
    QString lockedHint() const;
    bool lockedHintShown() const { return lockedHintShown_; }
    int shakeToken() const { return shakeToken_; }

    QString welcomeImage() const;
    QString welcomeTitle() const { return module_.copy.welcomeTitle; }
    QStringList welcomeBody() const { return module_.copy.welcomeBody; }

    bool hasRecognizedChoice() const {
        return module_.copy.setupRecognizedChoiceTitle && module_.copy.setupRecognizedChoiceBody;
    }
    QString recognizedChoiceTitle() const {
        return module_.copy.setupRecognizedChoiceTitle.value_or(QString());
    }
    QString recognizedChoiceBody() const {
        return module_.copy.setupRecognizedChoiceBody.value_or(QString());
    }
    const std::optional<bool>& placeChoice() const { return placeChoice_; }
    int placeChoiceValue() const { return placeChoice_ ? int(*placeChoice_) : -1; }
    ModuleSettingsModel* pickers() const;
    // The stored mode as this module's step shows it: always this module, or else "Adaptiv" (a
    // mode fixed to another module leaves this one to its recognised programs, as the place
    // choice reads it too). Nothing is written.
    QString modeSelection() const;

    bool german() const;
    QString punctuationBody() const { return module_.copy.setupPunctuationBody; }
    QString punctuationExample() const { return module_.copy.setupPunctuationExample; }
    QString plainExample() const { return module_.copy.setupPlainExample; }
    bool showsAccessibilityStage() const;
    QString practiceText() const { return practiceText_; }
    void setPracticeText(const QString& text);
    bool practiceDone() const { return practiceDone_; }
    bool practiceResultSeen() const { return practiceResultSeen_; }
    QVariantMap primaryShortcut() const;
    QString deviceHint() const;
    QString confirmationLine() const;

    bool hasDevices() const;
    QString modelLabel() const;
    QVariantList keyRows() const;

    QString moduleIcon() const;
    QString builtInTerms() const { return module_.copy.setupBuiltInTerms; }
    QString namesBody() const { return module_.copy.setupNamesBody; }
    QString namesPlaceholder() const { return module_.copy.setupNamesPlaceholder; }
    QString nameInput() const { return nameInput_; }
    void setNameInput(const QString& text);
    bool canSaveNames() const;
    const QStringList& savedNames() const { return savedNames_; }
    const std::optional<QString>& nameError() const { return nameError_; }
    QString nameStatus() const;
    bool learningHintShown() const;

    QString doneSettings() const { return module_.copy.setupDoneSettings; }
    QString wakePhrase() const;
    QString assistantHint() const;

    Q_INVOKABLE void goTo(int page);
    // "Weiter", and "Starten" on the last step.
    Q_INVOKABLE void advance();
    // A press of the continue button: moves on while unlocked; else shows the locked hint for
    // 3 s and shakes the button.
    Q_INVOKABLE void continuePressed();
    Q_INVOKABLE void goBack();
    // "Später", the shell's close button and "Überspringen".
    Q_INVOKABLE void close();
    // The two rows of the place step: true = only in the recognised programs.
    Q_INVOKABLE void choosePlace(bool recognized);
    Q_INVOKABLE void saveNames();
    Q_INVOKABLE void requestAccessibility() { practice_.requestAccessibility(); }
    // The accessibility permission changed.
    void accessibilityChanged() { Q_EMIT changed(); }

    // The application became active (true) or resigned active (false).
    void applicationActiveChanged(bool active);
    // The dictation session published a new final text.
    void practiceResultArrived(const std::optional<QString>& result);

Q_SIGNALS:
    void changed();
    // The way out of the open card was taken.
    void closeRequested();
    // The practice field should take the keyboard focus.
    void focusPracticeField();

private:
    void arrive(std::optional<Page> from);
    void applyPreset();
    void startPractice();
    void endPractice();
    void checkPracticeDone();
    void cancelTimers();

    SettingsStore& settings_;
    QPointer<DictionaryStore> dictionary_;
    QPointer<DictationDeviceController> devices_;
    const ModuleViews* moduleViews_;
    SetupPractice& practice_;

    ContentModule module_;
    bool open_ = false;
    bool startsWithWelcome_ = false;
    Page page_ = Page::place;
    bool forward_ = true;
    std::optional<bool> placeChoice_;
    QString practiceText_;
    bool practiceDone_ = false;
    bool practiceResultSeen_ = false;
    bool firstRunPrepared_ = false;
    QString nameInput_;
    QStringList savedNames_;
    std::optional<QString> nameError_;
    bool lockedHintShown_ = false;
    int shakeToken_ = 0;
    Cancellable hintTimer_;
    Cancellable focusTimer_;
    Cancellable checkTimer_;
};

} // namespace zv
