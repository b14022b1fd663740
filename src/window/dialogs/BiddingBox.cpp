/*
 * Builds the bid dialog in code, shows an item and a bid form in it, and reads the form back. The
 * constructor makes the controls before the layouts that place them. AskBid then calls ShowItem
 * before Fill, so that the mode and the item are known when Fill's changes to the edits run
 * ShowFireTime and UpdateGroupWarning. Engine text passes through QStr on its way to the controls
 * and through SjBytes or SjSecret on its way back.
 */
#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <QDialog>
#include "engine/bidding/BidFormRules.h"
#include "engine/bidding/CountdownRules.h"
#include "engine/bidding/GroupRules.h"
#include "ground/QtText.h"
#include "ground/SjisText.h"
#include "window/dialogs/BiddingBox.h"
#include "window/dialogs/DialogButtons.h"
#include "window/dialogs/FormDialogs.h"

namespace bw {

namespace {

// `parent` owns the label, so nothing here deletes it.
QLabel* NewLabel(QWidget* parent, const char* name, const char* text) {
  auto* label = new QLabel(QStr(Sj(text)), parent);
  label->setObjectName(QLatin1String(name));
  label->setTextFormat(Qt::PlainText);  // titles come from pages: "<img ...>" is text
  return label;
}

// `text` is read as Latin-1, so it suits plain ASCII defaults only. A read-only edit still takes
// the focus by a click, which lets its text be selected and copied.
QLineEdit* NewEdit(QWidget* parent, const char* name, const char* text, bool readOnly) {
  auto* edit = new QLineEdit(QString::fromLatin1(text), parent);
  edit->setObjectName(QLatin1String(name));
  if (readOnly) {
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::ClickFocus);  // not a tab stop
  }
  return edit;
}

// Works on a copy of the widget's font, so family and size stay as the style chose them.
void Embolden(QWidget* w) {
  QFont f = w->font();
  f.setBold(true);
  w->setFont(f);
}

}  // namespace

// FormCreate runs last because it reads CheckBox1, and the layout helpers need the controls and
// both buttons to exist already.
TBiddingBox::TBiddingBox(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("BiddingBox"));
  setWindowTitle(QStr(Sj("入札予約")));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setModal(true);
  CreateFields();
  CreateAutoExtendBox();
  const TDialogButtons closing = MakeDialogButtons(*this, QStr(Sj("予約")));
  BitBtn1 = closing.Ok;
  BitBtn2 = closing.Cancel;

  QGridLayout* fields = LayOutFields();
  QHBoxLayout* lead = LayOutLeadTime();
  QHBoxLayout* buttons = LayOutButtons();
  // The nested layouts are made without a parent; adding them here passes them to this layout, and
  // with it to the dialog.
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addLayout(fields);
  layout->addWidget(LastBid);
  layout->addLayout(lead);
  layout->addWidget(FireTime);
  layout->addLayout(buttons);
  setMinimumWidth(420);
  FormCreate();
}

// The title, the item's fields and the lead time; the order they are made in is the tab order.
void TBiddingBox::CreateFields() {
  // The texts given here, such as "Price", only fill the controls until ShowItem and Fill replace
  // them.
  Label1 = NewLabel(this, "Label1", "タイトル");
  Embolden(Label1);
  Label1->setWordWrap(true);
  Price = NewEdit(this, "Price", "Price", true);
  Hight = NewEdit(this, "Hight", "Hight", true);
  Last = NewEdit(this, "Last", "Last", true);
  Finish = NewEdit(this, "Finish", "Finish", true);
  Unit = NewEdit(this, "Unit", "Unit", true);
  Auction = NewEdit(this, "Auction", "Auction", true);
  Wish = NewEdit(this, "Wish", "Wish", true);
  Embolden(Wish);
  Bid = NewEdit(this, "Bid", "", false);
  Count = NewEdit(this, "Count", "1", false);
  // Two characters hold a quantity up to 99. Qt applies the limit to text set by code as well as
  // to typed text.
  Count->setMaxLength(2);
  Label16 = NewLabel(this, "Label16", "/1");
  Pass = NewEdit(this, "Pass", "", false);
  Pass->setEchoMode(QLineEdit::Password);
  Hour = NewEdit(this, "Hour", "0", false);
  Hour->setMaxLength(3);
  Min = NewEdit(this, "Min", "15", false);
  Min->setMaxLength(2);
  Sec = NewEdit(this, "Sec", "0", false);
  Sec->setMaxLength(2);
  for (QLineEdit* e : {Hour, Min, Sec}) e->setMaximumWidth(48);
  Count->setMaximumWidth(40);
  Label6 = NewLabel(this, "Label6", "終了の");
  Label8 = NewLabel(this, "Label8", "時間");
  Label14 = NewLabel(this, "Label14", "分");
  Label9 = NewLabel(this, "Label9", "秒前に入札");
  LastBid = NewLabel(this, "LastBid", "");
  LastBid->setWordWrap(true);
  LastBid->setTextFormat(Qt::PlainText);  // the service's sentence, as it came
  LastBid->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // ShowItem decides whether it appears.
  LastBid->hide();
  FireTime = NewLabel(this, "FireTime", "");
  // Connected only after the four edits and FireTime exist, because the slot reads all the edits
  // and writes the label. Finish is among them since the time is counted back from it.
  for (QLineEdit* e : {Hour, Min, Sec, Finish})
    connect(e, &QLineEdit::textChanged, this, &TBiddingBox::ShowFireTime);
  Group = NewEdit(this, "Group", "", false);
  Group->setMaxLength(3);
  Group->setMaximumWidth(40);
  GroupWarning = NewLabel(this, "GroupWarning",
                          "同じグループの予約と終了時刻が近すぎるため、先の結果がわかる前に"
                          "入札時刻になることがあります");
  GroupWarning->setWordWrap(true);
  QPalette red = GroupWarning->palette();
  // WindowText is the role a label draws its text in; the rest of the palette stays the style's.
  red.setColor(QPalette::WindowText, Qt::red);
  GroupWarning->setPalette(red);
  GroupWarning->setVisible(false);
  // Finish is left out here: the warning takes the end from the item shown, not from the text of
  // that edit.
  for (QLineEdit* e : {Group, Hour, Min, Sec})
    connect(e, &QLineEdit::textChanged, this, &TBiddingBox::UpdateGroupWarning);
}

