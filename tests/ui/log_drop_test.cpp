/*
 * Drops file and folder URLs onto parts of the main window and checks which logs open, in what
 * order, and what the status line, position, grid and chart then show. FilesOf builds the mime
 * data; Drop routes it to the first widget upward that takes drops, sends the enter and drop
 * events there, and waits for the opening the drop began.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QChartView>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QUrl>
#include <filesystem>

#include "channel_chart.h"
#include "channel_grid.h"
#include "log_opening.h"
#include "window_fixture.h"

namespace hk::uitest {
namespace {

using LogDropTest = WindowTest;

std::unique_ptr<QMimeData> FilesOf(const QStringList& paths) {
    auto data = std::make_unique<QMimeData>();
    // Each path becomes a local file URL, in the order given.
    QList<QUrl> urls;
    for (const QString& path : paths) {
        urls.append(QUrl::fromLocalFile(path));
    }
    data->setUrls(urls);
    return data;
}

// A drag from the file manager let go over the widget; whether the window took it, once the
// opening it began has finished. As the window delivers drags, it goes to the first widget
// from there up that takes drops at all.
bool Drop(QWidget* over, const QMimeData& data) {
    QWidget* target = over;
    while (!target->acceptDrops() && !target->isWindow()) {
        target = target->parentWidget();
    }
    // Both events go to the target's centre.
    const QPointF place(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(place.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A refused enter means no drop is sent, as with a real drag.
    if (!enter.isAccepted()) {
        return false;
    }
    QDropEvent drop(place, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    // The opening begins once the drop has returned.
    QApplication::processEvents();
    // Waits on the form that owns the widget, so a drop on any child is waited on the same way.
    EXPECT_TRUE(WaitForOpening(*qobject_cast<Form1*>(over->window())));
    // Reports whether the drop was accepted, read after the opening has finished.
    return drop.isAccepted();
}

TEST_F(LogDropTest, TwoFilesAndAFolderOpenAsOneLoadingInTheDialogsOrder) {
    const QString b = Log("b.kss", NumberedLog(201, 2));
    const QString a = Log("a.kss", NumberedLog(101, 3));
    const QString c = Log("more/c.kss", NumberedLog(301, 1));
    Log("more/notes.txt", NumberedLog(401, 1));
    Log("more/deeper/d.kss", NumberedLog(501, 1));
    struct Case {
        const char* where;
        QWidget* target;
    };
    // The same drop goes to the window and to three child widgets, each of which must lead to the
    // same opening.
    const Case cases[] = {
        {"window", form.get()},
        {"value box", form->grid().Text1[3]},
        {"status line", form->ui().Text4},
        {"chart", form->chart().MSChart1->viewport()},
    };
    for (const Case& place : cases) {
        // b, the folder and a are dropped; a, b and then c open: the files sorted by name, with
        // the folder's .kss file but neither notes.txt nor the deeper folder.
        ASSERT_TRUE(Drop(place.target, *FilesOf({b, folder.PathOf("more"), a}))) << place.where;
        EXPECT_EQ(form->opening().SelectedFiles(), (QStringList{a, b, c})) << place.where;
        ASSERT_EQ(loading.BeaconCount(), 6) << place.where;
        const double rxCounts[] = {101, 102, 103, 201, 202, 301};
        for (int slot = 1; slot <= 6; ++slot) {
            EXPECT_EQ(loading.Beacons()[slot].Values[3], rxCounts[slot - 1]) << slot;
        }
        EXPECT_EQ(Status(), "3 logs read (6 beacons)");
        EXPECT_EQ(Position(), "#1 / 6");
        EXPECT_EQ(ValueText(3), "101");
        // No file chooser was asked.
        EXPECT_EQ(chooser->calls, 0);
    }
}

TEST_F(LogDropTest, ADroppedLogThatCannotBeReadIsPassedOverAndSaidSo) {
    const QString a = Log("a.kss", NumberedLog(1, 2));
    const QString missing = folder.PathOf("b.kss");
    const QString c = Log("c.kss", NumberedLog(11, 3));
    // The missing log is passed over; a and c still open in name order, so slot 5 is c's third
    // beacon, 13.
    ASSERT_TRUE(Drop(form.get(), *FilesOf({c, missing, a})));
    ASSERT_EQ(loading.BeaconCount(), 5);
    EXPECT_EQ(loading.Beacons()[5].Values[3], 13);
    EXPECT_EQ(Status(),
              "3 logs: 2 read (5 beacons); 1 not read: b.kss (no such file or directory)");
    EXPECT_EQ(Position(), "#1 / 5");
}

TEST_F(LogDropTest, AMissingLogDroppedAfterALoadingLeavesNothingOfItOnView) {
    OpenLogs({Log("pass.kss", NumberedLog(1, 106))});
    // Page down moves ten beacons on, from #1 to #11.
    QTest::keyClick(form->ui().HScroll1, Qt::Key_PageDown);
    ASSERT_EQ(Position(), "#11 / 106");
    const QString missing = folder.PathOf("gone.kss");

    // A drop that reads nothing clears the earlier loading entirely.
    ASSERT_TRUE(Drop(form.get(), *FilesOf({missing})));
    EXPECT_EQ(Status(), missing + " could not be read: No such file or directory");
    EXPECT_EQ(loading.BeaconCount(), 0);
    EXPECT_TRUE(Position().isEmpty());
    EXPECT_TRUE(ValueText(3).isEmpty());
    for (const QLabel* label : {form->ui().Label1, form->ui().Label5, form->ui().Label6}) {
        EXPECT_TRUE(label->text().isEmpty()) << label->objectName().toStdString();
    }
    EXPECT_EQ(form->chart().Rows(), 0);
}

TEST_F(LogDropTest, ADroppedFileWithoutKissFramesIsSaidToHaveNone) {
    const std::string words = "not a receive log\n";
    const QString notes = folder.Write("notes.kss", testkit::Bytes(words.begin(), words.end()));
    ASSERT_TRUE(Drop(form->grid().Text1[3], *FilesOf({notes})));
    // The path in the message uses the platform's native separators.
    EXPECT_EQ(Status(), "no KISS frames in " + QDir::toNativeSeparators(notes));
    EXPECT_EQ(loading.BeaconCount(), 0);
}

TEST_F(LogDropTest, WhatBringsNoLogIsRefused) {
    Log("empty/notes.txt", NumberedLog(1, 1));
    QMimeData text;
    text.setText("a.kss");
    // Plain text and a folder holding no .kss file are both refused, and no log is listed.
    EXPECT_FALSE(Drop(form.get(), text));
    EXPECT_FALSE(Drop(form.get(), *FilesOf({folder.PathOf("empty")})));
    EXPECT_TRUE(loading.Logs().empty());
}

}  // namespace
}  // namespace hk::uitest
