#pragma once
// The short-lived states of the answer panel's small pieces, each created by its QML item: the
// copy and insert buttons under an answer with their feedback in place, and the hover reveal of
// a block with its delayed hide. Each reset compares a generation with the click it belongs to.

#include "base/Clock.h"
#include "foundation/Cancellable.h"
#include "views/assistant/AnswerViewModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <chrono>

namespace zv {

class AnswerCopyAction : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AnswerViewModel* view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(bool copied READ copied NOTIFY stateChanged)
    // The last copy could not be written to the clipboard.
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)

public:
    static constexpr std::chrono::milliseconds kShown{1600};

    using QObject::QObject;
    AnswerViewModel* view() const { return view_; }
    void setView(AnswerViewModel* view);
    bool copied() const { return copied_; }
    bool failed() const { return failed_; }

    Q_INVOKABLE void copy(const QString& plainText);

Q_SIGNALS:
    void viewChanged();
    void stateChanged();

private:
    QPointer<AnswerViewModel> view_;
    bool copied_ = false;
    bool failed_ = false;
    int generation_ = 0;
};

class AnswerInsertAction : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AnswerViewModel* view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(Feedback feedback READ feedback NOTIFY feedbackChanged)

public:
    enum Feedback { None, Inserted, Failed };
    Q_ENUM(Feedback)
    static constexpr std::chrono::milliseconds kInsertedShown{1600};
    static constexpr std::chrono::milliseconds kFailedShown{3000};

    using QObject::QObject;
    AnswerViewModel* view() const { return view_; }
    void setView(AnswerViewModel* view);
    Feedback feedback() const { return feedback_; }

    Q_INVOKABLE void insert(const QString& plainText);

Q_SIGNALS:
    void viewChanged();
    void feedbackChanged();

private:
    void show(Feedback feedback, int generation);

    QPointer<AnswerViewModel> view_;
    Feedback feedback_ = None;
    int generation_ = 0;
};

// Revealed at once when the pointer enters; hidden 0.3 s after it left, unless it came back.
class AnswerHoverReveal : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hovered READ hovered WRITE setHovered NOTIFY hoveredChanged)
    Q_PROPERTY(bool revealed READ revealed NOTIFY revealedChanged)

public:
    static constexpr std::chrono::milliseconds kHideDelay{300};

    using QObject::QObject;
    ~AnswerHoverReveal() override { hide_.cancel(); }
    bool hovered() const { return hovered_; }
    void setHovered(bool hovered);
    bool revealed() const { return revealed_; }

Q_SIGNALS:
    void hoveredChanged();
    void revealedChanged();

private:
    void setRevealed(bool revealed);

    bool hovered_ = false;
    bool revealed_ = false;
    Cancellable hide_;
};

} // namespace zv
