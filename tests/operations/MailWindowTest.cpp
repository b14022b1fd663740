// Mail in the real window against the in-process service: the item form's
// POST body byte for byte, the mobile two-step exchange, and mails that wait
// their turn in order.
#include <QFile>
#include <QRegularExpression>

#include "engine/mail/MailRules.h"
#include "engine/refresh/RefreshRules.h"
#include "engine/transfer/Endpoints.h"
#include "ground/ListModel.h"
#include "ground/SjisText.h"
#include "operations/PagesWindow.h"

namespace bw::test {
namespace {

using namespace std::chrono_literals;

// Signs in and fills in both mail addresses before each test, so a mail can start at once. The
// tests queue mails through the menu command, a refresh or SendItemMail, let Settle run the
// exchange to its end, then compare what the service logged with the window's log, panels and
// sending state.
class MailWindow : public TPagesWindow {
protected:
  void SetUp() override {
    TPagesWindow::SetUp();
    SignIn();
    window->Settings().SendAddress = "to@example.jp";
    window->Settings().FromAddress = "me@example.jp";
  }
  static ListRow Row(const std::string& id, const std::string& title = "t") {
    return ListRow{title, {id, "1,000", "bob", "1", "-"}, 0};
  }
  // Holds back the answers on one path, so a mail stays in flight while others queue behind it.
  // The stall is a fault of the service, which ClearFaults takes away again.
  void SlowMailForm(const char* path, std::chrono::milliseconds delay) {
    sim::Fault stall;
    stall.kind = sim::Fault::Kind::Stall;
    stall.delay = delay;
    service.SetFault(path, stall);
  }
  // Ids in the order the service recorded the mails, so comparing the result checks order as well
  // as number.
  std::vector<std::string> MailedIds() const {
    std::vector<std::string> ids;
    for (const sim::Mail& m : service.Mails()) ids.push_back(m.auctionId);
    return ids;
  }
  bool PanelsClear() const { return window->Panel(1).isEmpty() && window->Panel(2).isEmpty(); }
  TMail& Mail() const { return window->Engine().Mail(); }
  bool Sending() const { return Mail().MailSending(); }
};

TEST_F(MailWindow, MailToPostsTheItemFormByteForByte) {
  // A title that would add a recipient if it went as it is.
  const std::string title = Sj("赤い 傘&emlists=someone@example.net");
  AddRow(0, Row("b101", title));
  Select(0, 0);
  // Counted before the command, so that RequestsFrom leaves out whatever the service logged
  // earlier, such as in SetUp.
  const std::size_t before = service.Requests().size();
  window->Trigger("MailTo");
  // Checked before Settle: the mail must count as sending as soon as the command returns, not only
  // once an answer comes.
  EXPECT_TRUE(Sending());
  ASSERT_TRUE(Settle());
  const auto requests = RequestsFrom(before);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].host, "edit2.auctions.yahoo.co.jp");
  EXPECT_EQ(requests[0].path, "/jp/config/amgr");
  // Single "&" separators, the blank of the subject and the Shift-JIS bytes
  // as they are, the title's "&" and "=" encoded, the message percent-encoded
  // as it is stored and not again.
  EXPECT_EQ(requests[0].body,
            "?&emlists=to@example.jp&fullName=Bidwarden&fromAddr=me@example.jp"
            "&subject=Bidwarden Send&emsg=%B8%AB%A4%C6%A4%CD&aID=b101&doit=1&u=&action=sendmail"
            "&Title=" +
                Sj("赤い 傘%26emlists%3Dsomeone@example.net"));
  // The title comes back whole and there is one recipient, so the "&emlists=" inside the title was
  // read as text and not as a second field.
  ASSERT_EQ(service.Mails().size(), 1u);
  EXPECT_EQ(service.Mails()[0].title, title);
  EXPECT_EQ(service.Mails()[0].recipients, "to@example.jp");
  EXPECT_FALSE(Sending());
  EXPECT_TRUE(PanelsClear());
  EXPECT_TRUE(LogText().contains(QString::fromUtf8("メール送信")));
}

