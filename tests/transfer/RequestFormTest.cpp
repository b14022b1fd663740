/*
 * Checks the text work that turns an address into a request, with no connection opened: each test
 * calls a function and compares what it returns. An address is first cut into host, port, path and
 * the rest, and a host is matched against a bypass list. Escaping has two layers. InsertedValue
 * guards one value before it goes into a query, then RequestLineBytes encodes blanks and refuses
 * control bytes in the whole line, so the last test runs them in that order.
 */
#include "engine/transfer/RequestForm.h"

#include <gtest/gtest.h>

#include "ground/SjisText.h"

namespace bw {
namespace {

TEST(RequestForm, SplitUrl) {
  struct Case {
    const char* url;
    const char* host;
    int port;
    const char* path;
    const char* extra;
  };
  // Extra begins at the first "?" or "#" and keeps that character, so "#frag?not-query" stays in
  // one piece. A missing path becomes "/", a missing port follows the scheme (80 or 443), user
  // info is dropped, and an IPv6 host keeps its brackets.
  const Case cases[] = {
      {"http://page.auctions.yahoo.co.jp/jp/auction/b1", "page.auctions.yahoo.co.jp", 80,
       "/jp/auction/b1", ""},
      {"http://h:8080/a?b=1&&c=%zz#f", "h", 8080, "/a", "?b=1&&c=%zz#f"},
      {"HTTP://h", "h", 80, "/", ""},
      {"http://h?q", "h", 80, "/", "?q"},
      {"http://u:p@h:81/x", "h", 81, "/x", ""},
      {"https://h/s", "h", 443, "/s", ""},
      {"http://[::1]:99/v6", "[::1]", 99, "/v6", ""},
      {"http://h/a#frag?not-query", "h", 80, "/a", "#frag?not-query"},
  };
  for (const Case& c : cases) {
    const auto parts = SplitUrl(c.url);
    ASSERT_TRUE(parts) << c.url;
    EXPECT_EQ(parts->Host, c.host) << c.url;
    EXPECT_EQ(parts->Port, c.port) << c.url;
    EXPECT_EQ(parts->Path, c.path) << c.url;
    EXPECT_EQ(parts->Extra, c.extra) << c.url;
  }
  for (const char* bad : {"", "ftp://h/", "http://", "http:///x", "http://h:0/", "http://h:65536/",
                          "http://h:8o/", "http://[::1/", "http://[::1]x/", "/relative"})
    EXPECT_FALSE(SplitUrl(bad)) << bad;
}

TEST(RequestForm, ProxyTexts) {
  EXPECT_EQ(ProxyTextOf("proxy.example", 8080), "proxy.example:8080");
  const std::string longName(300, 'n');
  EXPECT_EQ(ProxyTextOf(longName, 80), std::string(259, 'n'));
  // The 259 limit covers host and port together: 255 + 5 for ":8080" is 260, so the last digit
  // goes.
  EXPECT_EQ(ProxyTextOf(std::string(255, 'n'), 8080), std::string(255, 'n') + ":808");
  EXPECT_EQ(BypassTextOf("a;b", false), "a;b");
  EXPECT_EQ(BypassTextOf("a;b", true), "<local>");
  EXPECT_EQ(BypassTextOf(std::string(400, 'b'), false).size(), 259u);
}

TEST(RequestForm, BypassesProxy) {
  struct Case {
    const char* host;
    const char* list;
    bool bypass;
  };
  // Entries are split at ";" or ",", and blank ones match nothing. A pattern must cover the whole
  // host, regardless of case, and "*" may stand for no characters: "a*b*" takes "ab".
  const Case cases[] = {
      {"intranet", "<local>", true},
      {"page.auctions.yahoo.co.jp", "<local>", false},
      {"page.auctions.yahoo.co.jp", "*.yahoo.co.jp", true},
      {"PAGE.Auctions.yahoo.co.jp", "*.YAHOO.co.jp", true},
      {"yahoo.co.jp.evil", "*.yahoo.co.jp", false},
      {"10.1.2.3", "localhost; 10.*", true},
      {"host", "other,host", true},
      {"host", "", false},
      {"host", " ; ;", false},
      {"ab", "a*b*", true},
      {"abc", "a*d", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BypassesProxy(c.host, c.list), c.bypass) << c.host << " / " << c.list;
}

TEST(RequestForm, RequestLineBytesAndMethod) {
  EXPECT_EQ(RequestLineBytes("/a b?c d"), "/a%20b?c%20d");
  EXPECT_EQ(RequestLineBytes("/\x81\x5c&="), "/\x81\x5c&=");
  EXPECT_FALSE(RequestLineBytes("/a\rb"));
  // The explicit length 3 keeps the NUL in the string; a plain literal would end before it and
  // test just "/a".
  EXPECT_FALSE(RequestLineBytes(std::string("/a\0", 3)));
  EXPECT_TRUE(IsPostQuery("?a=1&action=sendmail"));
  // The word is found inside a longer value too, but its case counts, as the next line shows.
  EXPECT_TRUE(IsPostQuery("?emsg=xsendmailx"));
  EXPECT_FALSE(IsPostQuery("?action=sendMail"));
}

TEST(RequestForm, InsertedValueEncodesOnlyTheSyntaxBytes) {
  struct Case {
    std::string value, want;
  };
  const Case cases[] = {
      {"", ""},
      {"abc-123_x.y@z", "abc-123_x.y@z"},
      {"&=%+#", "%26%3D%25%2B%23"},
      {"tok&&Bid=99999999", "tok%26%26Bid%3D99999999"},
      {"T&emlists=someone@example.net", "T%26emlists%3Dsomeone@example.net"},
      // Already encoded text is encoded once more: only stored messages may
      // go in as they are, and they do not pass through here.
      {"%41", "%2541"},
      // "?" and "/" cannot end a query value; a blank waits for the request line.
      {"a b?c/d", "a b?c/d"},
      // Shift-JIS pairs whose trail bytes are ASCII ("ソ" 83 5C, "ー" 81 5B,
      // "＠" 81 97, "・" 81 45) and a half-width kana stay byte for byte.
      {Sj("ソー＠・ｱ"), Sj("ソー＠・ｱ")},
      {Sj("表&示"), Sj("表") + "%26" + Sj("示")},
  };
  for (const Case& c : cases) EXPECT_EQ(InsertedValue(c.value), c.want) << c.value;
  // A control byte is kept, so the transfer still fails on it.
  EXPECT_EQ(InsertedValue("a\r\nb"), "a\r\nb");
  EXPECT_FALSE(RequestLineBytes("/x?v=" + InsertedValue("a\r\nB=1")));
  // The "%" that the first layer wrote for "&" is not encoded again by the second.
  EXPECT_EQ(RequestLineBytes("/x?v=" + InsertedValue("a b&c")), "/x?v=a%20b%26c");
}

}  // namespace
}  // namespace bw
