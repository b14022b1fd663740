/*
 * Builds the options dialog with its five tabs and copies the settings into the controls and back.
 * The caller runs FillControls before the dialog opens and StoreControls once it is accepted, as
 * O1Click does. Two values reach the settings earlier, while the dialog is open: the summer time
 * choice, and the timeout when the clock is adjusted. A timer that sets itself again on each run
 * keeps the clock field current.
 */
#include "window/dialogs/OptionBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

#include "engine/refresh/RefreshRules.h"
#include "ground/QtText.h"
#include "ground/SettingsFile.h"

namespace bw {
namespace {

// Captions here go straight from UTF-8 literals to Qt, without the detour through Sj.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Hands back the pointer with its own type, so a control can be made, named and assigned in one
// expression.
template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// A number typed by the user: a whole number, or the fallback.
std::int32_t WholeNumber(const QLineEdit* edit, std::int32_t fallback) {
  // Reads the text with the parser that also reads the settings file's numbers; text it does not
  // accept gives `fallback`.
  return ParseIniInteger(SjBytes(edit->text())).value_or(fallback);
}

// Minutes typed, seconds kept; a number too large for seconds saturates.
std::int32_t MinutesToSeconds(const QLineEdit* edit) {
  // Multiplied in 64 bits, since 40,000,000 minutes are 2,400,000,000 seconds, more than 32 bits
  // with a sign can hold. Text that is not a number counts as 15 minutes, or 900 seconds.
  const std::int64_t seconds = std::int64_t{WholeNumber(edit, 15)} * 60;
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(seconds, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()));
}

QString Number(std::int64_t n) { return QString::number(n); }

}  // namespace

TOptionBox::TOptionBox(TAppSettings& settings, TOptionClock& clock, QWidget* parent)
    : QDialog(parent), Settings(settings), Clock(clock) {
  setObjectName(QStringLiteral("OptionBox"));
  setWindowTitle(U("オプション"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setModal(true);
  // Must come before the first Timer1Timer below, which writes into Edit9.
  CreateControls();
  // Once a second, aimed just past each second of the program's clock as the
  // window's tick is, so the field and status panel 3 turn together.
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  // One shot at a time: Timer1Timer works out the next delay from the clock itself, so lateness
  // does not add up as it could with a fixed interval.
  Timer1->setSingleShot(true);
  // Qt's default coarse timers may be off by 5 percent, about 50 ms in a second, which could show
  // as an uneven clock.
  Timer1->setTimerType(Qt::PreciseTimer);
  connect(Timer1, &QTimer::timeout, this, &TOptionBox::Timer1Timer);
  // This call also starts the timer for the first time.
  Timer1Timer();  // the clock shows from the start, not a second later
}

// The tabs appear in the order of the calls below, as each of them adds its own page.
void TOptionBox::CreateControls() {
  PageControl1 = Named(new QTabWidget(this), "PageControl1");
  PageControl1->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 65px; }"));
  CreateWatchTab();
  CreateRefreshTab();
  CreateConnectionTab();
  CreateMailTab();
  CreateClockTab();
  QHBoxLayout* buttons = CreateButtons();

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl1);
  layout->addLayout(buttons);
  // At least the design's client area; more where the captions need it.
  PageControl1->setMinimumSize(365 - 2 * layout->contentsMargins().left(), 287 - 60);
  // The user cannot resize the dialog; it follows the size its contents need.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  PageControl1->setCurrentIndex(0);
}

