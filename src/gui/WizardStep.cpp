#include "gui/WizardStep.h"

#include <QDesktopServices>
#include <QUrl>
#include <QVBoxLayout>

#include "gui/Captions.h"
#include "gui/LogCommands.h"
#include "gui/MessagesInfo.h"
#include "gui/ModalRun.h"
#include "gui/QuestionMessage.h"

WizardStep::WizardStep(WizardContext& context, QWidget* parent, const QString& savingText)
    : QDialog(parent), context_(context), layout_(new QVBoxLayout(this)), menu_(new StepMenu(this, savingText)) {
  layout_->setMenuBar(menu_);
  connect(menu_, &StepMenu::command, this, &WizardStep::onCommand);
}

// One place on the screen through the wizard: the next step opens where this
// one stands, at least as large, and this one comes back where that one was.
int WizardStep::runNext(QDialog& next) {
  next.resize(size().expandedTo(next.size()).expandedTo(next.sizeHint()));
  next.move(pos());
  hide();
  int result = RunModal(next);
  if (context_.exitRequested) {
    done(QDialog::Rejected);
    return result;
  }
  move(next.pos());
  show();
  return result;
}

void WizardStep::askExit() {
  if (!QuestionMessage::Ask(this, kExitQuestion)) return;
  context_.exitRequested = true;
  done(QDialog::Rejected);
}

bool WizardStep::handleCommand(int) { return false; }

void WizardStep::onCommand(int id) {
  if (handleCommand(id)) return;
  switch (id) {
    case kCmdExit:
      askExit();
      break;
    case kCmdHelp:
      // Without a browser the user is told where the help stands.
      if (!QDesktopServices::openUrl(QUrl::fromLocalFile(context_.helpFile)))
        MessagesInfo::Show(this, "No program could open the help. It is the file " + context_.helpFile);
      break;
    case kCmdAbout:
      MessagesInfo::Show(this, QString(kMainCaption) + "\nVersion 1.0");
      break;
    default:
      RunLogCommand(this, session(), context_.chooser, id);
      break;
  }
}
