#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

// Programs started from argument vectors (the program is looked up on PATH), never through a shell.
struct ChildProcess final {
  struct Result {
    // False when the program could not be started; `exitStatus` is then -1.
    bool started = false;
    // The exit status, or 128 + the signal that ended the program.
    int exitStatus = -1;
    // Standard output and standard error together, at most 64 KiB.
    std::string output;

    bool succeeded() const { return started && exitStatus == 0; }
  };

  // Runs `arguments` with `input` on its standard input (then closed) and waits until it ends.
  static Result run(const std::vector<std::string>& arguments, std::string_view input = {});

  // Starts `arguments` with `input` on its standard input and does not wait for it to end. False when it
  // could not be started.
  static bool launch(const std::vector<std::string>& arguments, std::string input = {});
};

}  // namespace orvanta