// 監視
void TOptionBox::CreateWatchTab() {
  // Made without a parent; addTab at the end passes the page to PageControl1, and the page's
  // layout takes in the controls.
  TabSheet1 = Named(new QWidget, "TabSheet1");
  WatchTab = new QVBoxLayout(TabSheet1);
  CheckBox1 = Named(new QCheckBox(U("オークション終了の")), "CheckBox1");
  Edit1 = Named(new QLineEdit, "Edit1");
  Edit1->setMaximumWidth(48);
  // The edit stands between two labels, so that the row reads as one sentence with the number in
  // it.
  auto* alertRow = new QHBoxLayout;
  alertRow->addWidget(CheckBox1);
  alertRow->addWidget(Edit1);
  alertRow->addWidget(new QLabel(U("分前になったらブラウザで開く")));
  alertRow->addStretch();
  WatchTab->addLayout(alertRow);
  CheckBox2 =
      Named(new QCheckBox(U("ウォッチリストの価格が変更になったらブラウザで開く")), "CheckBox2");
  CheckBox3 = Named(new QCheckBox(U("入札の価格が変更になったらブラウザで開く")), "CheckBox3");
  CheckBox4 = Named(new QCheckBox(U("入札結果をブラウザで開く")), "CheckBox4");
  CheckBox8 =
      Named(new QCheckBox(U("詳細のキャッシュがあるときは受信しない（更新時）")), "CheckBox8");
  CheckBox9 = Named(new QCheckBox(U("終了したウォッチリストを見る")), "CheckBox9");
  CheckBox9->setVisible(false);
  // Results and alerts also as the desktop's notifications.
  Notify = Named(new QCheckBox(U("デスクトップに通知する")), "Notify");
  // The order of this list is the order on the tab.
  for (QCheckBox* box : {CheckBox2, CheckBox3, CheckBox4, CheckBox8, CheckBox9, Notify})
    WatchTab->addWidget(box);
  RehearsalMin = Named(new QLineEdit, "RehearsalMin");
  RehearsalMin->setMaximumWidth(48);
  auto* rehearsalRow = new QHBoxLayout;
  rehearsalRow->addWidget(new QLabel(U("予約入札の")));
  rehearsalRow->addWidget(RehearsalMin);
  rehearsalRow->addWidget(new QLabel(U("分前に入札できるか確かめる（0 で確かめない）")));
  rehearsalRow->addStretch();
  WatchTab->addLayout(rehearsalRow);
  PreviewLead = Named(new QLineEdit, "PreviewLead");
  // Three characters allow up to 999 seconds. A text such as "-99" fits as well, which is why
  // StoreControls raises negative values to 0.
  PreviewLead->setMaxLength(3);
  PreviewLead->setMaximumWidth(48);
  auto* previewRow = new QHBoxLayout;
  auto* previewLabel = new QLabel(U("予約入札の確認を"));
  previewLabel->setBuddy(PreviewLead);
  previewRow->addWidget(previewLabel);
  previewRow->addWidget(PreviewLead);
  previewRow->addWidget(new QLabel(U("秒前に取得する（0: 入札時）")));
  previewRow->addStretch();
  WatchTab->addLayout(previewRow);
  WatchTab->addStretch();
  PageControl1->addTab(TabSheet1, U("監視"));
}

// 更新
void TOptionBox::CreateRefreshTab() {
  TabSheet2 = Named(new QWidget, "TabSheet2");
  auto* refresh = new QGridLayout;
  // One line of the table below. `edit` and `startUp` are references to the dialog's own pointers,
  // so the loop that makes the controls also sets members such as Edit3 and StartUp1.
  struct Row {
    const char* label;
    QLineEdit*& edit;
    const char* editName;
    QCheckBox*& startUp;
    const char* startUpName;
  };
  const Row rows[] = {
      {"ウォッチリストの更新時間", Edit3, "Edit3", StartUp1, "StartUp1"},
      {"入札の更新時間", Edit4, "Edit4", StartUp2, "StartUp2"},
      {"出品中の更新時間", Edit5, "Edit5", StartUp3, "StartUp3"},
      {"ウォッチリストの詳細", Edit6, "Edit6", StartUp4, "StartUp4"},
      {"入札の詳細", Edit7, "Edit7", StartUp5, "StartUp5"},
  };
  int r = 0;
  // `row` is const, but that does not reach the pointers its references name, so they can still be
  // assigned.
  for (const Row& row : rows) {
    row.edit = Named(new QLineEdit, row.editName);
    row.edit->setMaximumWidth(56);
    row.startUp = Named(new QCheckBox(U("起動時更新")), row.startUpName);
    auto* label = new QLabel(U(row.label));
    label->setBuddy(row.edit);
    refresh->addWidget(label, r, 0);
    refresh->addWidget(row.edit, r, 1);
    refresh->addWidget(new QLabel(U("分")), r, 2);
    refresh->addWidget(row.startUp, r, 3);
    ++r;
  }
  // The empty fifth column takes the spare width and keeps the other four close together.
  refresh->setColumnStretch(4, 1);
  CheckBox5 = Named(new QCheckBox(U("「更新」の時、詳細は更新しない")), "CheckBox5");
  auto* refreshTab = new QVBoxLayout(TabSheet2);
  refreshTab->addLayout(refresh);
  refreshTab->addWidget(CheckBox5);
  refreshTab->addStretch();
  PageControl1->addTab(TabSheet2, U("更新"));
}

