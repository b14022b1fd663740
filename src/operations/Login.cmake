# Login and logout: the dialog and the operation.
bw_sources(
  APP Login.h LoginBox.cpp SignIn.h SignIn.cpp
)
