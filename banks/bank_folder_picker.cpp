// The folder picker: this product's pages name pack folders themselves, so
// the build offers no system picker.
#include "banks/hosted_bank.h"

namespace lirex {

bool pickBankFolder(std::string& path, std::string& error) {
  path.clear();
  error = "this build has no folder picker";
  return false;
}

}  // namespace lirex
