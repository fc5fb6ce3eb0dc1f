/*
 * Builds the Trends window: choosers for channel, sender group and span, a TrendChart and two text
 * lines, and turns each choice into a read of the archive on a thread of its own. A change of
 * choice, and a resize once it settles, go through Redraw. Redraw asks at once through AskForTrend
 * when no read is pending, and otherwise sets redrawWanted_, so that a stale answer is dropped and
 * the latest choice is asked for. A click on a bucket reads its beacons in OpenBucket; ShowLog
 * writes them to a new log file and hands it to hooks_.openLog. bucketOpened and drawn report how
 * each one ended.
 */
#include "trends_window.h"

#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <memory>

#include "archived_beacons.h"
#include "channel_table.h"
#include "display_text.h"
#include "loading.h"
#include "program_folders.h"
#include "sender_look.h"
#include "trend_chart.h"
#include "ui_colours.h"

namespace hk {

namespace {

struct SpanChoice {
    const char* shown;
    TrendSpan span;
};
// The Range chooser lists these in this order; each item carries its TrendSpan as data, so nothing
// depends on its position.
constexpr SpanChoice kSpanChoices[] = {{"Last day", TrendSpan::LastDay},
                                       {"Last week", TrendSpan::LastWeek},
                                       {"Last month", TrendSpan::LastMonth},
                                       {"All", TrendSpan::All},
                                       {"From … to …", TrendSpan::FromTo}};

const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The edit works in UTC, so the seconds it gives and takes match the UTC labels of the chart and
// the status line.
QDateTimeEdit* MakeUtcEdit(QWidget* parent, const char* name, const QDateTime& shown) {
    auto* edit = new QDateTimeEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setTimeSpec(Qt::UTC);
    edit->setDisplayFormat(kDateTimeFormat);
    edit->setDateTime(shown);
    edit->setCalendarPopup(true);
    return edit;
}

// The label is parented to the buddy's parent so that it sits in the same window; the buddy lets
// the label's & letter move focus to the chooser.
QLabel* BuddyLabel(const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text, buddy->parentWidget());
    label->setBuddy(buddy);
    return label;
}

}  // namespace

// The file name comes from the spacecraft and the bucket's start, with no colons in the time. When
// stem.kss exists, stem (2).kss, stem (3).kss and so on are tried until one is free.
QString NewLogPath(const QString& folder, const std::string& spacecraft,
                   archive::UnixSeconds start) {
    const QString stem = QStringLiteral("%1 %2").arg(
        QString::fromStdString(spacecraft), QDateTime::fromSecsSinceEpoch(start, Qt::UTC)
                                                .toString(QStringLiteral("yyyy-MM-dd HHmmss")));
    QString path = QDir(folder).filePath(stem + QStringLiteral(".kss"));
    for (int n = 2; QFile::exists(path); ++n) {
        path = QDir(folder).filePath(QStringLiteral("%1 (%2).kss").arg(stem).arg(n));
    }
    return path;
}

TrendsWindow::TrendsWindow(TrendsHooks hooks, QWidget* parent)
    : QWidget(parent, Qt::Window),
      hooks_(std::move(hooks)),
      thread_(new ArchiveThread(archive::ArchiveAccess::Read, this)) {
    setObjectName(QStringLiteral("TrendsWindow"));
    setWindowTitle(QStringLiteral("Trends"));
    BuildControls();
    resize(900, 560);
    // Resizes are gathered so that one redraw runs 250 ms after the last of them, since the number
    // of buckets depends on the plot's width.
    resized_.setSingleShot(true);
    resized_.setInterval(250);
    connect(&resized_, &QTimer::timeout, this, &TrendsWindow::Redraw);
}

