#include "loading_archiving.h"

#include <algorithm>
#include <memory>

#include "archived_beacons.h"
#include "display_text.h"

namespace hk {

QString ShownArchiveUrl(const QString& url) {
    return QString::fromStdString(archive::UrlWithoutPassword(url.toStdString()));
}

QString AddedSummary(const archive::AddCounts& counts) {
    return QStringLiteral("%1 new, %2 already there").arg(counts.added).arg(counts.alreadyThere);
}

namespace {

// The batches cut into transactions of at most `most` beacons, each still under its log.
std::vector<archive::BeaconBatch> InTransactions(std::vector<archive::BeaconBatch> batches,
                                                 std::size_t most) {
    std::vector<archive::BeaconBatch> pieces;
    for (archive::BeaconBatch& batch : batches) {
        for (std::size_t first = 0; first < batch.beacons.size(); first += most) {
            const std::size_t end = std::min(batch.beacons.size(), first + most);
            archive::BeaconBatch piece{
                .station = batch.station, .source = batch.source, .beacons = {}};
            piece.beacons.assign(std::make_move_iterator(batch.beacons.begin() + first),
                                 std::make_move_iterator(batch.beacons.begin() + end));
            pieces.push_back(std::move(piece));
        }
    }
    return pieces;
}

}  // namespace

LoadingArchiving::LoadingArchiving(const Loading& loading, ArchiveHooks hooks, QObject* parent)
    : QObject(parent),
      loading_(loading),
      hooks_(std::move(hooks)),
      thread_(new ArchiveThread(archive::ArchiveAccess::Add, this)) {}

void LoadingArchiving::AddLoading() {
    if (running_) {
        return;
    }
    const ArchiveSettings settings = hooks_.settings();
    auto pieces = std::make_shared<const std::vector<archive::BeaconBatch>>(InTransactions(
        BatchesOfLoading(loading_, settings.station.toStdString()), kBeaconsPerTransaction));
    if (pieces->empty()) {
        hooks_.showStatus(QStringLiteral("The loading holds no beacons to add to the archive"));
        return;
    }
    std::size_t total = 0;
    for (const archive::BeaconBatch& piece : *pieces) {
        total += piece.beacons.size();
    }
    running_ = true;
    url_ = settings.url;
    counts_ = {};
    hooks_.showStatus(QStringLiteral("Adding %1 to the archive %2…")
                          .arg(QString::fromStdString(Counted(total, "beacon", "beacons")),
                               ShownArchiveUrl(url_)));
    thread_->Run(
        url_,
        [this, pieces, total](archive::ArchiveStore& store) {
            std::size_t done = 0;
            for (const archive::BeaconBatch& piece : *pieces) {
                const archive::AddCounts added = store.AddBeacons(piece);
                done += piece.beacons.size();
                thread_->Post([this, added, done, total] {
                    counts_ += added;
                    hooks_.showStatus(QStringLiteral("Adding to the archive %1: %2 of %3 (%4)")
                                          .arg(ShownArchiveUrl(url_))
                                          .arg(done)
                                          .arg(total)
                                          .arg(AddedSummary(counts_)));
                });
            }
        },
        [this](const QString& error) { Finish(error); });
}

void LoadingArchiving::Finish(const QString& error) {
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
    const QString summary =
        QStringLiteral("Added to the archive %1: %2").arg(shown, AddedSummary(counts_));
    hooks_.showStatus(summary);
    emit finished(true, summary);
}

}  // namespace hk
