#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tarvex::testing {

// This test executable started again as a child, to run one test that acts
// as a helper process (it reads what to do from the environment).
class ChildProcess {
 public:
  static std::unique_ptr<ChildProcess> start_self(const std::vector<std::string>& arguments);
  virtual ~ChildProcess() = default;
  virtual void kill() = 0;
  // The exit code; -1 when it was killed or could not be read.
  virtual int wait() = 0;
};

}  // namespace tarvex::testing