void TrendsWindow::BuildControls() {
    channel_ = new QComboBox(this);
    channel_->setObjectName(QStringLiteral("TrendChannel"));
    // Each item's index in the combo is its index into kChannels, which AskForTrend and OpenBucket
    // rely on.
    for (const Channel& channel : kChannels) {
        QString caption = QString::fromLatin1(channel.caption.data(),
                                              static_cast<qsizetype>(channel.caption.size()));
        if (!channel.unit.empty()) {
            caption += QStringLiteral(" [%1]").arg(QString::fromLatin1(
                channel.unit.data(), static_cast<qsizetype>(channel.unit.size())));
        }
        channel_->addItem(caption);
    }
    spacecraft_ = new QComboBox(this);
    spacecraft_->setObjectName(QStringLiteral("TrendSpacecraft"));
    // A choice for each sender group, in its order, with the name the archive keeps it by.
    for (int group = 0; group < kSenderGroups; ++group) {
        const bool other = group == kOtherSenders;
        // The item text is the name shown and the data is the name the archive knows; the item's
        // index also picks the chart colour.
        spacecraft_->addItem(
            other ? QStringLiteral("Other senders") : SenderShownName(group),
            QString::fromLatin1(other ? archive::kOtherSpacecraft
                                      : kSpacecraft[static_cast<std::size_t>(group)].name));
    }
    span_ = new QComboBox(this);
    span_->setObjectName(QStringLiteral("TrendSpan"));
    for (const SpanChoice& choice : kSpanChoices) {
        span_->addItem(QString::fromUtf8(choice.shown), static_cast<int>(choice.span));
    }
    // An archive of older passes shows something at once; the user narrows it from there.
    span_->setCurrentIndex(span_->findData(static_cast<int>(TrendSpan::All)));
    for (QComboBox* chooser : {channel_, spacecraft_, span_}) {
        chooser->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    }
    // The From and To edits start on the last day, but stay disabled until "From … to …" is
    // chosen.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    from_ = MakeUtcEdit(this, "TrendFrom", now.addDays(-1));
    to_ = MakeUtcEdit(this, "TrendTo", now);
    chart_ = new TrendChart(this);
    chart_->setFocusPolicy(Qt::StrongFocus);
    hover_ = new QLabel(this);
    hover_->setObjectName(QStringLiteral("TrendHover"));
    hover_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("TrendStatus"));

    auto* choosers = new QHBoxLayout;
    choosers->addWidget(BuddyLabel(QStringLiteral("&Channel"), channel_));
    choosers->addWidget(channel_, 2);
    choosers->addWidget(BuddyLabel(QStringLiteral("S&pacecraft"), spacecraft_));
    choosers->addWidget(spacecraft_, 1);
    choosers->addWidget(BuddyLabel(QStringLiteral("&Range"), span_));
    choosers->addWidget(span_, 1);
    choosers->addWidget(BuddyLabel(QStringLiteral("&From"), from_));
    choosers->addWidget(from_);
    choosers->addWidget(BuddyLabel(QStringLiteral("&To"), to_));
    choosers->addWidget(to_);
    choosers->addWidget(new QLabel(QStringLiteral("UTC"), this));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choosers);
    layout->addWidget(chart_, 1);
    layout->addWidget(hover_);
    layout->addWidget(status_);
    setTabOrder(channel_, spacecraft_);
    setTabOrder(spacecraft_, span_);
    setTabOrder(span_, from_);
    setTabOrder(from_, to_);
    setTabOrder(to_, chart_);

    auto fromToShown = [this] {
        const bool chosen =
            static_cast<TrendSpan>(span_->currentData().toInt()) == TrendSpan::FromTo;
        from_->setEnabled(chosen);
        to_->setEnabled(chosen);
    };
    // Called once now, so the edits start in the right state, and again on each change of range.
    fromToShown();
    connect(span_, &QComboBox::currentIndexChanged, this, [this, fromToShown] {
        fromToShown();
        Redraw();
    });
    for (QComboBox* chooser : {channel_, spacecraft_}) {
        connect(chooser, &QComboBox::currentIndexChanged, this, &TrendsWindow::Redraw);
    }
    for (QDateTimeEdit* edit : {from_, to_}) {
        connect(edit, &QDateTimeEdit::dateTimeChanged, this, &TrendsWindow::Redraw);
    }
    // The chart's hover text goes straight into the label under it and is emptied when the pointer
    // leaves the buckets.
    connect(chart_, &TrendChart::hovered, hover_, &QLabel::setText);
    connect(chart_, &TrendChart::bucketClicked, this, &TrendsWindow::OpenBucket);
}

