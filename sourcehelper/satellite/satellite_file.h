// One satellite's INI file in the "Satellites" folder: its vocabulary (the
// sections and keys), its comma-separated mux lines, and the two orders in
// which a file's identity and LNB memory are written. The satellite table's
// load and save and the import's writer both go through it, so the two can
// never write the same file in different words.
#ifndef ZARVELON_SOURCEHELPER_SATELLITE_SATELLITE_FILE_H_
#define ZARVELON_SOURCEHELPER_SATELLITE_SATELLITE_FILE_H_

#include <string>
#include <string_view>

#include "base/profile.h"
#include "zarvelon/records.h"

namespace zv::sat {

// "SATTYPE": "1" the orbital position code as "%04d", "2" the name.
inline constexpr const char kIdentitySection[] = "SATTYPE";
inline constexpr const char kCodeKey[] = "1";
inline constexpr const char kNameKey[] = "2";
// "ZARVELON": the LNB memory of the satellite.
inline constexpr const char kLnbSection[] = "ZARVELON";
inline constexpr const char kLofKey[] = "LOF";
inline constexpr const char kDiseqcKey[] = "DISEQC";
// A mux section's "0" holds its count; "1" to n its lines.
inline constexpr const char kCountKey[] = "0";

// Mux sections by nKind.
inline constexpr int kKindAdvanced = 0;
inline constexpr int kKindDvb = 1;
inline constexpr int kKindDss = 2;
inline constexpr int kMuxKinds = 3;
const char* SectionOfKind(int kind);  // null for a kind outside 0..2

// Where a writer of a file's identity and LNB memory puts the keys it adds;
// keys already in the file keep their place whatever the order.
enum class WritingOrder {
  // The satellite table's save: "SATTYPE" first, then "DISEQC" before "LOF".
  kSatelliteTable,
  // The list import, which makes each file whole: "LOF" and "DISEQC" first,
  // then "SATTYPE".
  kListImport,
};

// The text after the last comma when the line holds at least three commas
// and that text is not a FEC code ("12", "23", "34", "56", "78", "00");
// otherwise empty.
std::string_view MuxName(std::string_view line);

// "frequency,polarity,symbol rate,FEC,name": kHz and symbols/s converted,
// FEC mapped to nCodeRate 0..5, polarity upper case. nKind is left 0.
MuxEntry ParseMainLine(std::string_view line);
// "frequency,polarity,symbol rate,code rate index,modulation index,name",
// no conversions; fAdvancedOnly 1, nKind 0.
MuxEntry ParseAdvancedLine(std::string_view line);

// The lines of the "DVB" and "DSS" sections ("fec" being "12", "00", ...)
// and of the "ADV" section, from their fields.
std::string MainLine(int frequency, std::string_view polarity, int symbol_rate,
                     std::string_view fec, std::string_view name);
std::string AdvancedLine(int frequency, std::string_view polarity, int symbol_rate, int code_rate,
                         int modulation, std::string_view name);
// The line a mux of the table is written as in the section of its kind.
std::string FormatDvbLine(const MuxEntry& mux);
std::string FormatDssLine(const MuxEntry& mux);
std::string FormatAdvancedLine(const MuxEntry& mux);

class SatelliteFile {
 public:
  // A new, empty file (Bytes() gives what it holds).
  SatelliteFile() = default;
  // A missing or unreadable file loads as empty; Exists() and Error() tell.
  static SatelliteFile Load(const std::string& path);

  bool Exists() const { return profile_.Exists(); }
  const std::string& Error() const { return profile_.Error(); }

  // A value as the platform's profile reading gives it: at most max_chars
  // characters, ending at a NUL.
  std::string Value(std::string_view section, std::string_view key, size_t max_chars) const;
  std::string CodeText() const { return Value(kIdentitySection, kCodeKey, 15); }
  std::string Name() const { return Value(kIdentitySection, kNameKey, 47); }
  std::string Lof(size_t max_chars) const { return Value(kLnbSection, kLofKey, max_chars); }
  std::string Diseqc(size_t max_chars) const { return Value(kLnbSection, kDiseqcKey, max_chars); }
  // The count a section's "0" gives, as written (0 when it is no number).
  int WrittenCount(std::string_view section) const;
  // The lines of a section whose key is a number above 0.
  int NumberedLines(std::string_view section) const;
  // The count believed when loading: at most beyond lines past the lines
  // present, so that a damaged count cannot exhaust memory.
  int MuxCount(std::string_view section, int beyond) const;

  // The identity and, when both texts are given, the LNB memory, each key
  // added where order puts it.
  void SetHeader(int code, std::string_view name, std::string_view lof, std::string_view diseqc,
                 WritingOrder order);
  // The LNB memory alone, as the tune dialog stores it: "LOF", then "DISEQC".
  void SetLnb(std::string_view lof, std::string_view diseqc);
  void SetLine(std::string_view section, int key, std::string_view line);
  // Writes count to "0", or removes "0" when count is 0.
  void SetCount(std::string_view section, int count);
  // Removes the numbered lines above count.
  void RemoveLinesAbove(std::string_view section, int count);

  bool Changed() const { return profile_.Changed(); }
  // Writes the file back by atomic replacement; false when it could not.
  bool Save() { return profile_.Save(); }
  std::string Bytes() const { return profile_.Serialize(); }

 private:
  explicit SatelliteFile(profile::ProfileFile profile) : profile_(std::move(profile)) {}
  profile::ProfileFile profile_;
};

}  // namespace zv::sat

#endif  // ZARVELON_SOURCEHELPER_SATELLITE_SATELLITE_FILE_H_
