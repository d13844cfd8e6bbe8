#include "views/agentpanel/AgentScrollMelder.h"

#include "foundation/MainQueue.h"

#include <QMetaMethod>
#include <QMetaProperty>

namespace zv {

AgentScrollMelder::~AgentScrollMelder() {
    ende_.cancel();
}

void AgentScrollMelder::setFlickable(QObject* flickable) {
    if (flickable_ == flickable)
        return;
    flickable_ = flickable;
    Q_EMIT flickableChanged();
    verbinden();
}

void AgentScrollMelder::setImFenster(bool value) {
    if (imFenster_ == value)
        return;
    imFenster_ = value;
    Q_EMIT imFensterChanged();
    if (imFenster_)
        verbinden();
    else
        trennen();
}

double AgentScrollMelder::leseY() const {
    return clip_ ? clip_->property("contentY").toDouble() : 0;
}

void AgentScrollMelder::verbinden() {
    if (!imFenster_ || !flickable_) {
        if (!flickable_)
            trennen();
        return;
    }
    if (clip_ == flickable_)
        return;
    // The state last reported survives a reconnection, so a list that was scrolling reports its
    // rest once.
    const bool gemeldet = gemeldet_;
    trennen();
    gemeldet_ = gemeldet;
    clip_ = flickable_;
    letzteY_ = leseY();
    meldungPlanen();
    const QMetaObject* mo = clip_->metaObject();
    const int index = mo->indexOfProperty("contentY");
    if (index < 0)
        return;
    const QMetaProperty eigenschaft = mo->property(index);
    const QMetaMethod slot = staticMetaObject.method(staticMetaObject.indexOfSlot("positionGeaendert()"));
    if (eigenschaft.hasNotifySignal())
        beobachter_ = connect(clip_.data(), eigenschaft.notifySignal(), this, slot);
}

void AgentScrollMelder::trennen() {
    if (beobachter_)
        disconnect(beobachter_);
    beobachter_ = {};
    clip_ = nullptr;
    ende_.cancel();
    ende_ = {};
    scrollt_ = false;
    gemeldet_ = false;
    ruheId_ = QUuid();
    ++verbindung_;
    meldungGeplant_ = false;
}

void AgentScrollMelder::positionGeaendert() {
    if (!clip_)
        return;
    const double y = leseY();
    if (y == letzteY_)
        return;
    letzteY_ = y;
    if (!scrollt_) {
        scrollt_ = true;
        meldungPlanen();
    }
    ende_.cancel();
    const QUuid ruhe = QUuid::createUuid();
    ruheId_ = ruhe;
    ende_ = MainQueue::instance().asyncAfter(kRuhe, [self = QPointer(this), ruhe] {
        if (!self || self->ruheId_ != ruhe)
            return;
        if (self->scrollt_) {
            self->scrollt_ = false;
            self->meldungPlanen();
        }
    });
}

void AgentScrollMelder::meldungPlanen() {
    if (meldungGeplant_)
        return;
    meldungGeplant_ = true;
    MainQueue::instance().async([self = QPointer(this), verbindung = verbindung_] {
        if (!self || self->verbindung_ != verbindung)
            return;
        self->meldungGeplant_ = false;
        if (self->imFenster_ && self->clip_ && self->scrollt_ != self->gemeldet_) {
            self->gemeldet_ = self->scrollt_;
            Q_EMIT self->scrolltGemeldet(self->scrollt_);
        }
    });
}

} // namespace zv
