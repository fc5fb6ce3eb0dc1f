/*
 * Adds the beacons of the open loading to the archive on an ArchiveThread with Add access, and
 * turns its progress and outcome into status text. AddLoading collects the loading's sources and
 * runs AddLoadingSources on the thread. Its progress callback posts ShowProgress to this object's
 * thread and returns whether to go on, which becomes false once the destructor sets the shared
 * stop flag. Finish runs as the done call: it reports the counts and any sources not read, or the
 * error, and then emits finished. running_ keeps a second add from starting while one runs.
 */
#include "loading_archiving.h"

#include <QFileInfo>
#include <QStringList>

#include "display_text.h"
#include "loading_sources.h"
#include "qt_texts.h"

namespace hk {

QString ShownArchiveUrl(const QString& url) {
    return QString::fromStdString(archive::UrlWithoutPassword(url.toStdString()));
}

QString AddedSummary(const archive::AddCounts& counts) {
    return QStringLiteral("%1 new, %2 already there").arg(counts.added).arg(counts.alreadyThere);
}

namespace {

// The system's reason within a running text: strerror's capital belongs to a sentence's start.
QString ReasonText(const std::string& error) {
    QString why = QString::fromLocal8Bit(error.c_str());
    // Only a capital followed by a lower-case letter is lowered: "No such file" becomes "no such
    // file", while "EOF" stays as it is.
    if (why.size() > 1 && why.at(0).isUpper() && why.at(1).isLower()) {
        why[0] = why.at(0).toLower();
    }
    return why;
}

QString HeldText(const archive::SourceNotRead& source) {
    return QStringLiteral("the %1 of its %2 the window holds")
        .arg(source.heldAdded)
        .arg(QString::fromStdString(Counted(source.beacons, "beacon", "beacons")));
}

// Decimal kilobytes with integer division: 25,600 bytes shows as 25 kB.
constexpr std::uint64_t kKilobyte = 1000;

}  // namespace

QString NotReadText(const archive::SourceNotRead& source) {
    // A source without a reason was not recorded to a log; the beacons the window holds for it
    // were added instead.
    if (source.why.empty()) {
        return QStringLiteral("%1 was not recorded to a log: %2 were added")
            .arg(FromLatin1(source.path), HeldText(source));
    }
    const QString name = QFileInfo(PathText(source.path)).fileName();
    if (!source.heldInstead) {
        return QStringLiteral("%1 could not be read to its end (%2)")
            .arg(name, ReasonText(source.why));
    }
    return QStringLiteral("%1 could not be read again (%2): %3 were added instead")
        .arg(name, ReasonText(source.why), HeldText(source));
}

LoadingArchiving::LoadingArchiving(const Loading& loading, ArchiveHooks hooks, QObject* parent)
    : QObject(parent),
      loading_(loading),
      hooks_(std::move(hooks)),
      thread_(new ArchiveThread(archive::ArchiveAccess::Add, this)) {}

// stop_ is shared with the running work, so the flag outlives this object and the next progress
// callback returns false.
LoadingArchiving::~LoadingArchiving() { *stop_ = true; }

void LoadingArchiving::AddLoading() {
    if (running_) {
        return;
    }
    // The sources are held by a shared pointer, so the work lambda keeps them alive after this
    // call returns.
    auto sources = std::make_shared<const std::vector<archive::LoadingSource>>(
        archive::SourcesOfLoading(loading_));
    if (sources->empty()) {
        hooks_.showStatus(QStringLiteral("The loading holds no beacons to add to the archive"));
        return;
    }
    const ArchiveSettings settings = hooks_.settings();
    running_ = true;
    url_ = settings.url;
    counts_ = {};
    hooks_.showStatus(
        QStringLiteral("Adding the loading to the archive %1…").arg(ShownArchiveUrl(url_)));
    // Shared between the work and done: it is filled on the thread and read in Finish, which the
    // thread posts only after the work returned.
    auto added = std::make_shared<archive::LoadingAdded>();
    thread_->Run(
        url_,
        [this, sources, added, stop = stop_,
         station = settings.station.toStdString()](archive::ArchiveStore& store) {
            *added = archive::AddLoadingSources(
                store, station, *sources, kBeaconsPerTransaction,
                [this, stop](const archive::LoadingAddingProgress& progress) {
                    // The progress is copied into the posted call, so ShowProgress runs on this
                    // object's thread with its own copy.
                    thread_->Post([this, progress] { ShowProgress(progress); });
                    return !*stop;
                });
        },
        [this, added](const QString& error) { Finish(error, *added); });
}

void LoadingArchiving::ShowProgress(const archive::LoadingAddingProgress& progress) {
    counts_ = progress.counts;
    const QString shown = ShownArchiveUrl(url_);
    // When no log bytes are known, only the counts are shown.
    if (progress.bytesTotal == 0) {
        hooks_.showStatus(
            QStringLiteral("Adding to the archive %1: %2").arg(shown, AddedSummary(counts_)));
        return;
    }
    hooks_.showStatus(QStringLiteral("Adding to the archive %1: %2 of %3 kB of the logs read (%4)")
                          .arg(shown)
                          .arg(progress.bytesRead / kKilobyte)
                          .arg(progress.bytesTotal / kKilobyte)
                          .arg(AddedSummary(counts_)));
}

void LoadingArchiving::Finish(const QString& error, const archive::LoadingAdded& added) {
    running_ = false;
    const QString shown = ShownArchiveUrl(url_);
    if (!error.isEmpty()) {
        // Transactions done before the error stand: the summary tells what they added.
        const QString text = QStringLiteral(
                                 "The loading could not be added to the archive %1: "
                                 "%2 (before that: %3)")
                                 .arg(shown, error, AddedSummary(counts_));
        hooks_.showStatus(text);
        hooks_.showError(QStringLiteral("Add Loading to Archive"), text);
        emit finished(false, text);
        return;
    }
    // On success the counts come from the final result rather than the last progress report.
    counts_ = added.counts;
    QStringList parts{
        QStringLiteral("Added to the archive %1: %2").arg(shown, AddedSummary(counts_))};
    for (const archive::SourceNotRead& source : added.notRead) {
        parts.append(NotReadText(source));
    }
    const QString summary = parts.join(QStringLiteral("; "));
    hooks_.showStatus(summary);
    emit finished(true, summary);
}

}  // namespace hk
