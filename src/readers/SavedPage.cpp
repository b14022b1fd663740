/*
 * Reads a whole saved page from disk and converts its text, telling a missing file from an
 * unreadable one.
 */
#include "readers/SavedPage.h"

#include <QFile>
#include <QFileInfo>

#include "readers/EucText.h"

namespace bw {

TSavedPage ReadSavedPage(const QString& path) {
  TSavedPage page;
  const QFileInfo info(path);
  if (!info.exists()) return page;
  // Set ahead of the checks, so that each early return below reports Unreadable.
  page.state = TSavedPage::Unreadable;
  QFile file(path);
  if (info.isDir() || !file.open(QIODevice::ReadOnly)) return page;
  const QByteArray raw = file.readAll();
  if (file.error() != QFileDevice::NoError) return page;
  page.text = ConvertEucPage(std::string(raw.constData(), static_cast<std::size_t>(raw.size())));
  page.state = TSavedPage::Read;
  return page;
}

}  // namespace bw