// 接続
void TOptionBox::CreateConnectionTab() {
  TabSheet3 = Named(new QWidget, "TabSheet3");
  ProxyAlive = Named(new QCheckBox(U("プロキシを使用する")), "ProxyAlive");
  Label1 = Named(new QLabel(U("プロキシのアドレス")), "Label1");
  ProxyName = Named(new QLineEdit, "ProxyName");
  Label2 = Named(new QLabel(U("ポート番号")), "Label2");
  ProxyPort = Named(new QLineEdit, "ProxyPort");
  ProxyPort->setMaximumWidth(64);
  Label1->setBuddy(ProxyName);
  Label2->setBuddy(ProxyPort);
  ProxyLocal = Named(new QCheckBox(U("ローカルのアドレスには使用しない")), "ProxyLocal");
  ProxyRegist = Named(new QCheckBox(U("プロキシの設定をレジストリから取得")), "ProxyRegist");
  ConnectCheck = Named(new QCheckBox(U("接続の確認をする")), "ConnectCheck");
  DefaultBrow = Named(new QCheckBox(U("標準のブラウザを使用する")), "DefaultBrow");
  auto* proxy = new QGridLayout;
  proxy->addWidget(Label1, 0, 0);
  proxy->addWidget(ProxyName, 0, 1, 1, 2);
  proxy->addWidget(Label2, 1, 0);
  proxy->addWidget(ProxyPort, 1, 1);
  // The third column takes the spare width. The address spans into it and grows, while the port
  // stays in the second column and keeps its narrow width.
  proxy->setColumnStretch(2, 1);
  auto* connection = new QVBoxLayout(TabSheet3);
  connection->addWidget(ProxyAlive);
  connection->addLayout(proxy);
  for (QCheckBox* box : {ProxyLocal, ProxyRegist, ConnectCheck, DefaultBrow})
    connection->addWidget(box);
  connection->addStretch();
  PageControl1->addTab(TabSheet3, U("接続"));
  // A click or the space bar: the keyboard acts as the mouse does.
  connect(ProxyRegist, &QCheckBox::clicked, this, &TOptionBox::ProxyRegistMouseUp);
}

// メール
void TOptionBox::CreateMailTab() {
  TabSheet4 = Named(new QWidget, "TabSheet4");
  Edit2 = Named(new QLineEdit, "Edit2");
  Edit8 = Named(new QLineEdit, "Edit8");
  auto* addresses = new QGridLayout;
  auto* sendLabel = new QLabel(U("送信メールアドレス"));
  auto* fromLabel = new QLabel(U("メールアドレス"));
  sendLabel->setBuddy(Edit2);
  fromLabel->setBuddy(Edit8);
  addresses->addWidget(sendLabel, 0, 0);
  addresses->addWidget(Edit2, 0, 1);
  addresses->addWidget(fromLabel, 1, 0);
  addresses->addWidget(Edit8, 1, 1);
  CheckBox6 = Named(new QCheckBox(U("入札の更新があった場合にメールする")), "CheckBox6");
  CheckBox7 = Named(new QCheckBox(U("入札予約の結果をメールする")), "CheckBox7");
  CheckBox11 = Named(new QCheckBox(U("iモード用のURLを送信する")), "CheckBox11");
  // Without both addresses there is nobody to mail: off until both are there.
  CheckBox6->setEnabled(false);
  CheckBox7->setEnabled(false);
  auto* mail = new QVBoxLayout(TabSheet4);
  mail->addLayout(addresses);
  // CheckBox11 is the one box here whose enabled state does not depend on the addresses.
  for (QCheckBox* box : {CheckBox6, CheckBox7, CheckBox11}) mail->addWidget(box);
  mail->addStretch();
  PageControl1->addTab(TabSheet4, U("メール"));
  // Connected after both check boxes exist, since the slot uses them. FillControls sets the
  // addresses through these edits, so the boxes follow. An empty address changes no text and runs
  // no slot, and then the disabled state set above is already the right one.
  connect(Edit2, &QLineEdit::textChanged, this, &TOptionBox::Edit2Change);
  connect(Edit8, &QLineEdit::textChanged, this, &TOptionBox::Edit2Change);
}

