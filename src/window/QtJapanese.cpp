/*
 * Looks for Qt's Japanese translation in the directory Qt names for its translations and installs
 * it for the whole application.
 */
#include "window/QtJapanese.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>

namespace bw {

QTranslator* InstallQtJapanese(QObject* owner) {
  auto* translator = new QTranslator(owner);
  if (!translator->load(QStringLiteral("qtbase_ja"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(translator)) {
    std::fprintf(stderr,
                 "Bidwarden: Qt's Japanese texts (qtbase_ja.qm, package qt6-translations-l10n) "
                 "were not found; standard buttons stay in English\n");
    // Until here `owner` holds the translator as a child; deleting it leaves nothing behind after
    // a failure.
    delete translator;
    return nullptr;
  }
  return translator;
}

}  // namespace bw
