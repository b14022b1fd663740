/*
 * Builds the version box in its constructor: a white panel with icon, name and version above an OK
 * button that closes the dialog as accepted. The widgets are parented to the dialog or the panel,
 * so Qt deletes them with it.
 */
#include "window/About.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "ground/QtText.h"
#include "ground/SjisText.h"

namespace bw {

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(QStr(Sj("ﾊﾞｰｼﾞｮﾝ情報")));
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  // Settled before the move at the end, which needs the final size: rect().center() is then (148,
  // 67), the offset from the screen's centre to the box's top left corner.
  setFixedSize(298, 135);

  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  // A plain child widget paints no background of its own, so without this the white set below
  // would not show.
  panel->setAutoFillBackground(true);
  QPalette white = panel->palette();
  white.setColor(QPalette::Window, Qt::white);
  panel->setPalette(white);

  auto* icon = new QLabel(panel);
  icon->setObjectName(QStringLiteral("ProgramIcon"));
  icon->setPixmap(QIcon(QStringLiteral(":/icons/icon1.svg")).pixmap(32, 32));

  auto* product = new QLabel(QStringLiteral("Bidwarden "), panel);
  product->setObjectName(QStringLiteral("ProductName"));
  QFont big = product->font();
  // Pixels, not points, keep the name in scale with the box, whose size is fixed in pixels too.
  big.setPixelSize(29);
  big.setBold(true);
  big.setItalic(true);
  product->setFont(big);
  QPalette red = product->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  product->setPalette(red);

  // BW_VERSION has to be a string literal, as it is joined to the prefix at compile time.
  auto* version = new QLabel(QStringLiteral("Ver." BW_VERSION), panel);
  version->setObjectName(QStringLiteral("Version"));

  auto* names = new QVBoxLayout;
  names->addWidget(product);
  names->addWidget(version);
  auto* panelLayout = new QHBoxLayout(panel);
  panelLayout->addWidget(icon, 0, Qt::AlignTop);
  panelLayout->addLayout(names, 1);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("OKButton"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(panel, 1);
  layout->addWidget(ok, 0, Qt::AlignHCenter);

  // Centred on the screen, not on the main window.
  if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

}  // namespace bw
