#include "server_input.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>

#include "joined_beacons.h"
#include "live_settings.h"
#include "live_texts.h"
#include "qt_texts.h"
#include "receive_log_recorder.h"

namespace hk {

namespace {

// Why the day's log cannot be recorded into, or "" when it can: it is made now if it is not
// there (appended to later, never cut).
QString RecordingRefused(const QString& folder, const QString& path) {
    if (!QDir().mkpath(folder)) {
        return QStringLiteral("%1 is not a folder that can be made or written")
            .arg(QDir::toNativeSeparators(folder));
    }
    const QFileInfo day(path);
    if (day.exists() && !day.isFile()) {
        return QStringLiteral("%1 is not a regular file").arg(QDir::toNativeSeparators(path));
    }
    QFile file(path);
    if (!file.open(QIODevice::Append)) {
        return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
    }
    return {};
}

QString ServerText(const ServerAddress& server) { return QString::fromStdString(server.Text()); }

}  // namespace

ServerInput::ServerInput(Loading& loading, LiveInputHooks hooks, std::function<void()> takeOver,
                         QWidget* window, LiveTiming timing, QObject* parent)
    : QObject(parent),
      loading_(loading),
      hooks_(std::move(hooks)),
      takeOver_(std::move(takeOver)),
      window_(window),
      timing_(timing.connection),
      connection_(new LiveConnection(timing.connection, this)),
      statusTurn_(new QTimer(this)) {
    statusTurn_->setInterval(timing_.statusTurn);
    connect(statusTurn_, &QTimer::timeout, this, &ServerInput::TakeStatusLineBack);
    connect(connection_, &LiveConnection::received, this, &ServerInput::Received);
    connect(connection_, &LiveConnection::lost, this, &ServerInput::Lost);
    connect(connection_, &LiveConnection::connected, this, [this] {
        if (link_) {
            link_->Connected();
        }
        ShowLiveStatus();
    });
    window_->installEventFilter(this);
}

ServerInput::~ServerInput() = default;

void ServerInput::SetTiming(ConnectionTiming timing) {
    timing_ = timing;
    connection_->SetTiming(timing);
    statusTurn_->setInterval(timing.statusTurn);
}

bool ServerInput::eventFilter(QObject* watched, QEvent* event) {
    // A frame still cut off at the end of the stream is kept, as when disconnecting.
    if (watched == window_ && event->type() == QEvent::Close && Active()) {
        Disconnect();
    }
    return QObject::eventFilter(watched, event);
}

void ServerInput::LoadingBegun() {
    // Opening is refused while connected; should a loading begin all the same, the reception
    // lets go of the logs that are gone.
    if (link_) {
        link_.reset();
        connection_->Close();
        hooks_.connectionActive(false);
    }
}

void ServerInput::AskForServer() {
    if (dialog_) {
        dialog_->raise();
        dialog_->activateWindow();
        return;
    }
    dialog_ = new ConnectDialog(SavedServer(), SavedRecordFolder(), window_);
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog_, &QDialog::accepted, this, [this] {
        const ServerAddress server = dialog_->Server();
        const QString folder = dialog_->RecordFolder();
        // Connecting opens the day's log in slices of the event loop: the dialog goes first.
        QTimer::singleShot(0, this, [this, server, folder] { Connect(server, folder); });
    });
    dialog_->open();
}

void ServerInput::Connect(const ServerAddress& server, const QString& recordFolder) {
    if (hooks_.busy()) {
        return;
    }
    if (Active()) {
        Disconnect();
    }
    SaveLiveSettings(server, recordFolder);
    const QString dayLog = PathText(DayLogPath(PathBytes(recordFolder), clock_()));
    if (const QString refused = RecordingRefused(recordFolder, dayLog); !refused.isEmpty()) {
        hooks_.showStatus(QStringLiteral("Not connected: cannot record: %1").arg(refused));
        return;
    }
    // The day's log is the loading: what was recorded of the day before shows first.
    hooks_.openLog(dayLog, [=, this] { ConnectOpened(server, recordFolder, dayLog); });
}

