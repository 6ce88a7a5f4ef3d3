// The board's settings, as the command line and the config file give them
// (start-up settles them): the two names in the header boxes, the folder
// the screens are written in, and how a date stamp writes its year. One
// value, handed to the form, the batch run and the editor.
#pragma once

#include <string>

#include "screenfile/date_stamper.h"
#include "screenfile/screen_texts.h"

struct Board {
  // The two header boxes, BbsNameWidth and SysopNameWidth code page 437
  // bytes; the SysOp's own names when given, else the defaults.
  std::string bbsNameField{DefaultBbsNameField};
  std::string sysopNameField{DefaultSysopNameField};
  // The folder as the user named it (-C or the config file), the current
  // one by then; empty when none was named.
  std::string folder;
  DateStamper::YearForm yearForm = DateStamper::YearForm::Table;  // --true-year: TwoDigits
};
