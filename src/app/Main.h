#pragma once
// The main window: owner of everything for the run and the mediator between
// subsystems. Each subsystem keeps its state in a struct of its own header,
// held here, and defines its handlers in its own .cpp.
#include <QMainWindow>
#include <QString>

namespace bw {

class TOutside;

class TMainForm final : public QMainWindow {
  Q_OBJECT

public:
  TMainForm(TOutside& outside, const QString& programFolder, QWidget* parent = nullptr);
  ~TMainForm() override;

  TOutside& Outside;
  QString ProgramFolder;  // folder of the executable, no trailing slash
  QString DataFolder;     // ProgramFolder + "/DATA"

  // ==== window, menus, tray, log (app/Main.cpp) ====
  // ==== end window ====

  // ==== settings and lists (app/Settings.cpp, app/Lists.cpp) ====
  // ==== end settings and lists ====

  // ==== transfer slots and busy state (transfer/) ====
  // ==== end transfer ====

  // ==== page reading (readers/ glue) ====
  // ==== end page reading ====

  // ==== operations (operations/) ====
  // ==== end operations ====
};

}  // namespace bw