// 時計合わせ
void TOptionBox::CreateClockTab() {
  TabSheet5 = Named(new QWidget, "TabSheet5");
  CheckBox10 = Named(new QCheckBox(U("起動時にYahooのサーバーに合わせる")), "CheckBox10");
  SummerTime = Named(new QGroupBox(U("サマータイム")), "SummerTime");
  // Keeps the three radio buttons exclusive and gives them the ids 0, 1 and 2 in the order listed.
  // These ids are the values stored as SummerTime.
  SummerTimeItems = new QButtonGroup(this);
  auto* items = new QVBoxLayout(SummerTime);
  int index = 0;
  for (const char* item : {"自動補正を行う", "補正しない", "1時間補正する"}) {
    auto* radio = new QRadioButton(U(item));
    SummerTimeItems->addButton(radio, index++);
    items->addWidget(radio);
  }
  // A change of choice sends this signal twice, once for the button switched off and once for the
  // one switched on; only the second counts.
  connect(SummerTimeItems, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
    if (checked) SummerTimeClick(id);
  });
  Edit10 = Named(new QLineEdit, "Edit10");
  // Two characters allow up to 99 seconds.
  Edit10->setMaxLength(2);
  Edit10->setMaximumWidth(40);
  Edit9 = Named(new QLineEdit, "Edit9");
  Edit9->setReadOnly(true);
  // The field is display only, written by Timer1Timer, so neither a click nor the Tab key leads
  // into it.
  Edit9->setFocusPolicy(Qt::NoFocus);
  Adjust = Named(new QPushButton(U("時計合わせ")), "Adjust");
  connect(Adjust, &QPushButton::clicked, this, &TOptionBox::AdjustClick);
  auto* clockFields = new QGridLayout;
  auto* timeoutLabel = new QLabel(U("タイムアウト時間"));
  auto* nowLabel = new QLabel(U("現在時刻"));
  timeoutLabel->setBuddy(Edit10);
  clockFields->addWidget(timeoutLabel, 0, 0);
  clockFields->addWidget(Edit10, 0, 1);
  clockFields->addWidget(new QLabel(U("秒")), 0, 2);
  clockFields->addWidget(nowLabel, 1, 0);
  clockFields->addWidget(Edit9, 1, 1, 1, 3);
  clockFields->setColumnStretch(3, 1);
  auto* adjustRow = new QHBoxLayout;
  adjustRow->addStretch();
  adjustRow->addWidget(Adjust);
  auto* clockTab = new QVBoxLayout(TabSheet5);
  clockTab->addWidget(CheckBox10);
  clockTab->addWidget(SummerTime);
  clockTab->addLayout(clockFields);
  clockTab->addLayout(adjustRow);
  clockTab->addStretch();
  PageControl1->addTab(TabSheet5, U("時計合わせ"));
}

// The object names differ from the BitBtn1 and BitBtn2 that MakeDialogButtons gives. The buttons
// get the dialog as their parent when CreateControls adds this layout.
QHBoxLayout* TOptionBox::CreateButtons() {
  OKBtn =
      Named(new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK")),
            "OKBtn");
  OKBtn->setDefault(true);
  CancelBtn =
      Named(new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), U("キャンセル")),
            "CancelBtn");
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  return buttons;
}

