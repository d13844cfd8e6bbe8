#pragma once
// The component gallery's state: what its controls show and every call they make, in order, so
// one window exercises each shared control (make screenshots, the desktop test).

#include "components/AnnouncementCardModel.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace zv {

class ComponentGalleryModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the gallery's model")
    Q_PROPERTY(QStringList calls READ calls NOTIFY callsChanged)
    Q_PROPERTY(bool toggleOn READ toggleOn WRITE setToggleOn NOTIFY stateChanged)
    Q_PROPERTY(int segment READ segment WRITE setSegment NOTIFY stateChanged)
    Q_PROPERTY(int choice READ choice WRITE setChoice NOTIFY stateChanged)
    Q_PROPERTY(int menuChoice READ menuChoice WRITE setMenuChoice NOTIFY stateChanged)
    Q_PROPERTY(QStringList words READ words WRITE setWords NOTIFY stateChanged)
    Q_PROPERTY(QStringList wakeWords READ wakeWords WRITE setWakeWords NOTIFY stateChanged)
    Q_PROPERTY(QStringList chips READ chips NOTIFY stateChanged)
    // [{chip, owner}, …]: each chip with this model, for the chips' delegates.
    Q_PROPERTY(QVariantList chipEntries READ chipEntries NOTIFY stateChanged)
    Q_PROPERTY(bool scrimShown READ scrimShown WRITE setScrimShown NOTIFY stateChanged)
    Q_PROPERTY(bool noticeBusy READ noticeBusy NOTIFY stateChanged)
    Q_PROPERTY(zv::AnnouncementCardModel* announcement READ announcement CONSTANT)

public:
    explicit ComponentGalleryModel(AnnouncementImageFetcher* fetcher);
    ~ComponentGalleryModel() override;

    QStringList calls() const { return calls_; }
    bool toggleOn() const { return toggleOn_; }
    void setToggleOn(bool on);
    int segment() const { return segment_; }
    void setSegment(int segment);
    int choice() const { return choice_; }
    void setChoice(int choice);
    int menuChoice() const { return menuChoice_; }
    void setMenuChoice(int choice);
    QStringList words() const { return words_; }
    void setWords(const QStringList& words);
    QStringList wakeWords() const { return wakeWords_; }
    void setWakeWords(const QStringList& words);
    QStringList chips() const { return chips_; }
    QVariantList chipEntries();
    bool scrimShown() const { return scrimShown_; }
    void setScrimShown(bool shown);
    bool noticeBusy() const { return noticeBusy_; }
    AnnouncementCardModel* announcement() const { return announcement_.get(); }

    Q_INVOKABLE void record(const QString& call);
    Q_INVOKABLE void removeChip(const QString& chip);
    Q_INVOKABLE void addChip(const QString& chip);
    Q_INVOKABLE void startNoticeAction();

Q_SIGNALS:
    void callsChanged();
    void stateChanged();

private:
    QStringList calls_;
    bool toggleOn_ = true;
    int segment_ = 0;
    int choice_ = 0;
    int menuChoice_ = 30;
    QStringList words_{QStringLiteral("äh"), QStringLiteral("ähm"), QStringLiteral("halt")};
    QStringList wakeWords_{QStringLiteral("hey zelvan")};
    QStringList chips_{QStringLiteral("Deutsch"), QStringLiteral("Englisch"), QStringLiteral("Französisch")};
    bool scrimShown_ = false;
    bool noticeBusy_ = false;
    std::unique_ptr<AnnouncementCardModel> announcement_;
};

} // namespace zv