TEST_F(MailWindow, MobileMailSendsTheConfirmationValueBack) {
  window->Settings().MobileMail = true;
  window->Settings().SendAddress = "keitai@example.jp";
  AddRow(1, Row("c7"));
  Select(1, 0);
  const std::size_t before = service.Requests().size();
  window->Trigger("MailTo");
  ASSERT_TRUE(Settle());
  const auto targets = Targets(before);
  // One mail, two requests: the confirmation page first, then the ok page that completes it.
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[0],
            "/web/easy/confirm?mobmail=keitai@example.jp&mobmail2=keitai@example.jp"
            "&login=alice&passwd=pw123&dest=2&.chpw=" +
                Sj("URLを送信"));
  // The value comes from the confirmation page the service sent.
  QFile page(window->DataPath(QStringLiteral("mail.html")));
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  // Latin-1 turns each byte into one character, so the page's other bytes cannot upset the match;
  // the pattern itself is plain ASCII.
  const auto value = QRegularExpression(QStringLiteral("name=\"passwd\" value=\"([^\"]+)\""))
                         .match(QString::fromLatin1(page.readAll()));
  ASSERT_TRUE(value.hasMatch());
  // The passwd here is the one read from the page's form field, where the first request carried
  // the session's password.
  EXPECT_EQ(targets[1], "/web/easy/ok?mobmail=keitai@example.jp&login=alice&passwd=" +
                            value.captured(1).toStdString() +
                            "&dest=2&.chpw=" + Sj("確認・URLを送信"));
  const auto mails = service.Mails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].kind, "mobile");
  EXPECT_EQ(mails[0].recipients, "keitai@example.jp");
  EXPECT_FALSE(Sending());
  EXPECT_TRUE(PanelsClear());
  // The first request has the password in its address, so a log line quoting that address in full
  // would show it.
  EXPECT_FALSE(LogText().contains(QStringLiteral("pw123")));
}

// Each case queues two mails. The first must stop at its confirmation and the second go through
// both steps, which makes three requests: confirm, confirm, ok.
TEST_F(MailWindow, AConfirmationThatCannotBeReadEndsThatMailAndTheNextGoesOn) {
  window->Settings().MobileMail = true;
  struct Case {
    const char* what;
    bool wrongPassword;  // the service answers its error page, no form
    std::optional<sim::Fault> fault;
  };
  sim::Fault status;
  status.kind = sim::Fault::Kind::Status;
  status.status = 500;
  // Once only: both mails ask for the same path, and a lasting fault would fail the second one
  // too.
  status.times = 1;
  sim::Fault cut;
  cut.kind = sim::Fault::Kind::CutBody;
  cut.bytes = 200;
  cut.times = 1;
  const Case cases[] = {{"error page", true, std::nullopt},
                        {"status 500", false, status},
                        {"cut body", false, cut}};
  for (const Case& c : cases) {
    if (c.fault) service.SetFault("/web/easy/confirm", *c.fault);
    // Only the first mail may see the wrong password. It is put right as soon as SendItemMail
    // returns, so the case relies on that call taking the password for its request before the
    // event loop runs again.
    window->Session().Password = c.wrongPassword ? "wrong" : "pw123";
    const std::size_t before = service.Requests().size();
    const std::size_t mailed = service.Mails().size();
    Mail().SendItemMail(Row("1"), MailToMessage);
    window->Session().Password = "pw123";
    Mail().SendItemMail(Row("2"), MailToMessage);
    ASSERT_TRUE(Settle()) << c.what;
    const auto targets = Targets(before);
    ASSERT_EQ(targets.size(), 3u) << c.what;
    EXPECT_EQ(targets[0].rfind("/web/easy/confirm?", 0), 0u) << c.what;
    EXPECT_EQ(targets[1].rfind("/web/easy/confirm?", 0), 0u) << c.what;
    EXPECT_EQ(targets[2].rfind("/web/easy/ok?", 0), 0u) << c.what;
    EXPECT_EQ(service.Mails().size(), mailed + 1) << c.what;
    EXPECT_FALSE(Sending()) << c.what;
    service.ClearFaults();
  }
}

