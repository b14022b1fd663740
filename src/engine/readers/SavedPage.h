#pragma once
// A saved page of the data folder as the readers take it: the whole file,
// converted from EUC-JP line by line.
#include <QString>

#include <string>

namespace bw {

struct TSavedPage {
  enum State { Missing, Unreadable, Read };
  State state = Missing;
  std::string text;  // CP932, when Read
};

TSavedPage ReadSavedPage(const QString& path);

}  // namespace bw
