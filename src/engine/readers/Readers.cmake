# Page readers: pure functions of page bytes, in the core; saved pages as
# files of the data folder beside them.
bw_sources(
  CORE EucText.h EucText.cpp Markers.h Markers.cpp StatusPage.h StatusPage.cpp ItemPage.h
       ItemPage.cpp OperationPages.h OperationPages.cpp SavedPageMemo.h SavedPageMemo.cpp
  ENGINE SavedPage.h SavedPage.cpp PageReader.h PageReader.cpp
)
