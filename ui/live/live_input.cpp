#include "live_input.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMenu>
#include <QTimer>
#include <algorithm>
#include <chrono>

#include "connect_dialog.h"
#include "live_reception.h"
#include "log_follower.h"
#include "qt_texts.h"
#include "receive_log_recorder.h"

namespace hk {

namespace {

QString Shown(const std::string& path) { return QDir::toNativeSeparators(PathText(path)); }

// The most a followed log is read on in one turn of the event loop.
constexpr std::uint64_t kFollowSlice = 4 << 20;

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

}  // namespace

LiveInput::LiveInput(Loading& loading, QMenu* fileMenu, QAction* before, LiveInputHooks hooks,
                     QWidget* window, LiveTiming timing)
    : QObject(window),
      loading_(loading),
      hooks_(std::move(hooks)),
      window_(window),
      timing_(timing),
      connection_(new LiveConnection(timing.connection, this)),
      watcher_(new QFileSystemWatcher(this)),
      poll_(new QTimer(this)) {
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
    UpdateActions();

    connect(MnuConnect, &QAction::triggered, this, &LiveInput::AskForServer);
    connect(MnuDisconnect, &QAction::triggered, this, &LiveInput::Disconnect);
    connect(MnuFollow, &QAction::toggled, this, &LiveInput::SetFollowing);
    connect(connection_, &LiveConnection::received, this, &LiveInput::Received);
    connect(connection_, &LiveConnection::lost, this, &LiveInput::Lost);
    connect(connection_, &LiveConnection::connected, this, [this] {
        connectionText_ = QStringLiteral("Connected to %1").arg(connection_->Server().Text());
        ShowLiveStatus();
    });
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &LiveInput::ReadFollowed);
    connect(poll_, &QTimer::timeout, this, &LiveInput::ReadFollowed);
}

LiveInput::~LiveInput() = default;

void LiveInput::LoadingBegun() {
    follower_.reset();
    // Opening is refused while connected; should a loading begin all the same, the reception
    // lets go of the logs that are gone.
    if (reception_) {
        reception_.reset();
        connection_->Close();
        UpdateActions();
        hooks_.connectionActive(false);
    }
}

void LiveInput::UpdateActions() {
    MnuConnect->setEnabled(!Active());
    MnuDisconnect->setEnabled(Active());
    MnuFollow->setEnabled(!Active());
}

void LiveInput::AskForServer() {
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
        // Connecting reads the day's log, which lets events run: the dialog is gone by then.
        QTimer::singleShot(0, this, [this, server, folder] { Connect(server, folder); });
    });
    dialog_->open();
}

void LiveInput::Connect(const ServerAddress& server, const QString& recordFolder) {
    if (hooks_.busy()) {
        return;
    }
    if (Active()) {
        Disconnect();
    }
    SaveLiveSettings(server, recordFolder);
    const QString dayLog =
        PathText(DayLogPath(PathBytes(recordFolder), std::chrono::system_clock::now()));
    if (const QString refused = RecordingRefused(recordFolder, dayLog); !refused.isEmpty()) {
        hooks_.showStatus(QStringLiteral("Not connected: cannot record: %1").arg(refused));
        return;
    }
    // The day's log is the loading: what was recorded of the day before shows first.
    hooks_.openLog(dayLog, [=, this] { ConnectOpened(server, recordFolder, dayLog); });
}

void LiveInput::ConnectOpened(const ServerAddress& server, const QString& recordFolder,
                              const QString& dayLog) {
    const std::string* read = loading_.LastLogRead();
    if (read == nullptr || *read != PathBytes(dayLog)) {
        hooks_.showStatus(QStringLiteral("Not connected: %1 could not be read")
                              .arg(QDir::toNativeSeparators(dayLog)));
        return;
    }
    // The pass to come shows as it arrives: the view starts on the newest beacon.
    if (loading_.BeaconCount() > 0) {
        hooks_.beaconsJoined(0);
    }
    // Following stops: the recorded log is read as it is written.
    if (following_) {
        StopFollowing(QString());
    }
    follower_.reset();
    reception_ = std::make_unique<LiveReception>(loading_, PathBytes(server.Text()),
                                                 PathBytes(recordFolder));
    recordProblem_.clear();
    connectionText_ = QStringLiteral("Connecting to %1…").arg(server.Text());
    connection_->Open(server);
    UpdateActions();
    hooks_.connectionActive(true);
    ShowLiveStatus();
}

void LiveInput::Disconnect() {
    if (!Active()) {
        return;
    }
    connection_->Close();
    const std::int32_t before = loading_.BeaconCount();
    // A frame the end of the connection cut off is kept as it came.
    reception_->EndOfConnection(std::chrono::system_clock::now(), {});
    reception_.reset();
    if (loading_.BeaconCount() != before) {
        hooks_.beaconsJoined(before);
    }
    QString text = QStringLiteral("Disconnected from %1 · %2")
                       .arg(connection_->Server().Text(), BeaconsText());
    if (const LogOutcome* log = loading_.LastLogOutcome()) {
        text += QStringLiteral(" · recorded in %1").arg(Shown(log->path));
    }
    UpdateActions();
    hooks_.connectionActive(false);
    hooks_.showStatus(text);
}

