#pragma once
// Qt's own texts (the standard buttons "はい"/"いいえ", file dialogs) in
// Japanese, as the rest of the window, whatever the system's language.
class QObject;
class QTranslator;

namespace bw {

// Loads qtbase_ja from Qt's translations and installs it; the translator
// belongs to `owner`. nullptr (and a line on stderr) when it is not there.
QTranslator* InstallQtJapanese(QObject* owner);

}  // namespace bw
