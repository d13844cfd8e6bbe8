#pragma once
// The main window's slot for a module's setup card: a request in the router (a module's slug,
// with or without the welcome page, a new id each time) opens the card for that module with
// fresh state; a card that is open stays until it is closed. Closing records that the module's
// welcome was seen, clears the router's request for that module and takes the card down; a
// request for another module that arrived meanwhile opens next. Main thread.

#include "views/module-setup/ModuleSetupCardModel.h"
#include "views/module-setup/ModuleSetupHost.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace zv {

class AppRouter;

class ModuleSetupPresenter : public QObject, public ModuleSetupHost {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the module setup presenter")
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged FINAL)
    // Changes with every card opened, so the view builds a fresh card.
    Q_PROPERTY(int presentation READ presentation NOTIFY shownChanged FINAL)
    Q_PROPERTY(zv::ModuleSetupCardModel* card READ card CONSTANT FINAL)

public:
    // With `followsRouter` false the card opens only through show(): the main window's message
    // presenter decides when a setup card may cover the window.
    ModuleSetupPresenter(AppRouter& router, std::unique_ptr<ModuleSetupCardModel> card,
                         bool followsRouter = true);
    ~ModuleSetupPresenter() override;

    bool shown() const { return shown_; }
    int presentation() const { return presentation_; }
    ModuleSetupCardModel* card() const { return card_.get(); }

    // The card's way out.
    void closeCard();
    void show(const QString& slug, bool withWelcome) override;
    void hide() override;

Q_SIGNALS:
    void shownChanged();
    // The way out of a card opened through show() was taken: whoever opened it records the close
    // and takes it down.
    void cardClosed();

private:
    void present();

    AppRouter& router_;
    std::unique_ptr<ModuleSetupCardModel> card_;
    bool followsRouter_ = true;
    // A card opened through show() is up and not yet closed or hidden.
    bool shownByCaller_ = false;
    bool shown_ = false;
    int presentation_ = 0;
};

} // namespace zv
