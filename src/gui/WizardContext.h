// What every step of the wizard shares: the session, the choosers, and whether the
// user chose Exit, which closes the whole chain of open steps.
#pragma once

#include <QString>

#include "gui/FileChooser.h"
#include "session/Session.h"

struct WizardContext {
  vantor::Session& session;
  FileChooser& chooser;
  QString helpFile;
  // A disk image (or its first piece) or a block device opened in the start
  // dialog instead of a virtual disk: Step 1 lists it under "Select Image".
  QString plainSource;
  bool exitRequested = false;
};