void TrendsWindow::ShowRangeInEdits(TrendRange range) {
    // The range drawn, not a new choice: no redraw.
    const QSignalBlocker fromBlocked(from_);
    const QSignalBlocker toBlocked(to_);
    from_->setDateTime(QDateTime::fromSecsSinceEpoch(range.from, Qt::UTC));
    to_->setDateTime(QDateTime::fromSecsSinceEpoch(range.to, Qt::UTC));
}

// The archive's name, kept as the chooser's item data, not the text shown.
std::string TrendsWindow::ChosenSpacecraft() const {
    return spacecraft_->currentData().toString().toStdString();
}

void TrendsWindow::Redraw() {
    // While a read is pending, the redraw is only remembered, and the answer to that read calls
    // AskForTrend.
    if (thread_->Pending() > 0) {
        redrawWanted_ = true;
        return;
    }
    AskForTrend();
}

void TrendsWindow::AskForTrend() {
    // Cleared first, so that a change made while this read runs asks again.
    redrawWanted_ = false;
    const int channel = channel_->currentIndex();
    const std::string spacecraft = ChosenSpacecraft();
    // As the main window's chart draws the sender.
    chart_->SetColour(SenderColour(std::max(0, spacecraft_->currentIndex())));
    const auto span = static_cast<TrendSpan>(span_->currentData().toInt());
    // FromTo takes its range from the edits; All gets none here and is dated inside the read; the
    // other spans end at the current time.
    std::optional<TrendRange> range =
        span == TrendSpan::FromTo
            ? std::optional(TrendRange{.from = from_->dateTime().toSecsSinceEpoch(),
                                       .to = to_->dateTime().toSecsSinceEpoch()})
            : RangeEndingAt(span, QDateTime::currentSecsSinceEpoch());
    // Only a From/To range can end before it begins; it is refused without asking the archive, and
    // the chart is cleared.
    if (range && range->to <= range->from) {
        status_->setText(QStringLiteral("The range ends before it begins"));
        chart_->Show({}, *range, {});
        emit drawn();
        return;
    }
    // Buckets are counted from the plot's current width, so a resize changes how finely the same
    // range is drawn.
    const int buckets = chart_->BucketsWanted();
    const Channel& shown = kChannels[static_cast<std::size_t>(channel)];
    const QString unit =
        QString::fromLatin1(shown.unit.data(), static_cast<qsizetype>(shown.unit.size()));
    struct Answer {
        std::optional<TrendRange> range;
        std::vector<archive::TrendBucket> buckets;
    };
    // Shared by both closures: the one given the store fills it, and the one given the error reads
    // it.
    auto answer = std::make_shared<Answer>(Answer{.range = range, .buckets = {}});
    const QString url = hooks_.settings().url;
    status_->setText(
        QStringLiteral("Reading the archive %1…")
            .arg(QString::fromStdString(archive::UrlWithoutPassword(url.toStdString()))));
    thread_->Run(
        url,
        [answer, channel, spacecraft, buckets](archive::ArchiveStore& store) {
            // With All, the range is first found as the spacecraft's first to last dated beacon;
            // when there is none, buckets stay empty.
            if (!answer->range) {
                answer->range = DatedRange(store, spacecraft);
            }
            if (answer->range) {
                answer->buckets = store.Trend(channel, spacecraft, answer->range->from,
                                              answer->range->to, buckets);
            }
        },
        [this, answer, unit, rangeOfSpan = span != TrendSpan::FromTo](const QString& error) {
            // A newer choice came in while this read ran, so this answer is dropped and the newer
            // choice is asked for.
            if (redrawWanted_) {
                AskForTrend();
                return;
            }
            // With no range at all, for example All for a spacecraft without dated beacons, an
            // empty chart is drawn over [0, 0).
            const TrendRange range = answer->range.value_or(TrendRange{});
            // The edits follow a range the window worked out for itself; with "From … to …" they
            // already hold the range drawn.
            if (answer->range && rangeOfSpan) {
                ShowRangeInEdits(range);
            }
            chart_->Show(std::move(answer->buckets), range, unit);
            // An error is reported before the empty-chart message, as a failed read also leaves no
            // buckets.
            if (!error.isEmpty()) {
                status_->setText(QStringLiteral("The archive could not be read: %1").arg(error));
            } else if (chart_->Buckets().empty()) {
                status_->setText(QStringLiteral("No values of this channel in this range"));
            } else {
                // The sum of the bucket counts, shown as the number of beacons in the range.
                std::uint64_t beacons = 0;
                for (const archive::TrendBucket& bucket : chart_->Buckets()) {
                    beacons += bucket.count;
                }
                status_->setText(
                    QStringLiteral("%1 to %2 UTC: %3 in %4; a click on a bucket opens its beacons")
                        .arg(UtcText(range.from), UtcText(range.to),
                             QString::fromStdString(Counted(beacons, "beacon", "beacons")),
                             QString::fromStdString(
                                 Counted(chart_->Buckets().size(), "bucket", "buckets"))));
            }
            emit drawn();
        });
}

