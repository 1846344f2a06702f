#include "terminal/services/linked_file_dialog.h"

#include <gtest/gtest.h>

namespace terminal {
namespace {

// A question that no window asks over is not put: the caller goes on as after OK, with the link as it was.
TEST(LinkedFileQuestion, WithoutAnOwnerItIsNotAsked) {
  EXPECT_EQ(AskAboutLinkedFile(nullptr, "C:\\settings\\keys.kkm", 0), LinkedFileChoice::Unasked);
}

}  // namespace
}  // namespace terminal
