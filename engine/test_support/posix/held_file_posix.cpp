#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "engine/test_support/held_file.hpp"
#include "engine/tweaks/host/save_hook.hpp"

namespace tarvex::testing {
namespace {

// The calling thread's capability sets, read and written without libcap.
struct Capabilities {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
};

Capabilities current_capabilities() {
  Capabilities caps;
  if (::syscall(SYS_capget, &caps.header, caps.data) != 0) ADD_FAILURE() << "capget failed";
  return caps;
}

void set_capabilities(Capabilities caps) {
  if (::syscall(SYS_capset, &caps.header, caps.data) != 0) ADD_FAILURE() << "capset failed";
}

// Root reads and writes past the rights of a file through these two.
Capabilities without_rights_override(Capabilities caps) {
  for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
    caps.data[CAP_TO_INDEX(capability)].effective &= ~CAP_TO_MASK(capability);
  }
  return caps;
}

}  // namespace

struct HeldFile::Hold {
  std::filesystem::path target;  // the file, or its folder against moves; empty against saves
  mode_t mode = 0;
  Capabilities caps;
};

HeldFile::HeldFile(const std::filesystem::path& file, Against against) : hold_(std::make_unique<Hold>()) {
  if (against == Against::saves) {
    // What renaming over or removing an immutable file answers.
    const std::string refusal = std::string(std::strerror(EPERM)) + " (os error " + std::to_string(EPERM) + ")";
    engine::set_save_hook([held = file.lexically_normal(), refusal](const std::filesystem::path& saved) -> Status {
      if (saved.lexically_normal() == held) return Error{refusal};
      return {};
    });
    return;
  }
  hold_->target = against == Against::reads ? file : file.parent_path();
  struct stat info{};
  if (::stat(hold_->target.c_str(), &info) != 0) ADD_FAILURE() << "nothing to hold at " << hold_->target;
  hold_->mode = info.st_mode & 07777;
  hold_->caps = current_capabilities();
  set_capabilities(without_rights_override(hold_->caps));
  // A folder that can be read and entered but not changed: nothing in it
  // can be renamed.
  const mode_t held = against == Against::reads ? 0 : 0555;
  if (::chmod(hold_->target.c_str(), held) != 0) ADD_FAILURE() << "chmod failed on " << hold_->target;
}

HeldFile::~HeldFile() {
  if (hold_->target.empty()) {
    engine::set_save_hook({});
    return;
  }
  set_capabilities(hold_->caps);
  (void)::chmod(hold_->target.c_str(), hold_->mode);
}

}  // namespace tarvex::testing
