/*
 * Adds the sharing of live beacons to the window: a LiveSharing child reports status through
 * SetStatus, and two File menu items sit among the live items, one to change sharing settings and
 * one to queue frames the server refused again. ShowSetAsideFrames keeps the second item's state
 * and tip in step with the spool whenever the sharing signals a change; AskForSharing saves and
 * applies settings accepted in a dialog.
 */
#include <QAction>
#include <QMenu>

#include "form1.h"
#include "live_input.h"
#include "live_settings.h"
#include "live_sharing.h"
#include "sharing_dialog.h"

namespace hk {

void Form1::BuildSharing() {
    sharing_ = new LiveSharing([this](const QString& text) { SetStatus(text); }, this);
    connect(sharing_, &LiveSharing::setAsideChanged, this, &Form1::ShowSetAsideFrames);
    MenuFileSharing = new QAction(QStringLiteral("S&haring…"), this);
    MenuFileSharing->setObjectName(QStringLiteral("MenuFileSharing"));
    // With the live items: sharing is of what arrives live.
    const QList<QAction*> file = ui_.MnuFile->actions();
    const qsizetype follow = file.indexOf(live_->MnuFollow);
    // Inserted before the action following Follow, or before Exit when Follow is the last item.
    // Both items use the list taken before any insert, so Send Again lands after Sharing.
    ui_.MnuFile->insertAction(file.value(follow + 1, ui_.MenuFileExit), MenuFileSharing);
    connect(MenuFileSharing, &QAction::triggered, this, &Form1::AskForSharing);
    MenuFileSendSetAsideAgain = new QAction(QStringLiteral("Send Set-Aside Frames A&gain"), this);
    MenuFileSendSetAsideAgain->setObjectName(QStringLiteral("MenuFileSendSetAsideAgain"));
    ui_.MnuFile->insertAction(file.value(follow + 1, ui_.MenuFileExit), MenuFileSendSetAsideAgain);
    // How many were queued comes back on the status line as the sharing's news.
    connect(MenuFileSendSetAsideAgain, &QAction::triggered, sharing_,
            &LiveSharing::QueueSetAsideAgain);
    // Set once now, as the signal only comes on later changes to the spool.
    ShowSetAsideFrames();
    // The saved settings take effect at start, with the record folder the sharing writes into.
    sharing_->Apply(LoadSharing(), SavedRecordFolder());
}

void Form1::ShowSetAsideFrames() {
    const std::size_t count = sharing_->SetAsideInSpool();
    MenuFileSendSetAsideAgain->setEnabled(count > 0);
    QString tip = QStringLiteral("No frame the server refused is set aside.");
    if (count == 1) {
        tip = QStringLiteral("1 frame the server refused is set aside in %1.")
                  .arg(sharing_->RejectedPath());
    } else if (count > 1) {
        tip = QStringLiteral("%1 frames the server refused are set aside in %2.")
                  .arg(count)
                  .arg(sharing_->RejectedPath());
    }
    MenuFileSendSetAsideAgain->setToolTip(tip);
}

void Form1::AskForSharing() {
    auto* dialog = new SharingDialog(LoadSharing(), this);
    // Deleted when closed; open() shows it window-modal without blocking, and the settings are
    // saved then applied only when accepted.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        SaveSharing(dialog->Sharing());
        sharing_->Apply(dialog->Sharing(), SavedRecordFolder());
    });
    dialog->open();
}

}  // namespace hk
