// A new, empty folder per test under the system's temporary one, removed
// with what is in it at the end. Its name is the test's and unique per run:
// two test runs side by side on one machine never share one, nor remove
// each other's.
#ifndef ZARVELON_TESTS_PLATFORM_TEMP_FOLDER_H_
#define ZARVELON_TESTS_PLATFORM_TEMP_FOLDER_H_

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zv::plat {

class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "zv_platform_") {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = prefix;
    if (info != nullptr) name += std::string(info->test_suite_name()) + "_" + info->name() + "_";
    for (char& c : name) {
      if (c == '/') c = '_';  // parameterised tests
    }
    // A name already taken is another run's: never reused, never removed.
    std::random_device random;
    std::error_code error;
    do {
      path_ = std::filesystem::temp_directory_path() / (name + std::to_string(random()));
    } while (!std::filesystem::create_directories(path_, error) && !error);
    EXPECT_FALSE(error) << path_.string() << ": " << error.message();
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& root() const { return path_; }
  std::string Path(const std::string& name) const { return (path_ / name).string(); }
  // Without a trailing separator.
  std::string Folder() const { return path_.string(); }
  // Names in the folder, to see that no temporary file is left behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // The file as the bytes give it.
  void WriteBytes(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path_ / name, std::ios::binary);
    out << bytes;
  }
  // A file of the lines given, CR LF line ends.
  void WriteLines(const std::string& name, const std::vector<std::string>& lines) const {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    WriteBytes(name, bytes);
  }
  // "" when the file does not exist.
  std::string ReadBytes(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The file's lines, without their CR LF.
  std::vector<std::string> FileLines(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

 private:
  std::filesystem::path path_;
};

}  // namespace zv::plat

#endif  // ZARVELON_TESTS_PLATFORM_TEMP_FOLDER_H_