// Changes the controls only, except that checking a summer time button writes the same value back
// through SummerTimeClick.
void TOptionBox::FillControls() {
  const TAppSettings& s = Settings;
  DefaultBrow->setChecked(s.DefaultBrow);
  ConnectCheck->setChecked(s.ConnectCheck);
  ProxyRegist->setChecked(s.Regist);
  ProxyAlive->setChecked(s.Alive);
  ProxyName->setText(QStr(s.Name));
  ProxyPort->setText(Number(s.Port));
  ProxyLocal->setChecked(s.LocalNotUse);
  // setChecked does not send clicked, so the handler is called by hand to disable the proxy
  // fields. Without the tick they stay enabled, as they were made.
  if (s.Regist) ProxyRegistMouseUp();

  // The settings hold seconds and the edits show whole minutes. The integer division drops the
  // rest: 900 shows as 15, and so does 959.
  Edit3->setText(Number(s.WatchInitTime / 60));
  Edit4->setText(Number(s.BiddingInitTime / 60));
  Edit5->setText(Number(s.SellingInitTime / 60));
  Edit6->setText(Number(s.WatchDetailInitTime / 60));
  Edit7->setText(Number(s.BiddingDetailInitTime / 60));
  // This value is in minutes already, so it is shown without a division, and StoreControls reads
  // it back without a multiplication.
  Edit1->setText(Number(s.BiddingCount));

  CheckBox1->setChecked(s.BiddingCountDown);
  CheckBox2->setChecked(s.BiddingPrice1);
  CheckBox3->setChecked(s.BiddingPrice2);
  CheckBox4->setChecked(s.BiddingOK);
  CheckBox5->setChecked(s.NoDetailCheck);
  Notify->setChecked(s.Notify);
  RehearsalMin->setText(Number(s.RehearsalMin));
  PreviewLead->setText(Number(s.PreviewLead));
  StartUp1->setChecked(s.StartUp1);
  StartUp2->setChecked(s.StartUp2);
  StartUp3->setChecked(s.StartUp3);
  StartUp4->setChecked(s.StartUp4);
  StartUp5->setChecked(s.StartUp5);
  Edit2->setText(QStr(s.SendAddress));  // each runs Edit2Change
  Edit8->setText(QStr(s.FromAddress));
  CheckBox6->setChecked(s.BidUpdateMail);
  CheckBox7->setChecked(s.BidResultMail);
  CheckBox8->setChecked(s.CacheUse);
  CheckBox11->setChecked(s.MobileMail);
  CheckBox10->setChecked(s.AutoAdjust);
  // For a value outside 0 to 2 there is no button and the result is null; then none is checked,
  // and StoreControls leaves the setting as it was.
  if (QAbstractButton* item = SummerTimeItems->button(s.SummerTime)) item->setChecked(true);
  Edit10->setText(Number(s.SNTPTimeOut));
}

