# One piece of text in two encodings: Shift-JIS helpers (pure) and the Qt edge.
bw_sources(
  CORE SjisText.cpp
  APP QtText.cpp
)
