#pragma once
// The quick dictionary's form: the term field's draft, the refusal under it and the confirmation
// that replaces the form. A submit hands the terms to the dictionary store and turns its answer
// into one of those two texts; a confirmed submit asks for the close after the hold.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace zv {

class DictionaryStore;

class QuickDictionaryModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The quick dictionary's presenter makes the model")
    // The refusal shown under the field; empty: none.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    // When not empty the form is replaced by this line.
    Q_PROPERTY(QString confirmation READ confirmation NOTIFY confirmationChanged)
    // The field's text; any change ends the untouched prefill.
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    // The field still holds the untouched text taken from the selection.
    Q_PROPERTY(bool pristinePrefill READ pristinePrefill NOTIFY pristinePrefillChanged)

public:
    QuickDictionaryModel(DictionaryStore* store, const QString& prefill, QObject* parent = nullptr);

    const QString& error() const { return error_; }
    const QString& confirmation() const { return confirmation_; }
    const QString& draft() const { return draft_; }
    void setDraft(const QString& draft);
    bool pristinePrefill() const { return pristinePrefill_; }

    // Adds the terms of `text` (split at commas when `split`), then sets the error or the
    // confirmation; a confirmation asks for the close after the hold.
    void submit(const QString& text, bool split);
    // Return in the field or the add button: the draft, split at commas unless it is the untouched
    // prefill; the draft empties when nothing was refused.
    Q_INVOKABLE void commit();
    // Esc or the cancel button.
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    // true: close after the confirmation hold; false: close now.
    void closeRequested(bool confirmed);
    void errorChanged();
    void confirmationChanged();
    void draftChanged();
    void pristinePrefillChanged();
    // The field selects all of its text, so that typing replaces the prefill.
    void selectAllRequested();

private:
    void setError(const QString& error);

    QPointer<DictionaryStore> store_;
    QString error_;
    QString confirmation_;
    QString draft_;
    bool pristinePrefill_ = false;
};

} // namespace zv
