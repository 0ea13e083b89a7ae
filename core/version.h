// The program's version ("1.2.3", the project's) and its build (the commit
// and its date), written by the build.
#pragma once

namespace px {

const char* ProgramVersion();
const char* ProgramBuild();

}  // namespace px
