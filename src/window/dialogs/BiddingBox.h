#pragma once
// The bid dialog, in its three modes: a bid made now, a new reservation and
// a changed one. AskBid (FormDialogs.h) fills it from values and reads it
// back; the dialog judges nothing (the service judges the amount).
#include <QDialog>

#include "engine/run/BidForms.h"

class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace bw {

class TBiddingBox final : public QDialog {
  Q_OBJECT

public:
  explicit TBiddingBox(QWidget* parent = nullptr);

  // Bid now: caption and OK button "入札", the lead time disabled. The two
  // reservation modes keep the design ("入札予約", "予約", lead time on).
  void SetMode(TBiddingMode mode);
  // The mode and the item's fields; the auto-extension indicator shows when
  // the item extends.
  void ShowItem(const TBidItemView& item);
  // The form's fields, and what they read now.
  void Fill(const TBidForm& form);
  TBidForm Form() const;
  TBiddingMode Mode() const { return mode; }

  QLabel* Label1 = nullptr;  // the auction title
  QLineEdit* Price = nullptr;
  QLineEdit* Hight = nullptr;  // highest bidder (bid count on a search row)
  QLineEdit* Last = nullptr;
  QLineEdit* Finish = nullptr;
  QLineEdit* Unit = nullptr;
  QLineEdit* Auction = nullptr;
  QLineEdit* Wish = nullptr;
  QLineEdit* Bid = nullptr;
  QLineEdit* Count = nullptr;
  QLabel* Label16 = nullptr;  // "/" and the quantity on offer
  QLineEdit* Pass = nullptr;
  QLineEdit* Hour = nullptr;
  QLineEdit* Min = nullptr;
  QLineEdit* Sec = nullptr;
  QLabel* Label6 = nullptr;        // "終了の"
  QLabel* Label8 = nullptr;        // "時間"
  QLabel* Label14 = nullptr;       // "分"
  QLabel* Label9 = nullptr;        // "秒前に入札"
  QLabel* FireTime = nullptr;      // the second the bid fires, as the lead time is typed
  QLineEdit* Group = nullptr;      // a reservation's group: one of them is won
  QLabel* GroupWarning = nullptr;  // shown when a member ends too close to another
  QCheckBox* CheckBox1 = nullptr;  // auto-extension indicator, shown or hidden only
  QLabel* LastBid = nullptr;       // the last attempt on the auction; hidden when none
  QPushButton* BitBtn1 = nullptr;  // OK
  QPushButton* BitBtn2 = nullptr;  // Cancel

  void FormCreate();
  // A click puts the indicator back: it shows, it is not a choice.
  void CheckBox1MouseUp();

private:
  void CreateFields();
  void ShowFireTime();
  void CreateAutoExtendBox();
  QGridLayout* LayOutFields();
  QHBoxLayout* LayOutLeadTime();
  QHBoxLayout* LayOutButtons();
  // Shows the warning when the group and lead time typed make a member end
  // too close to another of its group.
  void UpdateGroupWarning();
  bool AutoExtendState = false;
  TBidItemView item;
  TBiddingMode mode = TBiddingMode::NewReservation;
};

}  // namespace bw
