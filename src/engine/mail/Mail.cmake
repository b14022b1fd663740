# Mail through the service.
bw_sources(CORE MailRules.h MailRules.cpp ENGINE Mail.h Mail.cpp)
