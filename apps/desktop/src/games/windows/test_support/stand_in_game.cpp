// Stands in for a game in the boost tests under Wine: a process that does
// nothing until it is ended, or for two minutes at most so that a test that
// fails to end it leaves nothing behind.
#include <windows.h>

int main() {
  Sleep(120000);
  return 0;
}
