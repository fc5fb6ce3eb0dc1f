/*
 * Exercises sharing of received beacons with a telemetry server through the window: the File >
 * Sharing dialog, the status-bar Sharing indicator, and the File menu command that sends set-aside
 * frames again. The SharingTest fixture clears the stored settings and shortens connection,
 * polling and retry timings. Its helpers fill the dialog by keystrokes, connect to a local KISS
 * test server and compare each form a FormServer received with a beacon of the loading. Beacons
 * arrive from the KISS server or from a followed log; the tests then wait for the indicator text,
 * the count of forms and posts, and what is left on disk.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <chrono>
#include <fstream>
#include <memory>

#include "connect_dialog.h"
#include "form_server.h"
#include "hex_text.h"
#include "kiss_test_server.h"
#include "live_input.h"
#include "live_sharing.h"
#include "program_settings.h"
#include "qt_texts.h"
#include "sharing_dialog.h"
#include "sids_form.h"
#include "window_fixture.h"

namespace hk::uitest {
namespace {

using namespace std::chrono_literals;
using testkit::FormServer;

// Adds sharing helpers to WindowTest; every helper acts through widgets as a person would, so the
// dialog's checks and its saving run as they do in use.
class SharingTest : public WindowTest {
  protected:
    SharingTest() {
        // Clearing the stored settings first makes LoadSharing and the dialog start with sharing
        // off and empty fields in every test.
        QSettings(QStringLiteral("hkdecoder"), QStringLiteral("hkdecoder")).clear();
        // Short retry, status and poll periods keep every WaitUntil loop brief.
        form->live().SetTiming(
            {.connection = {.retryAfter = 100ms, .connectTimeout = 5s, .statusTurn = 50ms},
             .followPoll = 50ms});
        // A server that failed is tried again soon, so that the test need not wait long.
        form->sharing().SetRetrySchedule({.waits = {50ms, 100ms}});
    }
    // Disconnects, and rejects a dialog left open by a failed assertion, so neither a connection
    // nor a dialog outlives the test.
    ~SharingTest() override {
        form->live().Disconnect();
        if (SharingDialog* dialog = Dialog()) {
            dialog->reject();
        }
    }

    // What the status bar's Sharing indicator shows, then its details on hover.
    QString SharingShown() const {
        const auto* indicator = form->findChild<QLabel*>(QStringLiteral("IndicatorSharing"));
        // A missing or hidden indicator gives an empty string, which no expected prefix matches,
        // so a WaitUntil keeps waiting until it shows.
        return indicator != nullptr && indicator->isVisible()
                   ? indicator->text() + QStringLiteral("\n") + indicator->toolTip()
                   : QString();
    }

    // File > Sharing…, open (not yet answered).
    SharingDialog* OpenDialog() {
        form->MenuFileSharing->trigger();
        // Null when the menu action opened no visible dialog.
        SharingDialog* dialog = Dialog();
        if (dialog != nullptr) {
            // The offscreen platform leaves the window active: the dialog takes the keys, as
            // it does on a desktop.
            QApplication::setActiveWindow(dialog);
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        }
        return dialog;
    }
    // Returns the first visible SharingDialog child, or null; a dialog that was accepted or
    // rejected is hidden, so null also means the dialog closed.
    SharingDialog* Dialog() const {
        for (SharingDialog* dialog : form->findChildren<SharingDialog*>()) {
            if (dialog->isVisible()) {
                return dialog;
            }
        }
        return nullptr;
    }

    // Select-all then Delete clears the field before typing, so the field sees the same key events
    // as a user would send; an empty text leaves it empty.
    static void Retype(QLineEdit* line, const QString& text) {
        line->setFocus();
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Delete);
        QTest::keyClicks(line, text);
    }
    // Processing events after the click lets the dialog finish accepting or refusing before the
    // caller checks Dialog().
    static void ClickOk(SharingDialog* dialog) {
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QApplication::processEvents();
    }

    // Sharing enabled through the dialog, to url from DL1ABC, Perivane numbered only.
    void EnableSharing(const std::string& url, bool enabled = true) {
        SharingDialog* dialog = OpenDialog();
        ASSERT_NE(dialog, nullptr);
        // Left unchecked when enabled is false, so the settings are kept with sharing off.
        dialog->Enabled->setChecked(enabled);
        Retype(dialog->ServerUrl, QString::fromStdString(url));
        Retype(dialog->Station, QStringLiteral("DL1ABC"));
        Retype(dialog->LocatorText, QStringLiteral("50.1109,8.6821"));
        Retype(dialog->Norad.at("PERIVANE"), QStringLiteral("99001"));
        // Clearing VELMORRA's number leaves that craft unnumbered, so its beacons are not shared.
        Retype(dialog->Norad.at("VELMORRA"), QString());
        ClickOk(dialog);
        // When OK is refused the dialog stays visible, and its Problem text is printed to say why.
        ASSERT_EQ(Dialog(), nullptr) << dialog->Problem->text().toStdString();
    }

    // The connect dialog's record folder, under which the spool of frames waiting or set aside is
    // kept.
    QString RecordFolder() const { return folder.PathOf("records"); }

    // Fills the connect dialog with the local address, the test server's port and the record
    // folder; returns false when no dialog opened, live input never became active or the server
    // saw no client.
    bool Connected(KissTestServer& server) {
        form->live().MnuConnect->trigger();
        ConnectDialog* dialog = form->live().Dialog();
        if (dialog == nullptr) {
            return false;
        }
        Retype(dialog->HostText, QStringLiteral("127.0.0.1"));
        // The port is a spin box, so its inner line edit is retyped.
        Retype(dialog->PortBox->findChild<QLineEdit*>(), QString::number(server.Port()));
        Retype(dialog->RecordFolderText, RecordFolder());
        QTest::mouseClick(dialog->ConnectButton, Qt::LeftButton);
        return WaitUntil([&] { return form->live().Active(); }) && server.WaitForClient();
    }

    // The form the server should take for the beacon in this slot of the loading.
    void ExpectSharedAsReceived(const std::map<std::string, std::string>& shared, int slot) const {
        // Slot indexes the whole loading from 1, including beacons that are not shared.
        const BeaconRecord& beacon = loading.Beacons()[slot];
        EXPECT_EQ(shared.at("noradID"), "99001") << slot;
        EXPECT_EQ(shared.at("source"), "DL1ABC") << slot;
        // The timestamp comes from the beacon's RxText, and is "?" when none can be made from it.
        EXPECT_EQ(shared.at("timestamp"), SidsTimestamp(beacon.RxText).value_or("?")) << slot;
        EXPECT_EQ(shared.at("frame"), PayloadHex(beacon)) << slot;
        // The locator 50.1109,8.6821 becomes 50.1109N and 8.6821E.
        EXPECT_EQ(shared.at("latitude"), "50.1109N") << slot;
        EXPECT_EQ(shared.at("longitude"), "8.6821E") << slot;
    }
};

TEST_F(SharingTest, DialogIsUsableByKeysAlone) {
    SharingDialog* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    const struct {
        Qt::Key key;
        QWidget* reached;
    } mnemonics[] = {
        {Qt::Key_S, dialog->ServerUrl},
        {Qt::Key_T, dialog->Station},
        {Qt::Key_L, dialog->LocatorText},
        {Qt::Key_P, dialog->Norad.at("PERIVANE")},
        {Qt::Key_V, dialog->Norad.at("VELMORRA")},
    };
    for (const auto& mnemonic : mnemonics) {
        // Alt plus each letter must move focus to its field.
        QTest::keyClick(dialog, mnemonic.key, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), mnemonic.reached) << mnemonic.key;
    }
    // Alt+B turns sharing on from the keyboard, as a click does.
    ASSERT_FALSE(dialog->Enabled->isChecked());
    // Alt+B focuses and checks the box; the checked state is awaited rather than read at once.
    QTest::keyClick(dialog, Qt::Key_B, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), dialog->Enabled);
    EXPECT_TRUE(WaitUntil([&] { return dialog->Enabled->isChecked(); }));
    // Escape cancels.
    QTest::keyClick(dialog, Qt::Key_Escape);
    // Escape rejects the dialog, so LoadSharing still finds sharing off.
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_FALSE(LoadSharing().enabled);
}

TEST_F(SharingTest, DialogRefusesWhatCannotBeUsedWithTheReasonAndKeepsWhatCan) {
    const struct {
        const char* what;
        QString url;
        QString locator;
        QString norad;
        QString reason;
    } cases[] = {
        {"no scheme", "telemetry.example.org/x", "50,8", "99001",
         "begins with https:// or http://"},
        {"no host", "http:///x", "50,8", "99001", "names no host"},
        {"space", "http://example.org/a b", "50,8", "99001", "spaces or control characters"},
        {"latitude", "http://example.org/", "95,8", "99001", "a latitude is a number"},
        {"longitude", "http://example.org/", "50,east", "99001", "a longitude is a number"},
        {"no comma", "http://example.org/", "50.1", "99001", ""},
        {"norad zero", "http://example.org/", "50,8", "0", "NORAD number of PERIVANE"},
        {"norad text", "http://example.org/", "50,8", "12a", "NORAD number of PERIVANE"},
        {"norad huge", "http://example.org/", "50,8", "1000000000", "NORAD number of PERIVANE"},
    };
    // Each invalid case must keep the dialog open with a reason. The "no comma" case expects an
    // empty reason, which any text contains, so only a non-empty Problem is required there.
    for (const auto& c : cases) {
        SharingDialog* dialog = OpenDialog();
        ASSERT_NE(dialog, nullptr) << c.what;
        dialog->Enabled->setChecked(true);
        Retype(dialog->ServerUrl, c.url);
        Retype(dialog->Station, QStringLiteral("DL1ABC"));
        Retype(dialog->LocatorText, c.locator);
        Retype(dialog->Norad.at("PERIVANE"), c.norad);
        ClickOk(dialog);
        // Still open, saying why; nothing kept.
        ASSERT_EQ(Dialog(), dialog) << c.what;
        EXPECT_FALSE(dialog->Problem->text().isEmpty()) << c.what;
        EXPECT_TRUE(dialog->Problem->text().contains(c.reason))
            << c.what << ": " << dialog->Problem->text().toStdString();
        // A refused OK stores nothing.
        EXPECT_FALSE(LoadSharing().enabled) << c.what;
        // Rejecting and processing events clears this dialog, so the next OpenDialog does not find
        // a stale one.
        dialog->reject();
        QApplication::processEvents();
    }

    // Once valid, OK takes it; the dialog shows it again when opened next.
    EnableSharing("http://127.0.0.1:9/telemetry");
    // The NORAD map holds only PERIVANE, because VELMORRA's field was left empty.
    const SavedSharing saved = LoadSharing();
    EXPECT_TRUE(saved.enabled);
    EXPECT_EQ(saved.settings.serverUrl, "http://127.0.0.1:9/telemetry");
    EXPECT_EQ(saved.settings.station, "DL1ABC");
    EXPECT_EQ(saved.settings.norad, (decltype(saved.settings.norad){{"PERIVANE", 99001}}));
    SharingDialog* again = OpenDialog();
    ASSERT_NE(again, nullptr);
    // Reopening fills every field from the saved settings, including the locator as typed.
    EXPECT_TRUE(again->Enabled->isChecked());
    EXPECT_EQ(again->ServerUrl->text(), "http://127.0.0.1:9/telemetry");
    EXPECT_EQ(again->Station->text(), "DL1ABC");
    EXPECT_EQ(again->LocatorText->text(), "50.1109,8.6821");
    EXPECT_EQ(again->Norad.at("PERIVANE")->text(), "99001");
    EXPECT_EQ(again->Norad.at("VELMORRA")->text(), "");
}

TEST_F(SharingTest, EachBeaconReachesTheServerOnceAcrossAnOutage) {
    // Held by pointer so the server can be destroyed and started again on the same port.
    auto telemetry = std::make_unique<FormServer>();
    const int port = telemetry->port();
    EnableSharing(telemetry->Url());
    KissTestServer kiss;
    ASSERT_TRUE(Connected(kiss));

    // Perivane is numbered, Velmorra not: only Perivane's beacons go.
    testkit::LogBuilder first = NumberedLog(1, 2);
    // A third beacon, numbered 3, is sent as from QX0VLM; only two forms arrive, matching slots 1
    // and 2.
    first.TimeStamp(StampOf(3)).Beacon(NumberedBeacon(3, "QX0VLM"));
    kiss.Send(first.bytes());
    ASSERT_TRUE(WaitUntil([&] { return loading.BeaconCount() == 3; }));
    ASSERT_TRUE(telemetry->WaitForForms(2));
    ASSERT_TRUE(WaitUntil([&] { return SharingShown().startsWith("Sharing\nsharing: 2 sent"); }))
        << SharingShown().toStdString();
    const auto before = telemetry->Forms();
    ASSERT_EQ(before.size(), 2u);
    ExpectSharedAsReceived(before[0], 1);
    ExpectSharedAsReceived(before[1], 2);

    // The server goes down: the indicator says what waits and why; the status line stays the
    // connection's.
    telemetry.reset();
    kiss.Send(NumberedLog(4, 2).bytes());
    ASSERT_TRUE(WaitUntil([&] {
        const QString shown = SharingShown();
        return shown.startsWith("Sharing failing (2 waiting)\nsharing: 2 sent, 2 waiting") &&
               shown.contains("the server cannot be reached");
    })) << SharingShown().toStdString();
    // The failure shows only in the indicator; the status line says nothing about sharing.
    EXPECT_FALSE(Status().contains("sharing")) << Status().toStdString();

    // Back on the same port, it takes the waiting frames, and the next as it comes.
    telemetry = std::make_unique<FormServer>(port);
    ASSERT_EQ(telemetry->port(), port);
    ASSERT_TRUE(telemetry->WaitForForms(2));
    kiss.Send(NumberedLog(6, 1).bytes());
    ASSERT_TRUE(telemetry->WaitForForms(3));
    ASSERT_TRUE(WaitUntil([&] { return SharingShown().startsWith("Sharing\nsharing: 5 sent"); }))
        << SharingShown().toStdString();
    const auto forms = telemetry->Forms();
    ASSERT_EQ(forms.size(), 3u);
    ASSERT_EQ(loading.BeaconCount(), 6);
    // The three forms are the two waiting beacons and the new one, in the order received, slots 4
    // to 6.
    for (int i = 0; i < 3; ++i) {
        ExpectSharedAsReceived(forms[i], 4 + i);
    }
    // Three posts for three forms: no frame was sent twice.
    EXPECT_EQ(telemetry->Posts(), 3);
}

// A server at an address that refuses a pass is mended: File > Send Set-Aside Frames Again
// sends the pass once; the indicator tells why they were set aside, the status line how many
// go again.
TEST_F(SharingTest, SetAsideFramesAreSentAgainFromTheFileMenu) {
    FormServer telemetry;
    // The next two posts are answered 404; the indicator quotes only the first line of the answer.
    telemetry.AnswerNext({404, 404}, {}, "no such station\nsee /help\n");
    EnableSharing(telemetry.Url());
    QAction* again = form->MenuFileSendSetAsideAgain;
    // Nothing is set aside yet, so the command starts disabled.
    EXPECT_FALSE(again->isEnabled());
    QStringList shown;
    const QObject watching;  // ends the watch before shown goes
    // Collects every text Text4 takes, so a notice that is soon replaced is still found later.
    QObject::connect(form->ui().Text4, &QLineEdit::textChanged, &watching,
                     [&](const QString& text) { shown << text; });
    KissTestServer kiss;
    ASSERT_TRUE(Connected(kiss));
    kiss.Send(NumberedLog(1, 2).bytes());
    ASSERT_TRUE(WaitUntil([&] {
        const QString shown = SharingShown();
        return shown.startsWith(
            "Sharing (2 set aside)\nsharing: 0 sent, 2 set aside (the server answered 404 Not "
            "Found: no such station)");
    })) << SharingShown().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return again->isEnabled(); }));
    // The tooltip names how many frames were refused and the rejected log under the record
    // folder's spool.
    EXPECT_EQ(again->toolTip(), QStringLiteral("2 frames the server refused are set aside in "
                                               "%1/sids-spool/rejected.log.")
                                    .arg(RecordFolder()));
    // The server keeps no form it answered with 404.
    EXPECT_TRUE(telemetry.Forms().empty());

    // From the keyboard, as a person would: Alt+F, then the item's letter.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keySequence(form.get(), QKeySequence(QStringLiteral("Alt+F")));
    ASSERT_TRUE(form->ui().MnuFile->isVisible());
    // G picks Send Set-Aside Frames Again in the open File menu.
    QTest::keyClick(form->ui().MnuFile, Qt::Key_G);
    ASSERT_TRUE(telemetry.WaitForForms(2));
    ASSERT_TRUE(WaitUntil([&] { return SharingShown().startsWith("Sharing\nsharing: 2 sent\n"); }))
        << SharingShown().toStdString();
    // The notice of the command is the status line's, told once the sharing is looked at.
    EXPECT_TRUE(WaitUntil([&] {
        return shown.contains("sharing: 2 frames set aside are queued to be sent again");
    })) << shown.join('\n').toStdString();
    // With nothing left set aside, the command is disabled again.
    EXPECT_TRUE(WaitUntil([&] { return !again->isEnabled(); }));
    const auto forms = telemetry.Forms();
    ASSERT_EQ(forms.size(), 2u);
    ExpectSharedAsReceived(forms[0], 1);
    ExpectSharedAsReceived(forms[1], 2);
    // Four posts: the two refused first and the two sent again.
    EXPECT_EQ(telemetry.Posts(), 4);
}

// A followed log is shared as a server's frames are: each beacon appended goes once.
TEST_F(SharingTest, BeaconsOfAFollowedLogAreSharedAsTheyArrive) {
    FormServer telemetry;
    EnableSharing(telemetry.Url());
    // The log starts with beacon 1, which is loaded on opening.
    const QString log = folder.Write("pass.kss", NumberedLog(1, 1).bytes());
    OpenLogs({log});
    // Following is turned on after the first read, so only beacons appended later are shared.
    form->live().SetFollowing(true);
    const testkit::Bytes more = NumberedLog(2, 2).bytes();
    // Appends beacons 2 and 3 to the end of the file in binary mode.
    std::ofstream(PathBytes(log), std::ios::binary | std::ios::app)
        .write(reinterpret_cast<const char*>(more.data()),
               static_cast<std::streamsize>(more.size()));
    ASSERT_TRUE(WaitUntil([&] { return loading.BeaconCount() == 3; }));
    ASSERT_TRUE(telemetry.WaitForForms(2));
    const auto forms = telemetry.Forms();
    ASSERT_EQ(forms.size(), 2u);
    // The appended beacons are slots 2 and 3; beacon 1 is never sent.
    ExpectSharedAsReceived(forms[0], 2);
    ExpectSharedAsReceived(forms[1], 3);
    // Following is stopped before the fixture ends.
    form->live().SetFollowing(false);
}

TEST_F(SharingTest, NothingIsSentWhileSharingIsOff) {
    FormServer telemetry;
    // The settings are saved with the box unchecked.
    EnableSharing(telemetry.Url(), false);
    KissTestServer kiss;
    ASSERT_TRUE(Connected(kiss));
    kiss.Send(NumberedLog(1, 3).bytes());
    ASSERT_TRUE(WaitUntil([&] { return loading.BeaconCount() == 3; }));
    // Disconnecting after all three beacons loaded gives sharing every chance to have sent
    // something.
    form->live().Disconnect();
    // No post at all reached the server.
    EXPECT_EQ(telemetry.Posts(), 0);
    EXPECT_FALSE(Status().contains("sharing")) << Status().toStdString();
    // No spool is made either: nothing is kept to be sent later.
    EXPECT_FALSE(QDir(RecordFolder() + "/sids-spool").exists());
}

}  // namespace
}  // namespace hk::uitest