// The red "自動延長あり" indicator: no tab stop, and a click changes nothing.
void TBiddingBox::CreateAutoExtendBox() {
  CheckBox1 = new QCheckBox(QStr(Sj("自動延長あり")), this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox1->setChecked(true);
  CheckBox1->setFocusPolicy(Qt::NoFocus);
  Embolden(CheckBox1);
  QPalette red = CheckBox1->palette();
  // Both roles are set because styles differ in which one they use for a check box's caption.
  red.setColor(QPalette::WindowText, Qt::red);
  red.setColor(QPalette::ButtonText, Qt::red);
  CheckBox1->setPalette(red);
  // Qt sends clicked after the box has toggled, and does not send it for setChecked, so the slot
  // can put the state back without running itself again.
  connect(CheckBox1, &QCheckBox::clicked, this, &TBiddingBox::CheckBox1MouseUp);
}

// Caption and field, row by row.
QGridLayout* TBiddingBox::LayOutFields() {
  auto* fields = new QGridLayout;
  int row = 0;
  // Adds one row and moves `row` on. With `extra`, both widgets share the second column and the
  // stretch keeps them together at the left; the buddy ties the caption to `field`.
  const auto add = [&](const char* caption, QWidget* field, QWidget* extra = nullptr) {
    QLabel* label = NewLabel(this, "", caption);
    label->setBuddy(field);
    fields->addWidget(label, row, 0);
    if (extra) {
      auto* pair = new QHBoxLayout;
      pair->addWidget(field);
      pair->addWidget(extra);
      pair->addStretch();
      fields->addLayout(pair, row, 1);
    } else {
      fields->addWidget(field, row, 1);
    }
    ++row;
  };
  add("現在の価格", Price);
  add("最高額入札者", Hight);
  add("残り時間", Last);
  add("終了日時", Finish);
  add("入札単位", Unit);
  add("オークションID", Auction);
  add("希望落札価格", Wish);
  // `row` has already moved past the row just added: after seven calls it is 7, so the caption of
  // Wish is at row 6. It takes the bold font that CreateFields gave the field.
  fields->itemAtPosition(row - 1, 0)->widget()->setFont(Wish->font());
  add("入札額", Bid);
  add("数量", Count, Label16);
  add("パスワード", Pass);
  add("グループ", Group);
  // Below the last caption row, across both columns.
  fields->addWidget(GroupWarning, row, 0, 1, 2);
  return fields;
}

// "終了の H 時間 M 分 S 秒前に入札" on one line.
QHBoxLayout* TBiddingBox::LayOutLeadTime() {
  auto* lead = new QHBoxLayout;
  lead->addWidget(Label6);
  lead->addWidget(Hour);
  lead->addWidget(Label8);
  lead->addWidget(Min);
  lead->addWidget(Label14);
  lead->addWidget(Sec);
  lead->addWidget(Label9);
  lead->addStretch();
  return lead;
}

// The indicator at the left, OK and Cancel at the right.
QHBoxLayout* TBiddingBox::LayOutButtons() {
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(CheckBox1);
  buttons->addStretch();
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  return buttons;
}

// Remembers the state that CheckBox1MouseUp restores, which is the checked one set in
// CreateAutoExtendBox.
void TBiddingBox::FormCreate() { AutoExtendState = CheckBox1->isChecked(); }

void TBiddingBox::CheckBox1MouseUp() { CheckBox1->setChecked(AutoExtendState); }

// Auction and Finish are not set here although they describe the item: Fill takes them from the
// form.
void TBiddingBox::ShowItem(const TBidItemView& item) {
  // The parameter hides the member, hence `this->`. The copy is kept because UpdateGroupWarning
  // needs it for as long as the dialog is open.
  this->item = item;
  SetMode(item.Mode);
  Label1->setText(QStr(item.Title));
  Price->setText(QStr(item.Price));
  Hight->setText(QStr(item.Bidder));
  Last->setText(QStr(item.TimeLeft));
  Unit->setText(QStr(item.BidUnit));
  Wish->setText(QStr(item.WishPrice));
  Label16->setText(QStr("/" + item.OnOffer));
  CheckBox1->setVisible(item.AutoExtend);
  LastBid->setText(QStr(item.LastAttempt));
  // Hidden rather than left blank, so the layout keeps no empty row for it.
  LastBid->setVisible(!item.LastAttempt.empty());
}

// Slots run while the fields are only partly filled. That does no harm, as they read the edits
// anew on each change and the last change leaves the final result.
void TBiddingBox::Fill(const TBidForm& form) {
  Auction->setText(QStr(form.AuctionId));
  Finish->setText(QStr(form.EndTime));
  Bid->setText(QStr(form.Amount));
  Count->setText(QStr(form.Quantity));
  Pass->setText(QStr(form.Password));
  Hour->setText(QString::number(form.Lead.Hour));
  Min->setText(QString::number(form.Lead.Min));
  Sec->setText(QString::number(form.Lead.Sec));
  Group->setText(QStr(form.Group));
}

// Reads the edits as they stand, disabled ones included, so a bid made now still carries the lead
// time shown.
TBidForm TBiddingBox::Form() const {
  TBidForm form;
  form.AuctionId = SjBytes(Auction->text());
  form.EndTime = SjBytes(Finish->text());
  form.Amount = SjBytes(Bid->text());
  form.Quantity = SjBytes(Count->text());
  form.Password = SjSecret(Pass->text());
  form.Lead = LeadTimeOfFields(SjBytes(Hour->text()), SjBytes(Min->text()), SjBytes(Sec->text()));
  // For a bid made now the group stays at the form's default, whatever text the disabled edit
  // holds.
  if (mode != TBiddingMode::BidNow) form.Group = GroupText(SjBytes(Group->text()));
  return form;
}

void TBiddingBox::UpdateGroupWarning() {
  const TBidForm form = Form();
  const TLeadTime& lead = form.Lead;
  // The second the bid would fire: the item's end less the lead time in seconds. A lead of 1 hour,
  // 2 minutes and 3 seconds takes off 3600 + 120 + 3 = 3723.
  const std::int64_t second = item.EndCivil - (lead.Hour * 3600 + lead.Min * 60 + lead.Sec);
  const int group = GroupNumber(form.Group);
  // The `bw::` is needed: inside the class, GroupWarning alone names the label and not the
  // function.
  GroupWarning->setVisible(mode != TBiddingMode::BidNow && bw::GroupWarning(item, group, second));
}

void TBiddingBox::SetMode(TBiddingMode m) {
  mode = m;
  const bool now = m == TBiddingMode::BidNow;
  setWindowTitle(QStr(Sj(now ? "入札" : "入札予約")));
  BitBtn1->setText(QStr(Sj(now ? "入札" : "予約")));
  // The list's type is spelled out because it mixes edits and labels, from which no common element
  // type can be deduced.
  for (QWidget* w :
       std::initializer_list<QWidget*>{Hour, Min, Sec, Label6, Label8, Label14, Label9, Group})
    w->setEnabled(!now);
  FireTime->setVisible(!now);
}

void TBiddingBox::ShowFireTime() {
  // The year only matters for a 29 February; the dialog is open for minutes.
  FireTime->setText(QStr(FireTimeText(SjBytes(Finish->text()), QDate::currentDate().year(),
                                      LeadTimeOfFields(SjBytes(Hour->text()), SjBytes(Min->text()),
                                                       SjBytes(Sec->text())))));
}

std::optional<TBidForm> AskBid(TDialogRunner& host, const TBidItemView& item,
                               const TBidForm& form) {
  // The dialog lives only in this call, so its form is read before the return destroys it.
  // Cancelling drops what was typed.
  TBiddingBox box(host.DialogParent());
  box.ShowItem(item);
  box.Fill(form);
  if (host.RunDialog(box) != QDialog::Accepted) return std::nullopt;
  return box.Form();
}

}  // namespace bw
