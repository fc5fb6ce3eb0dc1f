/*
 * Checks that StartUp sets up a freshly built Form1 from a program folder. A conf.ini there, or
 * none, decides whether the screenshot button shows and which image folder saving reports. StartUp
 * also fills the grid's captions and units and empties a loading read beforehand. Each case gets
 * its own temporary folder, Loading and Form1, so nothing carries over between cases.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <fstream>
#include <optional>

#include "channel_grid.h"
#include "form1.h"
#include "kiss_reader.h"
#include "qt_texts.h"
#include "saving_commands.h"
#include "start_up.h"
#include "window_fixture.h"

namespace hk {
namespace {

TEST(StartUp, ConfIniInTheProgramFolderSetsTheImageFolderAndTheScreenshotButton) {
    struct Case {
        std::optional<const char*> confIni;  // empty: no file at all
        bool buttonShown;
        std::optional<std::string> imageFolder;  // empty: the program folder and "/"
    };
    // An empty SCREENSHOT value hides the button just as NO does, while a missing or empty file
    // keeps it shown.
    const Case cases[] = {
        {.confIni = std::nullopt, .buttonShown = true, .imageFolder = std::nullopt},
        {.confIni = "", .buttonShown = true, .imageFolder = std::nullopt},
        {.confIni = "screenshot = yes\r\n", .buttonShown = true, .imageFolder = std::nullopt},
        {.confIni = "SCREENSHOT=NO\r\n", .buttonShown = false, .imageFolder = std::nullopt},
        {.confIni = "IMAGE_PATH = /home/User/Shots/\r\nSCREENSHOT=\r\n",
         .buttonShown = false,
         .imageFolder = "/home/User/Shots/"},
    };
    for (const Case& c : cases) {
        const uitest::TempFolder program;
        if (c.confIni) {
            // Binary mode writes the "\r\n" endings byte for byte, so no platform changes them
            // before StartUp reads the file.
            std::ofstream(program.path() / "conf.ini", std::ios::binary) << *c.confIni;
        }
        Loading loading;
        Form1 form(loading);
        const QString folder = QFile::decodeName(program.path().c_str());
        StartUp(form, folder);
        // The form is shown only after StartUp, because isVisible stays false for any child of a
        // hidden window.
        form.show();

        const std::string label = c.confIni ? *c.confIni : "no conf.ini";
        EXPECT_EQ(form.ui().Command1->isVisible(), c.buttonShown) << label;
        // Without IMAGE_PATH the expected folder is the program folder's bytes plus a slash, so a
        // folder /tmp/abc expects "/tmp/abc/".
        const std::string expectedFolder =
            c.imageFolder.value_or(QFile::encodeName(folder + "/").toStdString());
        EXPECT_EQ(form.saving().ImageFolder(), expectedFolder) << label;
    }
}

TEST(StartUp, FillsCaptionsAndOnlyTheUnitsThatExist) {
    const uitest::TempFolder program;
    Loading loading;
    // Seven beacons are read before the form exists, so the later count of zero shows that StartUp
    // itself emptied the loading.
    const QString log = program.Write("earlier.kss", uitest::NumberedLog(1, 7).bytes());
    ReadKissLog(loading, PathBytes(log));
    ASSERT_EQ(loading.BeaconCount(), 7);
    Form1 form(loading);
    StartUp(form, QFile::decodeName(program.path().c_str()));

    EXPECT_EQ(loading.BeaconCount(), 0);
    struct Case {
        int channel;
        const char* caption;
        const char* unit;
    };
    // Channels 27 and 28 share the caption "EPS2 GND" but only 28 has a unit, so an empty unit
    // label means that channel has none.
    const Case cases[] = {
        {.channel = 0, .caption = "Phase", .unit = ""},
        {.channel = 3, .caption = "RXCount", .unit = ""},
        {.channel = 4, .caption = "CDH 1.5V", .unit = "V"},
        {.channel = 27, .caption = "EPS2 GND", .unit = ""},
        {.channel = 28, .caption = "EPS2 GND", .unit = "V"},
        {.channel = 31, .caption = "SP1 D1", .unit = "mA"},
        {.channel = 49, .caption = "SP3D1", .unit = "mA"},
        {.channel = 95, .caption = "MSP340 Temp (raw)", .unit = ""},
        {.channel = 101, .caption = "Bytes TX", .unit = ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(form.grid().Option1[c.channel]->text(), c.caption) << c.channel;
        EXPECT_EQ(form.grid().Label2[c.channel]->text(), c.unit) << c.channel;
    }
}

}  // namespace
}  // namespace hk
