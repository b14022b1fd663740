// Reading and writing the settings file: the window's side.
#include "app/Main.h"

namespace bw {

void TMainForm::LoadSettings() {}

bool TMainForm::SaveSettings() { return true; }

QString TMainForm::SettingsFilePath() const { return ProgramFolder + QStringLiteral("/Bidwarden.ini"); }

}  // namespace bw
