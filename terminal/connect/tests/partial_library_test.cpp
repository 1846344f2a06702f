// The binding against a transfer library that loads but lacks an export, and without the other library at all.

#include <gtest/gtest.h>

#include "base/win/module.h"
#include "terminal/connect/library_transfer/binding.h"

namespace terminal {
namespace {

using X = TransferExport;

TEST(PartialTransferLibrary, AMissingExportAnswersNothingWhileItsNeighboursWork) {
  ASSERT_TRUE(win::LoadSuiteLibrary("xfrk6x.dll").Get());
  ASSERT_FALSE(win::LoadSuiteLibrary("tqlk6x.dll").Get());

  char text[16] = "unchanged";
  const EntryAddress stub = TransferEntry(X::XferGetStatusString);
  for (int call = 0; call < 2; ++call) {
    EXPECT_EQ(CallTransferExport<X::XferGetStatusString>(7, text, sizeof text), 0u);
    EXPECT_EQ(TransferEntry(X::XferGetStatusString), stub);
  }
  EXPECT_STREQ(text, "unchanged");

  // The same library serves the export that it has, on the first call and on later ones.
  const EntryAddress codeStub = TransferEntry(X::XferGetStatusCode);
  for (const UINT_PTR object : {7u, 8u}) EXPECT_EQ(CallTransferExport<X::XferGetStatusCode>(object), object + 100);
  EXPECT_NE(TransferEntry(X::XferGetStatusCode), codeStub);

  // Without the other library its exports answer 0, and keep doing so.
  for (int call = 0; call < 2; ++call) EXPECT_EQ(CallTransferExport<X::TqlGetStatusCode>(7), 0u);
}

}  // namespace
}  // namespace terminal
