// The real bidwarden against the real bidwarden-sim: a reservation a few
// seconds ahead fires by itself, and with BidResultMail on its result mail
// reaches the service's mail form, its body byte for byte.
#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <csignal>
#include <string>

#include "engine/mail/MailRules.h"
#include "ground/ListFile.h"
#include "ground/SjisText.h"
#include "support/RealProgram.h"
#include "support/TestFiles.h"

namespace bw {
namespace {

// Runs one reservation from list file to result mail. The scenario gives the sim a single auction
// and a signed-in user; the test writes the matching row and the settings before it starts the
// program, since both are there for its start-up. It then polls the file in which the sim records
// request bodies, with Bodies splitting it into records, until a mail shows up. Both processes are
// ended before the mail and the stored row are compared.
constexpr const char* kScenario = R"({
 "accounts": [{"id": "e2e_user", "password": "e2e-pass"}],
 "browserSignedIn": "e2e_user",
 "auctions": [{"id": "b1001", "price": 1000, "endsIn": 3600}]
})";

// The bodies file of the sim: records "<method> <path> <length>\n<bytes>\n".
std::vector<std::pair<std::string, std::string>> Bodies(const std::string& file) {
  // Splits by the stated length, not by line, so a body may hold line breaks. With "POST /p
  // 5\nhello\n", eol is 9 and blank 7, the body is the 5 bytes from 10, and the next record starts
  // at 16.
  std::vector<std::pair<std::string, std::string>> out;
  std::size_t at = 0;
  while (at < file.size()) {
    const std::size_t eol = file.find('\n', at);
    if (eol == std::string::npos) break;
    const std::string head = file.substr(at, eol - at);
    const std::size_t blank = head.rfind(' ');
    const std::size_t length = std::stoul(head.substr(blank + 1));
    // The sim may still be writing while the file is polled: a record cut short is left out, and
    // the next poll reads the file from the start again.
    if (eol + 1 + length > file.size()) break;
    out.emplace_back(head.substr(0, blank), file.substr(eol + 1, length));
    at = eol + 1 + length + 1;
  }
  return out;
}

TEST(MailE2E, AReservationsResultMailReachesTheServiceByteForByte) {
  TRealProgram program{QStringLiteral(BW_BIDWARDEN)};
  ASSERT_TRUE(program.Ready());
  const QString prog = program.Folder();
  ASSERT_TRUE(QDir().mkpath(program.Data()));

  const QString bodiesFile = program.Root() + QStringLiteral("/bodies");
  TRealSim service{QStringLiteral(BW_SIM),
                   program.Root(),
                   kScenario,
                   {QStringLiteral("--bodies"), bodiesFile}};
  ASSERT_TRUE(service.Ready());
  program.TrustAuthority(service.CaFile());
  QProcess& sim = service.Process();

  // The & in the title would end the Title field early if it were sent as it is; the mail expected
  // below has it as %26.
  const std::string title = Sj("腕時計 セイコー&箱付き");
  const QDateTime due = QDateTime::currentDateTime().addSecs(6);
  std::string rows;
  AppendListLine(rows,
                 ListRow{title, {"b1001", "-", "1500", ListTimeText(due), Sj("入札待ち"), "1"}, 0});
  ASSERT_TRUE(WriteBytes(prog + QStringLiteral("/DATA/log6.csv"), rows));
  ASSERT_TRUE(WriteBytes(prog + QStringLiteral("/Bidwarden.ini"),
                         QuietBidSettings(service.HttpPort(),
                                          "BidResultMail=1\r\nSendAddress=to@example.jp\r\n"
                                          "FromAddress=me@example.jp\r\n")));

  const auto started = program.Start();
  QProcess& client = *started;

  const auto mails = [&] {
    std::vector<std::string> found;
    for (const auto& [what, body] : Bodies(ReadBytes(bodiesFile)))
      if (what == "POST /jp/config/amgr") found.push_back(body);
    return found;
  };
  // The outcome is only kept here and asserted once both processes have ended, so that a failure
  // prints all the sim recorded.
  const bool mailed = QTest::qWaitFor([&] { return !mails().empty(); }, 30000);
  QTest::qWait(500);  // nothing more may follow
  ::kill(static_cast<pid_t>(client.processId()), SIGTERM);
  EXPECT_TRUE(client.waitForFinished(15000));
  sim.terminate();
  sim.waitForFinished(5000);
  ASSERT_TRUE(mailed) << ReadBytes(bodiesFile);

  const auto sent = mails();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0],
            "?&emlists=to@example.jp&fullName=Bidwarden&fromAddr=me@example.jp"
            "&subject=Bidwarden Send&emsg=" +
                std::string(BidSucceededMailMessage) +
                "&aID=b1001&doit=1&u=&action=sendmail&Title=" + Sj("腕時計 セイコー%26箱付き"));
  // The row went in as waiting; its state, at index 4, must now say the bid succeeded.
  const auto stored = ParseListFile(ReadBytes(prog + QStringLiteral("/DATA/log6.csv")));
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].SubItems.at(4), Sj("入札成功"));
}

}  // namespace
}  // namespace bw
