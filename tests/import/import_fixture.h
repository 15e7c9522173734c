// What the import tests share: a recording ImportSession, SatcoDX lines
// built by column, and a folder per test with a Satellites folder inside.
#ifndef ZARVELON_TESTS_IMPORT_IMPORT_FIXTURE_H_
#define ZARVELON_TESTS_IMPORT_IMPORT_FIXTURE_H_

#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "sourcehelper/import/import_session.h"
#include "base/profile.h"
#include "tests/platform/temp_folder.h"

namespace zv::imp::test {

// Records what an import says; answers the overwrite question from a queue
// (Yes when it is empty).
class RecordingSession : public ImportSession {
 public:
  struct Message {
    std::string kind;  // "confirm", "warn", "fail"
    std::string text;
  };
  void Status(std::string_view text) override {
    std::lock_guard<std::mutex> lock(mutex_);
    statuses.emplace_back(text);
  }
  bool Confirm(std::string_view question) override {
    std::lock_guard<std::mutex> lock(mutex_);
    messages.push_back({"confirm", std::string(question)});
    if (answers.empty()) return true;
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
  }
  void Warn(std::string_view text) override {
    std::lock_guard<std::mutex> lock(mutex_);
    messages.push_back({"warn", std::string(text)});
  }
  void Fail(std::string_view text) override {
    std::lock_guard<std::mutex> lock(mutex_);
    messages.push_back({"fail", std::string(text)});
  }
  void Progress(int done, int total) override {
    std::lock_guard<std::mutex> lock(mutex_);
    progress.emplace_back(done, total);
  }

  std::deque<bool> answers;
  std::vector<std::string> statuses;
  std::vector<Message> messages;
  std::vector<std::pair<int, int>> progress;

 private:
  std::mutex mutex_;
};

// A SatcoDX line: blanks everywhere but the columns given (1-based).
class SdxLineBuilder {
 public:
  SdxLineBuilder() : line_(80, ' ') {}
  SdxLineBuilder& At(size_t column, std::string_view text) {
    if (line_.size() < column - 1 + text.size()) line_.resize(column - 1 + text.size(), ' ');
    line_.replace(column - 1, text.size(), text);
    return *this;
  }
  std::string str() const { return line_; }

 private:
  std::string line_;
};

struct SdxFields {
  std::string version = "03";
  std::string satellite = "Astra 1";
  std::string marker = " ";
  std::string system = "DVBS";
  std::string frequency = "011778000";
  std::string polarisation = "0";
  std::string channel = "Channel";
  std::string position = "0192";
  std::string symbol_rate = "27500";
  std::string fec = "3";
};

inline std::string SdxLine(const SdxFields& f) {
  return SdxLineBuilder()
      .At(1, "SDXLINE1")
      .At(9, f.version)
      .At(11, f.satellite)
      .At(29, f.marker)
      .At(30, f.system)
      .At(34, f.frequency)
      .At(43, f.polarisation)
      .At(44, f.channel)
      .At(52, f.position)
      .At(56, "              ")
      .At(70, f.symbol_rate)
      .At(75, f.fec)
      .str();
}

// The test's scratch folder with a Satellites folder in it.
class TempFolder : public plat::TempFolder {
 public:
  TempFolder() : plat::TempFolder("zv_import_"), root_(root()) {
    std::filesystem::create_directories(root_ / "Satellites");
  }
  std::string Path(const std::string& name = "") const { return plat::TempFolder::Path(name); }
  // The Satellites folder with its trailing separator, as the writer takes it.
  std::string Satellites() const { return (root_ / "Satellites" / "").string(); }
  std::string SatellitePath(const std::string& name) const {
    return (root_ / "Satellites" / name).string();
  }
  // A file of the lines given, each ended by end.
  void Write(const std::string& name, const std::vector<std::string>& lines,
             const std::string& end = "\r\n") const {
    std::filesystem::create_directories((root_ / name).parent_path());
    std::ofstream out(root_ / name, std::ios::binary);
    for (const std::string& line : lines) out << line << end;
  }
  void WriteRaw(const std::string& name, std::string_view bytes) const {
    std::filesystem::create_directories((root_ / name).parent_path());
    std::ofstream out(root_ / name, std::ios::binary);
    out << bytes;
  }
  // A satellite file's lines without their CR LF; empty when it is absent.
  std::vector<std::string> SatelliteLines(const std::string& name) const {
    return FileLines((std::filesystem::path("Satellites") / name).string());
  }
  std::string SatelliteBytes(const std::string& name) const {
    return ReadBytes((std::filesystem::path("Satellites") / name).string());
  }
  std::string Key(const std::string& name, const char* section, const char* key) const {
    return profile::ProfileFile::Load(SatellitePath(name)).Get(section, key, 255);
  }
  std::vector<std::string> SatelliteFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root_ / "Satellites")) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  const std::filesystem::path& root_;
};

}  // namespace zv::imp::test

#endif  // ZARVELON_TESTS_IMPORT_IMPORT_FIXTURE_H_
