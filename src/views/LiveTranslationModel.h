#pragma once
// The live-translation page over the settings store: the source language (following the main
// language unless chosen), the target with its candidates, the recent targets as chips, and the
// switch. The page keeps only which picker is open.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace zv {

class SettingsStore;

// The target, the further dictation languages, then the recent targets; empty codes dropped and
// only the first of codes equal ignoring case kept.
QStringList translationTargetCandidates(const QString& target, const QStringList& additional,
                                        const QStringList& recent);
// The candidates that are recent targets, neither the target nor a further dictation language.
QStringList translationRecentChips(const QString& target, const QStringList& additional,
                                   const QStringList& recent);

class LiveTranslationModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the live-translation model")
    Q_PROPERTY(QString sourceLabel READ sourceLabel NOTIFY changed)
    // "folgt deiner Hauptsprache" while no source is chosen, else empty.
    Q_PROPERTY(QString sourceSubtitle READ sourceSubtitle NOTIFY changed)
    // "Hauptsprache folgen (Deutsch)" while a source is chosen, else empty.
    Q_PROPERTY(QString followMainLabel READ followMainLabel NOTIFY changed)
    // Codes, in display-name order: the catalogue without the effective source.
    Q_PROPERTY(QStringList sourcePool READ sourcePool NOTIFY changed)
    Q_PROPERTY(QString target READ target NOTIFY changed)
    // Drop-down rows: [{option: code, label: name}].
    Q_PROPERTY(QVariantList targetRows READ targetRows NOTIFY changed)
    // [{code, label}]
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
    // Codes, in display-name order: the catalogue without every target candidate.
    Q_PROPERTY(QStringList addPool READ addPool NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY changed)

public:
    explicit LiveTranslationModel(SettingsStore& settings);

    QString sourceLabel() const;
    QString sourceSubtitle() const;
    QString followMainLabel() const;
    QStringList sourcePool() const;
    QString target() const;
    QVariantList targetRows() const;
    QVariantList chips() const;
    QStringList addPool() const;
    bool enabled() const;
    void setEnabled(bool on);

    Q_INVOKABLE void chooseSource(const QString& code);
    Q_INVOKABLE void followMainLanguage();
    Q_INVOKABLE void chooseTarget(const QString& code);
    Q_INVOKABLE void removeRecent(const QString& code);

Q_SIGNALS:
    void changed();

private:
    QStringList candidates() const;

    SettingsStore& settings_;
};

} // namespace zv
