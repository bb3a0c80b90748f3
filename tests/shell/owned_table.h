// A shell argument table that releases its entries when the test is done with it (the program
// itself keeps its table until the process ends).
#pragma once

#include "shell/shell_table.h"

struct owned_table {
  shell_argument_table table;
  owned_table() { shell_table_init(table); }
  ~owned_table() {
    list_free(table.operands);
    list_free(table.switches);
  }
  owned_table(const owned_table&) = delete;
  owned_table& operator=(const owned_table&) = delete;
};
