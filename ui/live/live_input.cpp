#include "live_input.h"

#include <QAction>
#include <QMenu>

namespace hk {

LiveInput::LiveInput(Loading& loading, QMenu* fileMenu, QAction* before, LiveInputHooks hooks,
                     QWidget* window, LiveTiming timing)
    : QObject(window) {
    MnuConnect = new QAction(QStringLiteral("&Connect to KISS Server…"), fileMenu);
    MnuConnect->setObjectName(QStringLiteral("MnuConnect"));
    MnuDisconnect = new QAction(QStringLiteral("&Disconnect"), fileMenu);
    MnuDisconnect->setObjectName(QStringLiteral("MnuDisconnect"));
    MnuFollow = new QAction(QStringLiteral("&Follow Last Log"), fileMenu);
    MnuFollow->setObjectName(QStringLiteral("MnuFollow"));
    MnuFollow->setCheckable(true);
    fileMenu->insertSeparator(before);
    fileMenu->insertActions(before, {MnuConnect, MnuDisconnect, MnuFollow});
    fileMenu->insertSeparator(before);

    LiveInputHooks serverHooks = hooks;
    serverHooks.connectionActive = [this, active = hooks.connectionActive](bool on) {
        UpdateActions();
        active(on);
    };
    server_ = new ServerInput(
        loading, serverHooks, [this] { follow_->GiveWay(); }, window, timing, this);
    follow_ = new FollowLastLog(
        loading, MnuFollow, hooks, [this] { return server_->Active(); }, timing, this);
    UpdateActions();

    connect(MnuConnect, &QAction::triggered, server_, &ServerInput::AskForServer);
    connect(MnuDisconnect, &QAction::triggered, server_, &ServerInput::Disconnect);
}

void LiveInput::LoadingBegun() {
    follow_->LoadingBegun();
    server_->LoadingBegun();
}

void LiveInput::UpdateActions() {
    MnuConnect->setEnabled(!Active());
    MnuDisconnect->setEnabled(Active());
    MnuFollow->setEnabled(!Active());
}

}  // namespace hk
