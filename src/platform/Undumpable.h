#pragma once
// The process is not dumpable: no core file and no ptrace attach by another
// process of the user, so a crash leaves the login password in no file. As
// password managers do, at the very start of main.

namespace bw {

// False when the kernel refused (the program goes on; the password is still
// in memory that dumps leave out).
bool MakeProcessUndumpable();

}  // namespace bw