TEST_F(MailWindow, FivePriceChangesInOneRefreshSendFiveMailsInListOrder) {
  window->Settings().BidUpdateMail = true;
  const std::vector<std::string> ids = {"b1", "c2", "3", "d4", "e5"};
  for (const std::string& id : ids) {
    sim::Auction a = Auction(id, 600);
    // Price, bidder, bid count and history agree on a single bid of 1000 by alice, which the
    // rival's 1500 later beats.
    a.price = a.startPrice = 1000;
    a.bidder = "alice";
    a.bids = 1;
    a.history.push_back({"alice", 1000, service.Clock().Now() - 1h});
    service.PutAuction(a);
  }
  // The first refresh only fills the list with the old prices. It must send no mail itself, or the
  // ids compared at the end would be more than five.
  window->Engine().Refresh().RaiseDue(TDue::Bidding);
  Tick();
  ASSERT_EQ(Ids(1).size(), ids.size());
  for (const std::string& id : ids)
    ASSERT_EQ(service.RivalBid(id, "carol", 1500).outcome, sim::BidOutcome::Accepted);
  // Each mail takes a while, so the others are started while one is in flight.
  SlowMailForm("/jp/config/amgr", 150ms);
  window->Engine().Refresh().RaiseDue(TDue::Bidding);
  Tick();
  ASSERT_TRUE(Settle());
  // Compared with the list's own order, which need not be the order in which the auctions were
  // put.
  EXPECT_EQ(MailedIds(), Ids(1));
  for (const sim::Mail& m : service.Mails()) EXPECT_EQ(m.message, PriceChangeMailMessage);
  // One at a time: each form went out after the one before was answered.
  std::vector<sim::LoggedRequest> forms;
  for (const auto& r : service.Requests())
    if (r.path == "/jp/config/amgr") forms.push_back(r);
  ASSERT_EQ(forms.size(), ids.size());
  // Starts at 1 because each form is measured against the one before: five forms give four gaps. A
  // gap under the 150 ms stall would mean a form left before the previous answer.
  for (std::size_t i = 1; i < forms.size(); ++i)
    EXPECT_GE(forms[i].wallTime - forms[i - 1].wallTime, 150ms) << i;
  EXPECT_FALSE(Sending());
}

TEST_F(MailWindow, AMailPastItsLimitIsNotSentAndTheQueueGoesOn) {
  SlowMailForm("/jp/config/amgr", 100ms);
  Mail().SendItemMail(Row("1"), MailToMessage);
  // The title alone is as long as the limit, so the address with its other fields must exceed it.
  // Queued behind a slow mail, it is refused with another still waiting, and mail 3 shows that the
  // queue moves on.
  Mail().SendItemMail(Row("2", std::string(MailUrlMax, 't')), MailToMessage);
  Mail().SendItemMail(Row("3"), MailToMessage);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(MailedIds(), (std::vector<std::string>{"1", "3"}));
  EXPECT_TRUE(LogText().contains(QString::fromUtf8("メールが長すぎるため送信しません")));
}

TEST_F(MailWindow, StopEndsTheMailInFlightAndTheWaitingOnes) {
  SlowMailForm("/jp/config/amgr", 2000ms);
  const std::size_t before = service.Requests().size();
  for (const char* id : {"1", "2", "3"}) Mail().SendItemMail(Row(id), MailToMessage);
  // Waits until the first form has reached the service; a stop pressed earlier might find nothing
  // in flight. The 2000 ms stall then keeps it unanswered while the stop is pressed.
  ASSERT_TRUE(QTest::qWaitFor([&] { return RequestsFrom(before).size() == 1; }, 5000));
  window->Engine().Transfers().EnterBusy();
  PressStop();
  ASSERT_TRUE(Settle());
  // Still the one request: mails 2 and 3 were dropped from the queue and not sent after the stop.
  EXPECT_EQ(RequestsFrom(before).size(), 1u);
  EXPECT_FALSE(Sending());
  EXPECT_TRUE(LogText().contains(QString::fromUtf8("送信を待つメールを取り消しました")));
  // The next mail goes out as usual.
  service.ClearFaults();
  Mail().SendItemMail(Row("4"), MailToMessage);
  ASSERT_TRUE(Settle());
  // Only the last id is compared, which leaves open whether the service recorded the stopped first
  // mail.
  EXPECT_EQ(MailedIds().back(), "4");
}

}  // namespace
}  // namespace bw::test
