/*
 * Checks where the program finds its settings and where it saves pictures, for a user whose
 * configuration home and Pictures folder are redirected into a temporary folder. SetUp points
 * XDG_CONFIG_HOME at that folder and writes a user-dirs.dirs that names a Pictures folder.
 * TearDown puts the variable back as it was. One test runs StartUp against conf.ini files placed
 * beside the program and in the user's configuration folder. A second runs it against program
 * folders that cannot take pictures, and a third checks the remembered folder of the last opened
 * logs.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "form1.h"
#include "program_settings.h"
#include "saving_commands.h"
#include "start_up.h"
#include "user_folders.h"
#include "window_fixture.h"

namespace hk {
namespace {

namespace fs = std::filesystem;

// A user whose configuration and Pictures folders lie in a temporary folder.
class UserFoldersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = qgetenv("XDG_CONFIG_HOME");
        // qgetenv gives an empty array both for an unset variable and for an empty one, so whether
        // it was set is kept separately; that lets TearDown unset it rather than set it empty.
        hadConfigHome_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        fs::create_directories(ConfigFolder());
        qputenv("XDG_CONFIG_HOME",
                QFile::encodeName(QString::fromStdString((user_.path() / "config").string())));
        std::ofstream(user_.path() / "config" / "user-dirs.dirs")
            << "XDG_PICTURES_DIR=\"" << PicturesFolder() << "\"\n";
    }
    void TearDown() override {
        if (hadConfigHome_) {
            qputenv("XDG_CONFIG_HOME", saved_);
        } else {
            qunsetenv("XDG_CONFIG_HOME");
        }
    }
    fs::path ConfigFolder() const { return user_.path() / "config" / "hkdecoder"; }
    std::string PicturesFolder() const { return (user_.path() / "Bilder").string(); }

    uitest::TempFolder user_;

  private:
    QByteArray saved_;
    bool hadConfigHome_ = false;
};

TEST_F(UserFoldersTest, ConfIniBesideTheProgramComesFirstThenTheUsersOwn) {
    struct Case {
        const char* label;
        std::optional<const char*> besideProgram = std::nullopt;
        std::optional<const char*> userConfig = std::nullopt;
        bool buttonShown = true;
        std::optional<std::string> imageFolder = std::nullopt;  // empty: the program folder
    };
    // The last case shows the precedence. A conf.ini beside the program wins even when empty, so
    // the user's SCREENSHOT = NO and IMAGE_PATH are ignored: the button stays and pictures go to
    // the program folder.
    const Case cases[] = {
        {.label = "neither", .buttonShown = true},
        {.label = "beside the program only",
         .besideProgram = "SCREENSHOT = NO\n",
         .buttonShown = false},
        {.label = "the user's only",
         .userConfig = "IMAGE_PATH = /srv/shots/\nSCREENSHOT = NO\n",
         .buttonShown = false,
         .imageFolder = "/srv/shots/"},
        {.label = "both: the one beside the program, even empty",
         .besideProgram = "",
         .userConfig = "IMAGE_PATH = /srv/shots/\nSCREENSHOT = NO\n",
         .buttonShown = true},
    };
    for (const Case& c : cases) {
        const uitest::TempFolder program;
        // Each case starts without a user conf.ini, so one left by an earlier case cannot leak in;
        // the program folder is also fresh for each case.
        fs::remove(ConfigFolder() / "conf.ini");
        if (c.besideProgram) {
            std::ofstream(program.path() / "conf.ini") << *c.besideProgram;
        }
        if (c.userConfig) {
            std::ofstream(ConfigFolder() / "conf.ini") << *c.userConfig;
        }
        Loading loading;
        Form1 form(loading);
        const QString folder = QFile::decodeName(program.path().c_str());
        StartUp(form, folder);
        // A child widget reports isVisible only once its window is shown, so show has to come
        // before the check.
        form.show();

        EXPECT_EQ(form.ui().Command1->isVisible(), c.buttonShown) << c.label;
        // Without an IMAGE_PATH the image folder is the program folder with a trailing slash; for
        // example, /tmp/x becomes /tmp/x/.
        EXPECT_EQ(form.saving().ImageFolder(),
                  c.imageFolder.value_or(program.path().string() + "/"))
            << c.label;
    }
}

TEST_F(UserFoldersTest, PicturesGoToThePicturesFolderWhenTheProgramFolderCannotBeWritten) {
    const uitest::TempFolder program;
    const fs::path readOnly = program.path() / "read-only";
    fs::create_directory(readOnly);
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    struct Case {
        fs::path programFolder;
        std::string expected;
    };
    // A writable program folder keeps pictures there. A folder that does not exist and a path that
    // is a plain file both send them to the user's Pictures folder.
    std::vector<Case> cases = {
        {.programFolder = program.path(), .expected = program.path().string() + "/"},
        {.programFolder = program.path() / "gone", .expected = PicturesFolder() + "/"},
        {.programFolder = program.path() / "file", .expected = PicturesFolder() + "/"},
    };
    std::ofstream(program.path() / "file") << "not a folder";
    // The superuser may write anywhere, so a folder without write bits is writable to it.
    if (access(readOnly.c_str(), W_OK) != 0) {
        cases.push_back({.programFolder = readOnly, .expected = PicturesFolder() + "/"});
    }
    for (const Case& c : cases) {
        const QString folder = QFile::decodeName(c.programFolder.c_str());
        // The helper on its own and the window after StartUp must agree on the same folder.
        EXPECT_EQ(QFile::encodeName(DefaultImageFolder(folder)).toStdString(), c.expected)
            << c.programFolder;

        Loading loading;
        Form1 form(loading);
        StartUp(form, folder);
        EXPECT_EQ(form.saving().ImageFolder(), c.expected) << c.programFolder;
    }
    fs::permissions(readOnly, fs::perms::owner_all);
}

TEST_F(UserFoldersTest, TheOpenDialogStartsInTheFolderLogsWereLastChosenFrom) {
    // Nothing has been remembered yet in the fresh configuration folder, so there is no folder to
    // start in.
    EXPECT_EQ(LastLogFolder(), "");
    const fs::path passes = user_.path() / "passes";
    fs::create_directories(passes);
    // Of two logs from different folders, the test expects the first log's folder to be
    // remembered, not the second's.
    RememberLogFolder({QString::fromStdString((passes / "b.kss").string()),
                       QString::fromStdString((user_.path() / "a.kss").string())});
    EXPECT_EQ(LastLogFolder(), QString::fromStdString(passes.string()));
    // A folder gone since is no place to start.
    fs::remove_all(passes);
    EXPECT_EQ(LastLogFolder(), "");
}

}  // namespace
}  // namespace hk
