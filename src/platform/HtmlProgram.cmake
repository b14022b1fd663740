# The program registered for HTML files (GIO).
bw_sources(
  ENGINE HtmlProgram.h HtmlProgram.cpp
)