// Writes to the settings in memory only. Numbers that cannot be read get the fallback given with
// each call, not the earlier setting.
void TOptionBox::StoreControls() {
  TAppSettings& s = Settings;
  s.Alive = ProxyAlive->isChecked();
  // Cut after the conversion, so the limit counts bytes and not characters; a kanji takes two
  // bytes in Shift_JIS.
  s.Name = CutText(SjBytes(ProxyName->text()), kMaxProxyTextBytes);
  s.Port = WholeNumber(ProxyPort, 80);
  s.LocalNotUse = ProxyLocal->isChecked();
  s.Regist = ProxyRegist->isChecked();
  s.ConnectCheck = ConnectCheck->isChecked();
  s.DefaultBrow = DefaultBrow->isChecked();
  // The reverse of the division in FillControls: 15 typed becomes 900 seconds.
  s.WatchInitTime = MinutesToSeconds(Edit3);
  s.BiddingInitTime = MinutesToSeconds(Edit4);
  s.SellingInitTime = MinutesToSeconds(Edit5);
  s.WatchDetailInitTime = MinutesToSeconds(Edit6);
  s.BiddingDetailInitTime = MinutesToSeconds(Edit7);
  s.BiddingCount = WholeNumber(Edit1, 15);
  s.BiddingCountDown = CheckBox1->isChecked();
  s.BiddingPrice1 = CheckBox2->isChecked();
  s.BiddingPrice2 = CheckBox3->isChecked();
  s.BiddingOK = CheckBox4->isChecked();
  s.NoDetailCheck = CheckBox5->isChecked();
  s.Notify = Notify->isChecked();
  // Negative input becomes 0, which the caption explains as no check; text that is not a number
  // gives 3.
  s.RehearsalMin = std::max(WholeNumber(RehearsalMin, 3), 0);
  // Held at 0 or more in the same way, with 10 as the fallback; 0 means fetching at the time of
  // the bid.
  s.PreviewLead = std::max(0, WholeNumber(PreviewLead, 10));
  s.StartUp1 = StartUp1->isChecked();
  s.StartUp2 = StartUp2->isChecked();
  s.StartUp3 = StartUp3->isChecked();
  s.StartUp4 = StartUp4->isChecked();
  s.StartUp5 = StartUp5->isChecked();
  // Also cut by bytes, but to the general text limit instead of the proxy one.
  s.SendAddress = CutText(SjBytes(Edit2->text()), kMaxTextBytes);
  s.FromAddress = CutText(SjBytes(Edit8->text()), kMaxTextBytes);
  s.BidUpdateMail = CheckBox6->isChecked();
  s.BidResultMail = CheckBox7->isChecked();
  s.CacheUse = CheckBox8->isChecked();
  s.MobileMail = CheckBox11->isChecked();
  s.AutoAdjust = CheckBox10->isChecked();
  // checkedId is -1 when no button is checked, and that must not replace the stored value.
  if (const int chosen = SummerTimeItems->checkedId(); chosen >= 0) s.SummerTime = chosen;
  s.SNTPTimeOut = WholeNumber(Edit10, 5);
}

// Runs for a change in either address. Disabling a box leaves its tick alone, so the choice
// returns with the address, and StoreControls stores the tick even while the box is disabled.
void TOptionBox::Edit2Change() {
  const bool both = !Edit2->text().isEmpty() && !Edit8->text().isEmpty();
  CheckBox6->setEnabled(both);
  CheckBox7->setEnabled(both);
}

// Disables the user's own proxy fields while the registry option is ticked. Their contents stay,
// so they are still stored and are there again when the tick is removed.
void TOptionBox::ProxyRegistMouseUp() {
  const bool own = !ProxyRegist->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{ProxyAlive, ProxyName, ProxyPort, ProxyLocal,
                                                    Label1, Label2})
    w->setEnabled(own);
}

void TOptionBox::Timer1Timer() {
  // The time is read once, so the text shown and the delay to the next run belong to the same
  // moment.
  const QDateTime now = Clock.ClockNow();
  Edit9->setText(now.toString(QStringLiteral("MM/dd hh:mm:ss")));
  // The delay comes from the milliseconds already gone in this second: with 400 gone, the next
  // second is 600 ms away.
  Timer1->start(TickDelayMs(now.time().msec()));
}

// Stores the id as soon as a button is checked, without waiting for StoreControls.
void TOptionBox::SummerTimeClick(int index) { Settings.SummerTime = index; }

void TOptionBox::AdjustClick() {
  // Keeps a second adjustment from being started here while one is under way; the callback below
  // enables the button again.
  Adjust->setEnabled(false);
  // The timeout in the field goes into the settings before the adjustment starts, so the user need
  // not press OK first.
  Settings.SNTPTimeOut = WholeNumber(Edit10, 5);
  // The answer may come after the dialog is closed. A QPointer turns null when the button is
  // destroyed, and the callback holds this pointer alone, not the dialog.
  QPointer<QPushButton> button = Adjust;
  Clock.AdjustClockNow([button] {
    if (button) button->setEnabled(true);
  });
}

}  // namespace bw
