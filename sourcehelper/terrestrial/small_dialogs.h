// "Edit Channel Description" and "Add Channel", opened by the DVB-T and
// ATSC/QAM dialogs.
#ifndef ZARVELON_SOURCEHELPER_TERRESTRIAL_SMALL_DIALOGS_H_
#define ZARVELON_SOURCEHELPER_TERRESTRIAL_SMALL_DIALOGS_H_

#include <string>

#include "ui/dialog.h"
#include "zarvelon/records.h"

namespace zv::terr {

// Shows what beside its label ("Frequency" or "Channel") and the
// description; OK stores the field's text (at most 47 characters) and
// closes with 1, Cancel closes with 0 and changes nothing.
class EditDescriptionDialog : public ui::DialogBehavior {
 public:
  EditDescriptionDialog(std::string label, std::string value, char (&description)[48])
      : label_(std::move(label)), value_(std::move(value)), description_(description) {}
  void OnInit(ui::DialogView& view) override;
  void OnCommand(ui::DialogView& view, int id) override;

 private:
  std::string label_, value_;
  char (&description_)[48];
};

// "Channel %d Frequency %d MHz" for the frequency (channel by the cable plan
// when cable, else the ATSC plan); OK copies the description (at most 63
// characters) to szNewMuxName and closes with 1.
class AddChannelDialog : public ui::DialogBehavior {
 public:
  AddChannelDialog(HostContext& host, bool cable, int frequency)
      : host_(host), cable_(cable), frequency_(frequency) {}
  void OnInit(ui::DialogView& view) override;
  void OnCommand(ui::DialogView& view, int id) override;

 private:
  HostContext& host_;
  bool cable_;
  int frequency_;
};

}  // namespace zv::terr

#endif  // ZARVELON_SOURCEHELPER_TERRESTRIAL_SMALL_DIALOGS_H_
