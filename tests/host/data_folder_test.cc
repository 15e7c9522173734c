/*
 * Lays out installations and portable folders below a temporary folder and checks which data
 * folder the host picks, how it is filled and which settings file a plug-in gets. The fixture
 * points the environment into the temporary folder, so the expected paths are known and the real
 * user's data stays out of it. Choosing a folder only decides; preparing it is the separate step
 * that creates and copies. Tests that need other variables put a further ScopedEnv on top, which
 * restores the fixture's value when its scope ends.
 */
#include "host/data_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/data_folders.h"
#include "platform/platform.h"
#include "tests/platform/temp_folder.h"

namespace zv::host {
namespace {

namespace fs = std::filesystem;

const std::string kSep(1, plat::kPathSeparator);

// Sets (or, with nullopt, removes) an environment variable for one scope.
class ScopedEnv {
 public:
  // The old value is copied into a string before Set, because changing the environment may
  // invalidate the pointer from getenv. The name is kept as a pointer only, so it has to outlive
  // the object, as a literal does.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value);
  }
  ~ScopedEnv() { Set(old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void Set(const std::optional<std::string>& value) {
#ifdef _WIN32
    _putenv_s(name_, value ? value->c_str() : "");
#else
    if (value) {
      setenv(name_, value->c_str(), 1);
    } else {
      unsetenv(name_);
    }
#endif
  }
  const char* name_;
  // Without a value the variable was not set before, and the destructor removes it again instead
  // of leaving it empty.
  std::optional<std::string> old_;
};

// Creates the parent folders, so callers can name any depth. Binary mode keeps "\n" as it is on
// Windows, and the temporary stream is closed at the end of the statement, so the next line
// already finds the text on disk.
void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string, so a comparison with real content fails.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Where the host's files are, by layout; the user's folder named by the
// environment of each platform.
class DataFolderTest : public ::testing::Test, public plat::TempFolder {
 protected:
  // TempFolder is a base class and is ready before the members, which is why their initialisers
  // may call Folder(). XDG_DATA_HOME is removed so that a value set on the machine cannot lead
  // away from the folder expected in user_.
  DataFolderTest()
      : TempFolder("zv_data_folder_"),
#ifdef _WIN32
        user_(Folder() + "\\local\\Zarvelon\\"),
        local_("LOCALAPPDATA", Folder() + "\\local"),
        xdg_("XDG_DATA_HOME", std::nullopt),
        home_("HOME", std::nullopt)
#else
        user_(Folder() + "/home/.local/share/zarvelon/"),
        local_("LOCALAPPDATA", std::nullopt),
        xdg_("XDG_DATA_HOME", std::nullopt),
        home_("HOME", Folder() + "/home")
#endif
  {
  }

  // An installation: the host in bin/ beside share/zarvelon (Linux), or
  // beside its Defaults folder (Windows).
  std::string MakeInstallation() {
#ifdef _WIN32
    const fs::path host = root() / "Program Files" / "Zarvelon";
    shipped_ = host / "Defaults";
#else
    const fs::path host = root() / "usr" / "bin";
    shipped_ = root() / "usr" / "share" / "zarvelon";
#endif
    fs::create_directories(host);
    // One file at the top and one in a subfolder, so seeding is tested below the first level too.
    Write(shipped_ / "Zarvelon_TTUSB20.ini", "[receiver]\nbackend=simulated\n");
    Write(shipped_ / "Satellites" / "Astra.ini", "[SATTYPE]\n");
    return host.string() + kSep;
  }

  std::string user_;
  fs::path shipped_;
  ScopedEnv local_, xdg_, home_;
};

// The installation's host folder is writable here as well, yet the user's folder is chosen:
// shipped defaults count for more than being able to write. The "gone" folder is never created,
// which makes it unwritable whatever rights the test runs with.
TEST_F(DataFolderTest, BesideAWritableHostElseInTheUsersFolder) {
  const std::string plain = Folder() + kSep + "portable" + kSep;
  fs::create_directories(plain);
  const std::string missing = Folder() + kSep + "gone" + kSep;
  const std::string installed = MakeInstallation();
  struct Case {
    const char* what;
    std::string host;
    std::string folder;
    bool beside;
    bool shipped;
  };
  const Case cases[] = {
      {"a writable folder of its own", plain, plain, true, false},
      {"a folder that cannot be written", missing, user_, false, false},
      {"an installation", installed, user_, false, true},
  };
  for (const Case& c : cases) {
    const DataFolder choice = ChooseDataFolder(c.host);
    EXPECT_EQ(choice.path, c.folder) << c.what;
    EXPECT_EQ(choice.beside_host, c.beside) << c.what;
    EXPECT_EQ(choice.shipped.empty(), !c.shipped) << c.what;
    if (c.shipped) {
      // The choice holds a resolved path, so the expected one is resolved too, in case the
      // temporary folder is reached through a link. Appending "" adds the closing separator.
      EXPECT_EQ(fs::path(choice.shipped), fs::weakly_canonical(shipped_) / "") << c.what;
    }
    EXPECT_EQ(DataFolderKind(choice), std::string(c.beside ? "beside the host" : "the user's folder"));
  }
  // Choosing makes nothing: no probe left behind, no user folder yet.
  EXPECT_TRUE(fs::is_empty(plain));
  EXPECT_FALSE(fs::exists(user_));
}

#ifndef _WIN32
TEST_F(DataFolderTest, TheUsersFolderFollowsTheBaseDirectoryVariables) {
  struct Case {
    std::optional<std::string> xdg;
    std::optional<std::string> home;
    std::string folder;  // empty: none
  };
  // A closing slash in XDG_DATA_HOME is not doubled, and an absolute value is enough without HOME.
  // A relative one is ignored and HOME decides, and with neither variable the result is empty and
  // the error is set.
  const Case cases[] = {
      {Folder() + "/xdg", Folder() + "/home", Folder() + "/xdg/zarvelon/"},
      {Folder() + "/xdg/", std::nullopt, Folder() + "/xdg/zarvelon/"},
      {std::string("relative/xdg"), Folder() + "/home", Folder() + "/home/.local/share/zarvelon/"},
      {std::string(""), Folder() + "/home", Folder() + "/home/.local/share/zarvelon/"},
      {std::nullopt, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg), home("HOME", c.home);
    std::string error;
    EXPECT_EQ(plat::UserDataFolder(&error), c.folder) << c.xdg.value_or("(unset)");
    EXPECT_EQ(error.empty(), !c.folder.empty()) << error;
  }
}
#else
TEST_F(DataFolderTest, TheUsersFolderIsInLocalAppData) {
  std::string error;
  EXPECT_EQ(plat::UserDataFolder(&error), user_);
  ScopedEnv none("LOCALAPPDATA", std::nullopt);
  EXPECT_EQ(plat::UserDataFolder(&error), "");
  EXPECT_NE(error.find("LOCALAPPDATA"), std::string::npos) << error;
}
#endif

TEST_F(DataFolderTest, TheUsersFolderIsSeededWithoutReplacingTheirFiles) {
  // Chosen once, before the user's folder exists, and used for both preparations.
  const DataFolder choice = ChooseDataFolder(MakeInstallation());
  std::string error;
  ASSERT_TRUE(PrepareDataFolder(choice, &error)) << error;
  const fs::path user(user_);
  EXPECT_EQ(Read(user / "Zarvelon_TTUSB20.ini"), Read(shipped_ / "Zarvelon_TTUSB20.ini"));
  EXPECT_EQ(Read(user / "Satellites" / "Astra.ini"), "[SATTYPE]\n");

  // The user's changes stay; what they removed comes back; new defaults arrive.
  Write(user / "Zarvelon_TTUSB20.ini", "[receiver]\nbackend=dvb\n");
  // Seeding goes by what is missing: the removed file is copied again, while the changed one
  // exists and is left alone.
  fs::remove(user / "Satellites" / "Astra.ini");
  Write(shipped_ / "Satellites" / "Thor.ini", "[SATTYPE]\n1=8\n");
  ASSERT_TRUE(PrepareDataFolder(choice, &error)) << error;
  EXPECT_EQ(Read(user / "Zarvelon_TTUSB20.ini"), "[receiver]\nbackend=dvb\n");
  EXPECT_EQ(Read(user / "Satellites" / "Astra.ini"), "[SATTYPE]\n");
  EXPECT_EQ(Read(user / "Satellites" / "Thor.ini"), "[SATTYPE]\n1=8\n");
}

TEST_F(DataFolderTest, NoFolderOrOneThatCannotBeMadeIsAnError) {
  const std::string installed = MakeInstallation();
  {
#ifdef _WIN32
    ScopedEnv none("LOCALAPPDATA", std::nullopt);
#else
    // The fixture has already removed XDG_DATA_HOME, so without HOME nothing names a folder. The
    // block ends the override before the second half, which needs a user's folder again.
    ScopedEnv none("HOME", std::nullopt);
#endif
    const DataFolder choice = ChooseDataFolder(installed);
    EXPECT_EQ(choice.path, "");
    std::string error;
    EXPECT_FALSE(PrepareDataFolder(choice, &error));
    EXPECT_NE(error.find("no folder for the data"), std::string::npos) << error;
  }
  // A file where the folder should be.
  DataFolder blocked = ChooseDataFolder(installed);
  Write(Path("file"), "x");
  // No folder can be made below a regular file, whatever the rights of the user running the test.
  blocked.path = Path("file") + kSep + "zarvelon" + kSep;
  std::string error;
  EXPECT_FALSE(PrepareDataFolder(blocked, &error));
  EXPECT_NE(error.find("cannot make the data folder"), std::string::npos) << error;
}

// A plug-in's settings: its own file beside it wins; in an installation the
// user's copy, else the shipped one.
TEST_F(DataFolderTest, APluginsSettingsFile) {
  MakeInstallation();
#ifdef _WIN32
  const std::string plugins = (root() / "Program Files" / "Zarvelon").string() + kSep;
#else
  const std::string plugins = (root() / "usr" / "lib" / "zarvelon").string() + kSep;
  fs::create_directories(plugins);
#endif
  const std::string name = "Zarvelon_TTUSB20.ini";
  EXPECT_EQ(fs::path(plat::SettingsFileOf(plugins, name.c_str())),
            fs::weakly_canonical(shipped_) / name);
  // The files are added in rising order of precedence, so each new one has to take over from the
  // last.
  Write(fs::path(user_) / name, "mine");
  EXPECT_EQ(plat::SettingsFileOf(plugins, name.c_str()), user_ + name);
  Write(plugins + name, "beside");
  EXPECT_EQ(plat::SettingsFileOf(plugins, name.c_str()), plugins + name);
  // Outside an installation only the file beside counts.
  const std::string alone = Folder() + kSep + "alone" + kSep;
  fs::create_directories(alone);
  // The folder is empty, so the path returned does not mean that the file exists.
  EXPECT_EQ(plat::SettingsFileOf(alone, name.c_str()), alone + name);
}

}  // namespace
}  // namespace zv::host
