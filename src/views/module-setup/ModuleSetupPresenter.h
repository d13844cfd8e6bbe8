#pragma once
// The main window's slot for a module's setup card. The main window's message presenter decides
// when a setup card may cover the window and which module it is for (a request in the router, a
// module's one-time welcome): it opens the card here with fresh state and takes it down. The
// card's way out is told to it (`cardClosed`), which records the close. Main thread.

#include "views/module-setup/ModuleSetupCardModel.h"
#include "views/module-setup/ModuleSetupHost.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace zv {

class ModuleSetupPresenter : public QObject, public ModuleSetupHost {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the module setup presenter")
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged FINAL)
    // Changes with every card opened, so the view builds a fresh card.
    Q_PROPERTY(int presentation READ presentation NOTIFY shownChanged FINAL)
    Q_PROPERTY(zv::ModuleSetupCardModel* card READ card CONSTANT FINAL)

public:
    explicit ModuleSetupPresenter(std::unique_ptr<ModuleSetupCardModel> card);
    ~ModuleSetupPresenter() override;

    bool shown() const { return shown_; }
    int presentation() const { return presentation_; }
    ModuleSetupCardModel* card() const { return card_.get(); }

    void show(const QString& slug, bool withWelcome) override;
    void hide() override;

Q_SIGNALS:
    void shownChanged();
    // The way out of the card was taken: whoever opened it records the close and takes it down.
    void cardClosed();

private:
    std::unique_ptr<ModuleSetupCardModel> card_;
    bool shown_ = false;
    int presentation_ = 0;
};

} // namespace zv
