#pragma once
// The version box: program icon, name and version, an OK button.
#include <QDialog>

namespace bw {

class TAboutBox final : public QDialog {
  Q_OBJECT

public:
  explicit TAboutBox(QWidget* parent = nullptr);
};

}  // namespace bw
