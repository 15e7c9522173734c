// The templates of the terrestrial and cable dialogs: "dvbt", "atsc", "qam",
// "isdbt", "dvbc", and the two small dialogs "edit_description" and
// "add_channel". Geometry in dialog units.
#ifndef ZARVELON_SOURCEHELPER_TERRESTRIAL_LAYOUTS_H_
#define ZARVELON_SOURCEHELPER_TERRESTRIAL_LAYOUTS_H_

#include "ui/dialog.h"

namespace zv::terr {

enum class AtscLayout { kAtsc, kQam, kIsdbt };

const ui::DialogTemplate& DvbtTemplate();
const ui::DialogTemplate& AtscTemplate(AtscLayout layout);
const ui::DialogTemplate& DvbcTemplate();
const ui::DialogTemplate& EditDescriptionTemplate();
const ui::DialogTemplate& AddChannelTemplate();

}  // namespace zv::terr

#endif  // ZARVELON_SOURCEHELPER_TERRESTRIAL_LAYOUTS_H_
