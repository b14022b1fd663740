/*
 * Builds the main window around a borrowed TOutside, which must outlive it, and derives DataFolder
 * from programFolder.
 */
#include "app/Main.h"

#include "platform/Outside.h"

namespace bw {

TMainForm::TMainForm(TOutside& outside, const QString& programFolder, QWidget* parent)
    : QMainWindow(parent),
      Outside(outside),
      ProgramFolder(programFolder),
      DataFolder(programFolder + QStringLiteral("/DATA")) {}

TMainForm::~TMainForm() = default;

}  // namespace bw