void LiveInput::Received(const QByteArray& bytes) {
    if (!reception_) {
        return;
    }
    const std::int32_t before = loading_.BeaconCount();
    const std::string problem =
        reception_->Feed(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                   static_cast<std::size_t>(bytes.size())),
                         std::chrono::system_clock::now(), {});
    NoteRecording(problem);
    if (loading_.BeaconCount() != before) {
        hooks_.beaconsJoined(before);
    }
    ShowLiveStatus();
}

void LiveInput::NoteRecording(const std::string& problem) {
    if (!reception_->recordFailing()) {
        recordProblem_.clear();
    } else if (!problem.empty()) {
        recordProblem_ = QString::fromLocal8Bit(problem.c_str());
    }
}

void LiveInput::Lost(const QString& reason) {
    const std::int32_t before = loading_.BeaconCount();
    // The next connection starts a new stream: a frame cut off here is kept as it came.
    NoteRecording(reception_->EndOfConnection(std::chrono::system_clock::now(), {}));
    if (loading_.BeaconCount() != before) {
        hooks_.beaconsJoined(before);
    }
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(timing_.connection.retryAfter).count();
    connectionText_ = QStringLiteral("%1: %2, trying again every %3 s")
                          .arg(connection_->Server().Text(), reason)
                          .arg(std::max<long long>(1, seconds));
    ShowLiveStatus();
}

QString LiveInput::BeaconsText() const {
    QString text = QStringLiteral("%1 beacons").arg(loading_.BeaconCount());
    if (loading_.BeaconsNotStored() > 0) {
        text += QStringLiteral(" (store full at %1: %2 not stored)")
                    .arg(kStoreCapacity)
                    .arg(loading_.BeaconsNotStored());
    }
    return text;
}

void LiveInput::ShowLiveStatus() {
    // Short enough for the status line; a recording problem comes last, where a line too long
    // for its box is shown.
    QStringList parts{connectionText_, BeaconsText()};
    if (!recordProblem_.isEmpty()) {
        parts << QStringLiteral("NOT RECORDED: %1").arg(recordProblem_);
    } else if (const std::string* log = loading_.LastLog(); log && connection_->Connected()) {
        parts << QStringLiteral("recording to %1").arg(QFileInfo(PathText(*log)).fileName());
    }
    hooks_.showStatus(parts.join(QStringLiteral(" · ")));
}

void LiveInput::SetFollowing(bool on) {
    if (on == following_) {
        return;
    }
    if (!on) {
        StopFollowing(QString());
        return;
    }
    if (const LogOutcome* last = loading_.LastLogOutcome(); !last || !last->result.ok()) {
        hooks_.showStatus(QStringLiteral("Nothing to follow: open a log first"));
        const QSignalBlocker blocker(MnuFollow);
        MnuFollow->setChecked(false);
        return;
    }
    following_ = true;
    announce_ = true;
    followProblem_.clear();
    const QSignalBlocker blocker(MnuFollow);
    MnuFollow->setChecked(true);
    poll_->start(timing_.followPoll);
    ReadFollowed();
}

void LiveInput::StopFollowing(const QString& why) {
    following_ = false;
    poll_->stop();
    if (!watcher_->files().isEmpty()) {
        watcher_->removePaths(watcher_->files());
    }
    {
        const QSignalBlocker blocker(MnuFollow);
        MnuFollow->setChecked(false);
    }
    const std::string* log = loading_.LastLog();
    const QString shown = log ? Shown(*log) : QString();
    hooks_.showStatus(why.isEmpty() ? QStringLiteral("Stopped following %1").arg(shown)
                                    : QStringLiteral("Stopped following %1: %2").arg(shown, why));
}

void LiveInput::ReadFollowed() {
    readQueued_ = false;
    // While connected, the recorded log is read as it is written; while logs are opened, the
    // loading is theirs.
    if (!following_ || Active() || hooks_.busy()) {
        return;
    }
    const std::string* log = loading_.LastLog();
    if (log == nullptr) {
        return;
    }
    // A watcher lets go of a log that was replaced; and a new loading has another last log.
    const QString path = PathText(*log);
    if (watcher_->files() != QStringList{path}) {
        if (!watcher_->files().isEmpty()) {
            watcher_->removePaths(watcher_->files());
        }
        watcher_->addPath(path);
    }

    const std::int32_t before = loading_.BeaconCount();
    // Read on from where the log's reading stopped; a log that could not be opened is tried
    // again at the next look.
    if (!follower_ || (!follower_->ok() && !follower_->CutShort())) {
        follower_ = FollowLastLog(loading_);
    }
    const SliceRead read = follower_ ? follower_->ReadSlice(kFollowSlice, {}) : SliceRead{};
    if (loading_.BeaconCount() != before) {
        hooks_.beaconsJoined(before);
    }
    if (read.cutShort) {
        StopFollowing(QString::fromUtf8(kLogCutShort));
        return;
    }
    const QString problem =
        follower_ ? QString::fromLocal8Bit(follower_->error().c_str()) : QString();
    if (loading_.BeaconCount() != before || problem != followProblem_ || announce_) {
        announce_ = false;
        followProblem_ = problem;
        QString text = QStringLiteral("Following %1").arg(Shown(*log));
        text += problem.isEmpty() ? QStringLiteral(" · ") + BeaconsText()
                                  : QStringLiteral(": ") + problem;
        hooks_.showStatus(text);
    }
    if (read.more && !readQueued_) {
        readQueued_ = true;
        QTimer::singleShot(0, this, &LiveInput::ReadFollowed);
    }
}

}  // namespace hk
