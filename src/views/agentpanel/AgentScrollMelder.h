#pragma once
// Reports when the agent card list starts scrolling and when it has come to rest: true on the
// first vertical movement, false 0.2 s after the last one. Reports are collapsed into one turn of
// the main queue and sent only when the state differs from the one last reported, so the cards can
// pause their hover effects while the list moves. It watches the `contentY` of the list's
// flickable; it takes no input and draws nothing.

#include "base/Clock.h"
#include "foundation/Cancellable.h"

#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

namespace zv {

class AgentScrollMelder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Any object with a notifying `contentY` property (the list's Flickable).
    Q_PROPERTY(QObject* flickable READ flickable WRITE setFlickable NOTIFY flickableChanged)
    // Whether the list is in a window; leaving it disconnects without a report.
    Q_PROPERTY(bool imFenster READ imFenster WRITE setImFenster NOTIFY imFensterChanged)

public:
    static constexpr Duration kRuhe = std::chrono::milliseconds(200);

    explicit AgentScrollMelder(QObject* parent = nullptr) : QObject(parent) {}
    ~AgentScrollMelder() override;

    QObject* flickable() const { return flickable_; }
    void setFlickable(QObject* flickable);
    bool imFenster() const { return imFenster_; }
    void setImFenster(bool value);

    bool verbunden() const { return clip_ != nullptr; }
    bool scrollt() const { return scrollt_; }

Q_SIGNALS:
    void flickableChanged();
    void imFensterChanged();
    // The list started (true) or stopped (false) scrolling.
    void scrolltGemeldet(bool scrollt);

private Q_SLOTS:
    void positionGeaendert();

private:
    void verbinden();
    void trennen();
    void meldungPlanen();
    double leseY() const;

    QPointer<QObject> flickable_;
    bool imFenster_ = true;
    QPointer<QObject> clip_;
    QMetaObject::Connection beobachter_;
    double letzteY_ = 0;
    bool scrollt_ = false;
    bool gemeldet_ = false;
    bool meldungGeplant_ = false;
    quint64 verbindung_ = 0;
    QUuid ruheId_;
    Cancellable ende_;
};

} // namespace zv
