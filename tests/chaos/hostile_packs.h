// Sound packs for the chaos host's bank requests, written once into
// temporary folders: one the loader accepts (and the engine then refuses)
// and hostile ones the loader must refuse.
#pragma once

#include "tests/unit/banks/pack_fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace pendula::chaos {

class HostilePacks {
 public:
  HostilePacks();
  // Folders a bank request may name, each holding one kind of pack.
  const std::vector<std::string>& roots() const { return roots_; }

 private:
  std::vector<std::unique_ptr<lirex::testing::PackFixture>> packs;
  std::vector<std::string> roots_;
};

}  // namespace pendula::chaos