void ServerInput::ConnectOpened(const ServerAddress& server, const QString& recordFolder,
                                const QString& dayLog) {
    const std::string* read = loading_.LastLogRead();
    if (read == nullptr || *read != PathBytes(dayLog)) {
        hooks_.showStatus(QStringLiteral("Not connected: %1 could not be read")
                              .arg(QDir::toNativeSeparators(dayLog)));
        return;
    }
    // The pass to come shows as it arrives: the view starts on the newest beacon.
    if (loading_.BeaconCount() > 0) {
        hooks_.beaconsJoined(0, loading_.BeaconCount() + 1);
    }
    takeOver_();
    link_ = std::make_unique<LiveLink>(loading_, PathBytes(ServerText(server)),
                                       PathBytes(recordFolder), timing_.retryAfter);
    connection_->Open(server);
    hooks_.connectionActive(true);
    ShowLiveStatus();
}

void ServerInput::Disconnect() {
    if (!Active()) {
        return;
    }
    connection_->Close();
    // A frame the end of the connection cut off is kept as it came.
    Take([this] { link_->End(clock_(), ArrivalObserver()); });
    link_.reset();
    QString text = QStringLiteral("Disconnected from %1 · %2")
                       .arg(ServerText(connection_->Server()), BeaconsText(loading_));
    if (const LogOutcome* log = loading_.LastLogOutcome()) {
        text += QStringLiteral(" · recorded in %1").arg(Shown(log->path));
    }
    hooks_.connectionActive(false);
    hooks_.showStatus(text);
}

void ServerInput::Take(const std::function<void()>& step) {
    const JoinedBeacons joined(loading_);
    step();
    if (hooks_.batchEnded) {
        hooks_.batchEnded();
    }
    joined.Tell(hooks_.beaconsJoined);
}

void ServerInput::Received(const QByteArray& bytes) {
    if (!link_) {
        return;
    }
    Take([&] {
        link_->Feed(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                              static_cast<std::size_t>(bytes.size())),
                    clock_(), ArrivalObserver());
    });
    ShowLiveStatus();
}

void ServerInput::Lost(const QString& reason) {
    if (!link_) {
        return;
    }
    // The next connection starts a new stream: a frame cut off here is kept as it came.
    Take([&] {
        link_->Lost(reason.toStdString(), clock_(), std::chrono::steady_clock::now(),
                    ArrivalObserver());
    });
    connection_->TryAgainIn(link_->RetryIn(std::chrono::steady_clock::now()));
    ShowLiveStatus();
}

ReadObserver ServerInput::ArrivalObserver() const {
    ReadObserver observer;
    observer.onBeacon = hooks_.beaconArrived;
    return observer;
}

QString ServerInput::ConnectionText(const LiveLinkStatus& status) const {
    const QString server = ServerText(connection_->Server());
    if (status.connected) {
        return QStringLiteral("Connected to %1").arg(server);
    }
    if (status.retrying) {
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(status.retryAfter).count();
        return QStringLiteral("%1: %2, trying again every %3 s")
            .arg(server, QString::fromStdString(status.retryReason))
            .arg(std::max<long long>(1, seconds));
    }
    return QStringLiteral("Connecting to %1…").arg(server);
}

void ServerInput::ShowLiveStatus() {
    if (!link_) {
        return;
    }
    const LiveLinkStatus status = link_->Status();
    // Short enough for the status line; a recording problem comes last, where a line too long
    // for its box is shown.
    QStringList parts{ConnectionText(status), BeaconsText(loading_)};
    if (!status.clockProblem.empty()) {
        parts << QString::fromStdString(status.clockProblem);
    }
    if (!status.recordProblem.empty()) {
        parts << QStringLiteral("NOT RECORDED: %1")
                     .arg(QString::fromLocal8Bit(status.recordProblem.c_str()));
    } else if (const std::string* log = loading_.LastLog(); log && status.connected) {
        parts << QStringLiteral("recording to %1").arg(QFileInfo(PathText(*log)).fileName());
    }
    liveStatus_ = parts.join(QStringLiteral(" · "));
    otherSeen_.clear();
    hooks_.showStatus(liveStatus_);
    if (!statusTurn_->isActive()) {
        statusTurn_->start();
    }
}

void ServerInput::TakeStatusLineBack() {
    if (!link_ || !hooks_.statusShown) {
        statusTurn_->stop();
        return;
    }
    const QString shown = hooks_.statusShown();
    if (shown == liveStatus_) {
        otherSeen_.clear();
        return;
    }
    // A message seen at the last look too has stood at least one turn.
    if (shown == otherSeen_) {
        ShowLiveStatus();
        return;
    }
    otherSeen_ = shown;
}

}  // namespace hk
