#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <string_view>

namespace tarvex::shell {

// The local socket on which the holder of the guard `name` takes a later
// start's message (an abstract-namespace socket, named after the guard's lock
// file, so guards in different data folders do not meet).
struct InstanceSocket {
  sockaddr_un address{};
  socklen_t length = 0;
};
InstanceSocket instance_socket(std::string_view name);

// How long the listener gives one client to send its whole message, counted
// from its accept: 5 s. Tests shorten it.
std::chrono::milliseconds instance_message_limit();
void set_instance_message_limit(std::chrono::milliseconds limit);

}  // namespace tarvex::shell
