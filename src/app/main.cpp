// SPDX-License-Identifier: MIT
// quarry: the game's executable.

#include "app/command_line.h"

int main(int argc, char** argv) {
  return quarry::app::run(argc, argv);
}
