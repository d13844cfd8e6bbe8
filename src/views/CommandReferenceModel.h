#pragma once
// The command reference: everything the user can say while dictating (spoken symbols, the rule
// for literal words, voice edit commands with their effect, text-module commands), in the user's
// command language or, after the link, the other one. Phrases come as formatted text built here
// with every run escaped.

#include "models/EditCommand.h"
#include "models/VoiceCommandReference.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace zv {

class SettingsStore;

// What an edit command does, in the interface language.
QString editCommandEffect(EditCommandAction action);
// „a“, „b“ oder „c“ (German) / “a” oder “b” (English), with " …" after each phrase for a command
// with a search word. Quotation marks and separators in `secondary`; empty for no phrase.
QString commandPhraseText(const QStringList& phrases, bool takesArgument, bool english,
                          const QColor& secondary);
// The command language is English: the translation source while translation is on, else the main
// language.
bool commandLanguageIsEnglish(bool translationEnabled, const QString& translationSource,
                              const QString& mainLanguage);

class CommandReferenceModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the command reference's model")
    // Raised on every change of a setting the reference reads.
    Q_PROPERTY(int revision READ revision NOTIFY changed)

public:
    explicit CommandReferenceModel(SettingsStore& settings);

    int revision() const { return revision_; }
    bool activeIsEnglish() const;

    // The list for the dialog: {english, linkMarkdown, linkText, symbolPairs: [[group, group?]],
    // literalPhrase, showsEdit, textEntries, cursorEntries, textModuleRows, showsNote}; a group is
    // {heading, rows: [{symbol, phrase}]}, an entry {phrase, effect, dimmed}.
    // `revision` only lets a binding follow the settings.
    Q_INVOKABLE QVariantMap content(bool showsOtherLanguage, const QColor& secondary, int revision = 0) const;

Q_SIGNALS:
    void changed();

private:
    SettingsStore& settings_;
    int revision_ = 0;
};

} // namespace zv
