#pragma once
// The options dialog: most settings on five tabs. It edits the settings in
// memory only; they reach the file at shutdown. The summer-time choice and
// the clock button act at once, without waiting for OK.
#include <QDateTime>
#include <QDialog>

#include <functional>

#include "engine/clock/OptionClock.h"
#include "ground/AppSettings.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QVBoxLayout;

namespace bw {

class TOptionBox final : public QDialog {
  Q_OBJECT

public:
  TOptionBox(TAppSettings& settings, TOptionClock& clock, QWidget* parent = nullptr);

  // The controls from the settings, in the fill order of the dialog.
  void FillControls();
  // The controls into the settings, in the store order of OK. The caller
  // restarts the refresh countdowns.
  void StoreControls();

  QTabWidget* PageControl1 = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QTimer* Timer1 = nullptr;

  // "監視"; further rows go into WatchTab before its stretch.
  QWidget* TabSheet1 = nullptr;
  QVBoxLayout* WatchTab = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QCheckBox* CheckBox2 = nullptr;
  QCheckBox* CheckBox3 = nullptr;
  QCheckBox* CheckBox4 = nullptr;
  QCheckBox* CheckBox8 = nullptr;
  QCheckBox* CheckBox9 = nullptr;  // hidden
  QCheckBox* Notify = nullptr;     // "デスクトップに通知する"
  // Minutes before a scheduled bid it is rehearsed, 0 = never.
  QLineEdit* RehearsalMin = nullptr;
  // Seconds a reservation's preview goes ahead of its second.
  QLineEdit* PreviewLead = nullptr;
  // "更新"
  QWidget* TabSheet2 = nullptr;
  QLineEdit* Edit3 = nullptr;
  QLineEdit* Edit4 = nullptr;
  QLineEdit* Edit5 = nullptr;
  QLineEdit* Edit6 = nullptr;
  QLineEdit* Edit7 = nullptr;
  QCheckBox* StartUp1 = nullptr;
  QCheckBox* StartUp2 = nullptr;
  QCheckBox* StartUp3 = nullptr;
  QCheckBox* StartUp4 = nullptr;
  QCheckBox* StartUp5 = nullptr;
  QCheckBox* CheckBox5 = nullptr;
  // "接続"
  QWidget* TabSheet3 = nullptr;
  QCheckBox* ProxyAlive = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* ProxyName = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* ProxyPort = nullptr;
  QCheckBox* ProxyLocal = nullptr;
  QCheckBox* ProxyRegist = nullptr;
  QCheckBox* ConnectCheck = nullptr;
  QCheckBox* DefaultBrow = nullptr;
  // "メール"
  QWidget* TabSheet4 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QLineEdit* Edit8 = nullptr;
  QCheckBox* CheckBox6 = nullptr;
  QCheckBox* CheckBox7 = nullptr;
  QCheckBox* CheckBox11 = nullptr;
  // "時計合わせ"
  QWidget* TabSheet5 = nullptr;
  QCheckBox* CheckBox10 = nullptr;
  QGroupBox* SummerTime = nullptr;
  QButtonGroup* SummerTimeItems = nullptr;
  QLineEdit* Edit10 = nullptr;
  QLineEdit* Edit9 = nullptr;
  QPushButton* Adjust = nullptr;

  void Edit2Change();
  void ProxyRegistMouseUp();
  void Timer1Timer();
  void SummerTimeClick(int index);
  void AdjustClick();

private:
  void CreateControls();
  // One tab each, filled and added to PageControl1.
  void CreateWatchTab();
  void CreateRefreshTab();
  void CreateConnectionTab();
  void CreateMailTab();
  void CreateClockTab();
  // The row of OK and キャンセル, for the dialog's layout.
  QHBoxLayout* CreateButtons();
  TAppSettings& Settings;
  TOptionClock& Clock;
};

}  // namespace bw
