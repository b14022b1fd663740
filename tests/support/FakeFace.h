#pragma once
// A face for engine tests: it keeps what the engine shows (log lines, panels,
// the caption, the busy state, the progress) and answers what it asks as the
// test says, the way a person at the window would. Texts stay CP932.
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run/Face.h"

namespace bw::test {

class TFakeFace final : public TFace {
public:
  std::vector<std::string> log;
  std::array<std::string, 4> panels;
  std::string signedIn;
  bool busy = false;
  bool pagesEnabled = true;
  int progressDone = 0, progressTotal = 0;
  TTrayPicture tray = TTrayPicture::ICON1;
  std::map<TCommand, bool> commands;
  // Every message asked, in order (also the warnings that wait their turn).
  std::vector<std::string> messages;
  // Answers a message; by default OK for OK alone and "no" for a question.
  std::function<TAnswer(std::string_view text, TMessageButtons buttons)> answer;
  // Answer the dialogs; by default cancelled.
  std::function<std::optional<TBidForm>(const TBidItemView&, const TBidForm&)> bid;
  std::function<std::optional<TLoginForm>(const TLoginForm&)> login;
  // What the person has chosen.
  int activeList = 0;
  std::map<int, std::vector<int>> selected;
  std::string words, category;

  void AddLog(std::string_view line) override { log.emplace_back(line); }
  void SetStatusPanel(int panel, std::string_view text) override {
    if (panel >= 0 && panel < 4) panels[static_cast<std::size_t>(panel)] = std::string(text);
  }
  void ShowSignedIn(std::string_view loginId) override { signedIn = std::string(loginId); }
  void ShowProgress(int done, int total) override {
    progressDone = done;
    progressTotal = total;
  }
  void ShowTrayPicture(TTrayPicture picture) override { tray = picture; }
  void ShowBusy(bool on) override { busy = on; }
  void SetPagesEnabled(bool enabled) override { pagesEnabled = enabled; }
  void EnableCommand(TCommand command, bool enabled) override { commands[command] = enabled; }
  TAnswer ShowMessage(std::string_view text, TMessageIcon, TMessageButtons buttons) override {
    messages.emplace_back(text);
    if (answer) return answer(text, buttons);
    return buttons == TMessageButtons::Ok ? TAnswer::Ok : TAnswer::No;
  }
  void ShowWarningInTurn(std::string_view text) override {
    ShowMessage(text, TMessageIcon::Warning, TMessageButtons::Ok);
  }
  std::optional<TBidForm> AskBid(const TBidItemView& item, const TBidForm& form) override {
    return bid ? bid(item, form) : std::nullopt;
  }
  std::optional<TLoginForm> AskLogin(const TLoginForm& form) override {
    return login ? login(form) : std::nullopt;
  }
  int ActiveListIndex() const override { return activeList; }
  int SelectedRow(int list) const override {
    const auto it = selected.find(list);
    return it == selected.end() || it->second.empty() ? -1 : it->second.front();
  }
  std::vector<int> SelectedRows(int list) const override {
    const auto it = selected.find(list);
    return it == selected.end() ? std::vector<int>{} : it->second;
  }
  std::string SearchWords() const override { return words; }
  std::string SearchCategory() const override { return category; }

  // The log as one text, for searching.
  std::string LogText() const {
    std::string all;
    for (const std::string& line : log) all += line + '\n';
    return all;
  }
};

}  // namespace bw::test
