// The colour the web view shows before the page draws is the page's own
// background: a restyled page that changes one without the other brings back
// a flash of another colour at every opening.
#include "editor/page_background.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace lirex {
namespace {

TEST(PageBackground, IsTheBackgroundOfThePagesStyles) {
  const char* source = std::getenv("PENDULA_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "PENDULA_SOURCE_DIR is not set";
  std::ifstream file(std::string(source) + "/ui/page/styles.css");
  ASSERT_TRUE(file) << "no ui/page/styles.css";
  std::stringstream styles;
  styles << file.rdbuf();
  const std::string text = styles.str();
  const size_t at = text.find("--bg:");
  ASSERT_NE(at, std::string::npos) << "styles.css names no --bg";
  unsigned red = 0;
  unsigned green = 0;
  unsigned blue = 0;
  ASSERT_EQ(std::sscanf(text.c_str() + at, "--bg: #%2x%2x%2x", &red, &green, &blue), 3)
      << text.substr(at, 20);
  EXPECT_EQ(red, kPageBackground.red);
  EXPECT_EQ(green, kPageBackground.green);
  EXPECT_EQ(blue, kPageBackground.blue);
}

}  // namespace
}  // namespace lirex
