#pragma once

#include <string>
#include <vector>

// Running the desktop's own tools for the wallpaper: programs found on PATH and started
// directly, never through a shell, so that no file name can change what runs.

namespace pixmere {

class ProgramRunner {
 public:
  virtual ~ProgramRunner() = default;
  // Runs argv[0] (looked up on PATH unless it holds a '/') with the rest as its arguments and
  // waits for it. Its exit status, or -1 when it could not be started or did not exit normally.
  // With output given, the program's standard output is collected there.
  virtual int Run(const std::vector<std::string>& argv, std::string* output) = 0;
  // An executable of that name is on PATH (or at that path, for a name holding a '/').
  virtual bool IsOnPath(const std::string& program) = 0;
};

// The real thing: posix_spawnp, standard input from /dev/null. Blocks the calling thread until
// the program ends.
class SystemProgramRunner : public ProgramRunner {
 public:
  int Run(const std::vector<std::string>& argv, std::string* output) override;
  bool IsOnPath(const std::string& program) override;
};

}  // namespace pixmere
