# What every operation stands on: the run (settings, session, files, the
# closing flag), the face it asks the person through and the values the face
# exchanges, and the services an operation is given.
bw_sources(
  CORE BidForms.h TrayPicture.h
  ENGINE Run.h Face.h Services.h
)
