/*
 * Composes the status line shown once an opening ends. A single log gets one sentence about its
 * fate; several get a count of those read with the beacons found, followed by groups for logs
 * without frames, not read and not reached. Each log is classed from its reached flag, its failure
 * and its cancelled state, and beacons the store could not take are noted against its capacity.
 * Long groups name only the first few files and count the rest.
 */
#include "opening_summary.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "display_text.h"
#include "qt_texts.h"
#include "regular_file_text.h"

namespace hk {

namespace {

constexpr const char* kStopped = "stopped";

QString ShownPath(const LogOutcome& log) { return QDir::toNativeSeparators(PathText(log.path)); }

QString FileName(const LogOutcome& log) { return QFileInfo(PathText(log.path)).fileName(); }

QString NotStoredNote(std::int32_t notStored) {
    return QStringLiteral("%1 not stored: the store holds %2")
        .arg(QString::fromStdString(Counted(notStored, "beacon", "beacons")))
        .arg(kStoreCapacity);
}

// Why a log reached was not read in full, in the words of a running text.
QString Why(const ReadResult& result) {
    if (result.cancelled) {
        return QString::fromLatin1(kStopped);
    }
    if (!result.failure) {
        return {};
    }
    // A system's reason such as "No such file" becomes "no such file" inside "a.kss (no such
    // file)"; a word whose second letter is a capital, as in an acronym, stays as it is.
    QString why = QString::fromLocal8Bit(result.failure->text.c_str());
    // The system's reason begins with a capital meant for a sentence's start, not within one.
    if (result.failure->systemError != 0 && why.size() > 1 && why.at(0).isUpper() &&
        why.at(1).isLower()) {
        why[0] = why.at(0).toLower();
    }
    return why;
}

// Read to its end without finding a single frame: not a receive log, or an empty one.
bool NoFrames(const LogOutcome& log) {
    // A log that was stopped or failed is not counted here even if it yielded no frames.
    return log.reached && log.result.ok() && log.result.counts.frames == 0;
}

QString NoFramesIn(const QString& names) {
    return QStringLiteral("no KISS frames in %1").arg(names);
}

QString OneLog(const LogOutcome& log, std::int32_t notStored) {
    const QString path = ShownPath(log);
    // The order of checks matters: not reached first, then a file that is not regular before any
    // other failure, so that cause gets its own wording instead of the system text.
    if (!log.reached) {
        return QStringLiteral("%1 (not reached)").arg(path);
    }
    if (log.result.failure && log.result.failure->cause == Cause::NotRegularFile) {
        return QStringLiteral("%1 is not a regular file").arg(path);
    }
    if (log.result.failure) {
        return QStringLiteral("%1 could not be read: %2")
            .arg(path, QString::fromLocal8Bit(log.result.failure->text.c_str()));
    }
    if (log.result.cancelled) {
        return QStringLiteral("%1 (%2)").arg(path, QString::fromLatin1(kStopped));
    }
    if (NoFrames(log)) {
        return NoFramesIn(path);
    }
    // Only a log read in full mentions beacons not stored; for a single log the beacon count
    // itself is not shown.
    return notStored > 0 ? QStringLiteral("%1 (%2)").arg(path, NotStoredNote(notStored)) : path;
}

// "a.kss, b.kss, c.kss and 2 more": the first few named, the rest counted.
QString FewNamed(const QStringList& entries) {
    QString text = entries.mid(0, kLogsNamedInSummary).join(QStringLiteral(", "));
    // Past kLogsNamedInSummary entries the first that many are joined and the remainder counted: a
    // limit of 3 over five entries ends in " and 2 more".
    if (entries.size() > kLogsNamedInSummary) {
        text += QStringLiteral(" and %1 more").arg(entries.size() - kLogsNamedInSummary);
    }
    return text;
}

// "2 not read: a.kss (why), b.kss (why)".
QString Group(const QString& what, const QStringList& entries) {
    return QStringLiteral("%1 %2: %3").arg(entries.size()).arg(what, FewNamed(entries));
}

}  // namespace

QString OpeningSummary(std::span<const LogOutcome> logs, std::int32_t beaconsNotStored) {
    if (logs.empty()) {
        return {};
    }
    if (logs.size() == 1) {
        return OneLog(logs.front(), beaconsNotStored);
    }
    qsizetype read = 0;
    std::uint64_t beacons = 0;
    QStringList notRead;
    QStringList notReached;
    QStringList withoutFrames;
    for (const LogOutcome& log : logs) {
        beacons += log.result.counts.beacons;
        // A log without frames is both listed here and counted as read below, since NoFrames
        // requires a reached log with an ok result.
        if (NoFrames(log)) {
            withoutFrames.append(FileName(log));
        }
        if (!log.reached) {
            notReached.append(FileName(log));
        } else if (log.result.ok()) {
            ++read;
        } else {
            notRead.append(QStringLiteral("%1 (%2)").arg(FileName(log), Why(log.result)));
        }
    }
    // The beacon total sums over every log, including those not read in full.
    QString found = QString::fromStdString(Counted(beacons, "beacon", "beacons"));
    if (beaconsNotStored > 0) {
        found += QStringLiteral(", ") + NotStoredNote(beaconsNotStored);
    }
    const qsizetype total = std::ssize(logs);
    const QString noFrames =
        withoutFrames.isEmpty() ? QString() : NoFramesIn(FewNamed(withoutFrames));
    // With every log read the line is "4 logs read (…)", and any logs without frames follow after
    // a semicolon.
    if (read == total) {
        const QString all = QStringLiteral("%1 logs read (%2)").arg(total).arg(found);
        return noFrames.isEmpty() ? all : QStringLiteral("%1; %2").arg(all, noFrames);
    }
    QStringList parts;
    // The beacon count appears only when at least one log was read; otherwise the parts start with
    // the logs without frames or not read.
    if (read > 0) {
        parts.append(QStringLiteral("%1 read (%2)").arg(read).arg(found));
    }
    if (!noFrames.isEmpty()) {
        parts.append(noFrames);
    }
    if (!notRead.isEmpty()) {
        parts.append(Group(QStringLiteral("not read"), notRead));
    }
    if (!notReached.isEmpty()) {
        parts.append(Group(QStringLiteral("not reached"), notReached));
    }
    return QStringLiteral("%1 logs: %2").arg(total).arg(parts.join(QStringLiteral("; ")));
}

}  // namespace hk
