# The program registered for HTML files (GIO).
bw_sources(
  APP HtmlProgram.h HtmlProgram.cpp
)
