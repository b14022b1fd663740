# Qt's own texts in Japanese.
bw_sources(
  APP QtJapanese.h QtJapanese.cpp
)
