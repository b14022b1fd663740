# The dialogs: bidding, login, category, options, and their buttons.
bw_sources(
  WINDOW DialogButtons.h DialogButtons.cpp OptionBox.h OptionBox.cpp BiddingBox.h BiddingBox.cpp
         LoginBox.h LoginBox.cpp CategoryBox.h CategoryBox.cpp FormDialogs.h
)
