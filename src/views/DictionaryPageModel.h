#pragma once
// The dictionary page: its one field filters the word grid and adds a term; the header's switch
// turns automatic learning on and off. DictionaryPageModel is the page's link to the stores (the
// application object owns it); DictionaryPageState is one shown page's own state (typed text and
// the last refusal), made by the page and gone with it.

#include "networking/DictionaryTypes.h"
#include "stores/DictionaryStore.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace zv {

class AutoDictionaryObserver;
class SettingsStore;

// One cell of the word grid.
struct DictionaryEntry {
    QString word;
    bool learned = false;
    QString heardAs; // "„hous“, „haus“"; empty without corrections
    bool operator==(const DictionaryEntry&) const = default;
};

// The term: the typed text without surrounding blanks and line breaks.
QString dictionaryTerm(const QString& query);
// Some word equals the term ignoring case only (Haus = haus; Muller ≠ Müller).
bool dictionaryHasExactMatch(const QList<DictionaryWord>& words, const QString& term);
// The words containing the term (all of them for an empty term), in list order.
std::vector<DictionaryEntry> dictionaryEntries(const QList<DictionaryWord>& words, const QString& term);

struct DictionaryRejection {
    QString text;
    bool danger = false;
    bool operator==(const DictionaryRejection&) const = default;
};
// The note for an add that did not add; none for `added` and `empty`.
std::optional<DictionaryRejection> dictionaryRejection(DictionaryStore::EntryOutcome outcome);

class DictionaryPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the dictionary page's model")
    Q_PROPERTY(int wordCount READ wordCount NOTIFY wordsChanged)
    Q_PROPERTY(QString syncError READ syncError NOTIFY errorsChanged)
    Q_PROPERTY(QString learningError READ learningError NOTIFY errorsChanged)
    Q_PROPERTY(bool autoLearning READ autoLearning WRITE setAutoLearning NOTIFY autoLearningChanged)

public:
    DictionaryPageModel(DictionaryStore& store, SettingsStore& settings, AutoDictionaryObserver* observer);

    DictionaryStore& store() { return store_; }
    int wordCount() const { return static_cast<int>(store_.words().size()); }
    QString syncError() const { return store_.syncError().value_or(QString()); }
    QString learningError() const { return store_.learningError().value_or(QString()); }
    bool autoLearning() const;
    // Switching off ends a running observation and clears pending learning work.
    void setAutoLearning(bool on);

    // The page appeared: brings the dictionary up to date with the service.
    Q_INVOKABLE void pageShown();
    // A cell's remove button: a learned word is forgotten, a manual one removed (forgotten first
    // when it has heard-as forms).
    Q_INVOKABLE void removeEntry(const QString& word, bool learned, bool hasHeardAs);

Q_SIGNALS:
    void wordsChanged();
    void errorsChanged();
    void autoLearningChanged();

private:
    DictionaryStore& store_;
    SettingsStore& settings_;
    QPointer<AutoDictionaryObserver> observer_;
};

class DictionaryPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zv::DictionaryPageModel* model READ model WRITE setModel NOTIFY changed)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    // "„Muller“ hinzufügen" while the term is new; empty otherwise (no button).
    Q_PROPERTY(QString addLabel READ addLabel NOTIFY changed)
    Q_PROPERTY(QString rejectionText READ rejectionText NOTIFY changed)
    Q_PROPERTY(bool rejectionDanger READ rejectionDanger NOTIFY changed)
    // [{word, learned, heardAs}] for the grid.
    Q_PROPERTY(QVariantList entries READ entries NOTIFY changed)
    Q_PROPERTY(bool showsGlossary READ showsGlossary NOTIFY changed)
    Q_PROPERTY(bool showsEmptyState READ showsEmptyState NOTIFY changed)

public:
    explicit DictionaryPageState(QObject* parent = nullptr) : QObject(parent) {}

    DictionaryPageModel* model() const { return model_; }
    void setModel(DictionaryPageModel* model);
    QString query() const { return query_; }
    void setQuery(const QString& query);
    QString addLabel() const;
    QString rejectionText() const { return rejection_ ? rejection_->text : QString(); }
    bool rejectionDanger() const { return rejection_ && rejection_->danger; }
    QVariantList entries() const;
    bool showsGlossary() const;
    bool showsEmptyState() const;

    // Return in the field or the add button.
    Q_INVOKABLE void add();

Q_SIGNALS:
    void changed();

private:
    QPointer<DictionaryPageModel> model_;
    QMetaObject::Connection wordsChanged_;
    QString query_;
    std::optional<DictionaryRejection> rejection_;
};

} // namespace zv