void TrendsWindow::OpenBucket(const archive::TrendBucket& bucket) {
    const std::string spacecraft = ChosenSpacecraft();
    const int channel = channel_->currentIndex();
    auto beacons = std::make_shared<std::vector<archive::StoredBeacon>>();
    // A bucket from 100 to 160 asks for since 100 until 159, the seconds of its half-open range,
    // for the chosen spacecraft.
    const archive::BeaconFilter filter{
        .since = bucket.start, .until = bucket.end - 1, .spacecraft = spacecraft};
    status_->setText(QStringLiteral("Reading the beacons of %1 to %2 UTC…")
                         .arg(UtcText(bucket.start), UtcText(bucket.end)));
    thread_->Run(
        hooks_.settings().url,
        [beacons, filter](archive::ArchiveStore& store) {
            // The callback returns false once kStoreCapacity beacons are held.
            store.ReadBeacons(filter, [&beacons](const archive::StoredBeacon& beacon) {
                beacons->push_back(beacon);
                return beacons->size() < static_cast<std::size_t>(kStoreCapacity);
            });
        },
        [this, beacons, bucket, spacecraft, channel](const QString& error) {
            // On failure bucketOpened carries an empty path and the status text.
            if (!error.isEmpty()) {
                status_->setText(QStringLiteral("The archive could not be read: %1").arg(error));
                emit bucketOpened({}, status_->text());
                return;
            }
            ShowLog(*beacons, bucket, spacecraft, channel);
        });
}

void TrendsWindow::ShowLog(const std::vector<archive::StoredBeacon>& beacons,
                           const archive::TrendBucket& bucket, const std::string& spacecraft,
                           int channel) {
    const auto fail = [this](const QString& text) {
        status_->setText(text);
        emit bucketOpened({}, text);
    };
    // The log folder is made when missing; a non-empty text is the reason it could not be.
    if (const QString why = MakeFolder(hooks_.logFolder); !why.isEmpty()) {
        fail(why);
        return;
    }
    const QString path = NewLogPath(hooks_.logFolder, spacecraft, bucket.start);
    const std::vector<std::uint8_t> bytes = ReceiveLogOf(beacons);
    QFile file(path);
    // NewOnly: a file that appeared meanwhile is never written over.
    const bool made = file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    // A failed open, a short write and a failed flush all end the same way, with the file's own
    // error text.
    if (!made ||
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
        !file.flush()) {
        // The reason is read before remove, which can set an error of its own.
        const QString reason = file.errorString();
        if (made) {
            // Only the part of a log of our own making is taken away.
            file.remove();
        }
        fail(QStringLiteral("%1 could not be written: %2")
                 .arg(QDir::toNativeSeparators(path), reason));
        return;
    }
    // Closed so that the file is no longer held open here when its path is handed on.
    file.close();
    // A non-empty text from openLog means the log was refused; this is reported like a write
    // failure, and the written file stays.
    if (const QString refused = hooks_.openLog(path, channel); !refused.isEmpty()) {
        fail(refused);
        return;
    }
    status_->setText(QStringLiteral("%1 of %2 to %3 UTC opened from %4")
                         .arg(QString::fromStdString(Counted(beacons.size(), "beacon", "beacons")),
                              UtcText(bucket.start), UtcText(bucket.end),
                              QDir::toNativeSeparators(path)));
    emit bucketOpened(path, {});
}

void TrendsWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each showing draws afresh, so a window shown again reflects the archive as it is now.
    Redraw();
}

void TrendsWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A hidden window ignores resizes; showEvent draws it anyway.
    if (isVisible()) {
        resized_.start();
    }
}

}  // namespace hk
