/*
 * Loads a whole saved file and converts its text, telling a file that is absent from one that
 * exists but could not be read.
 */
#include "engine/readers/SavedPage.h"

#include "ground/QtFiles.h"

#include "engine/readers/EucText.h"

namespace bw {

TSavedPage ReadSavedPage(const QString& path) {
  TSavedPage page;
  const TFileBytes file = ReadOwnFileBytes(path);
  if (file.State == TFileBytes::Missing) return page;
  page.state = TSavedPage::Unreadable;
  if (file.State != TFileBytes::Read) return page;
  page.text = ConvertEucPage(file.Bytes);
  page.state = TSavedPage::Read;
  return page;
}

}  // namespace bw
